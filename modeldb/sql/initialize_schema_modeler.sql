-- Model database of Netwright (".dbf").
-- Every value is stored as text except tableKey.mKey (an integer) and
-- iconImage.imageData (image bytes). The model-file check compares a file's
-- tables with the create statements below, so keep one lower-case
-- "create table <name> (" statement per table.

-- Id counters: the last number handed out per entity table and id column.
create table tableKey (
  tableName varchar2(100) not null,
  col varchar2(100) not null,
  mKey number(10)
);

-- Model metadata: integer key as decimal text, value.
create table modelMeta (
  keyName varchar2(100),
  valueContent clob
);

-- Rendered entity icons per entity type and size.
create table iconImage (
  orvixId varchar2(100),
  tesType varchar2(10),
  size varchar2(20),
  imageData blob
);

-- References of an entity to entries of public databases.
create table dbReference (
  tableName varchar2(100) not null,
  orvixId varchar2(100) not null,
  referenceType varchar2(100),
  referenceText varchar2(200)
);

-- Molecule types.
create table mol (
  orvixId varchar2(20) primary key,
  shortName varchar2(100),
  fullName varchar2(2000),
  type varchar2(200),
  category varchar2(200),
  diffCoeff varchar2(200),
  memAssocStatus varchar2(20),
  annotation clob,
  color varchar2(100),
  graphicsInfo clob
);

-- Components of a molecule, numbered by posIndex within the molecule.
create table mcp (
  orvixId varchar2(20) primary key,
  molOrvixId varchar2(20) not null,
  posIndex varchar2(10) not null,
  shortName varchar2(100),
  fullName varchar2(2000),
  location varchar2(100),
  annotation clob
);

-- States a component can take, in posIndex order.
create table mcpState (
  mcpOrvixId varchar2(20),
  state varchar2(100),
  posIndex varchar2(10),
  color varchar2(100)
);

-- Neighbouring components of one molecule.
create table mcpMcp (
  molOrvixId varchar2(20) not null,
  mcp1PosIndex varchar2(10) not null,
  mcp2PosIndex varchar2(10) not null
);

-- Binding sites of a component.
create table bst (
  orvixId varchar2(20) primary key,
  molOrvixId varchar2(20),
  mcpPosIndex varchar2(20),
  posIndex varchar2(10),
  shortName varchar2(100),
  fullName varchar2(2000),
  annotation clob
);

-- Molecule interactions.
create table mli (
  orvixId varchar2(20) primary key,
  shortName varchar2(100),
  fullName varchar2(2000),
  mol1OrvixId varchar2(20) not null,
  bst1OrvixId varchar2(20),
  mol2OrvixId varchar2(20) not null,
  bst2OrvixId varchar2(20),
  orientation varchar2(20),
  assocRate varchar2(100),
  dissocRate varchar2(100),
  annotation clob,
  graphicsInfo clob
);

-- Complexes.
create table cpx (
  orvixId varchar2(20) primary key,
  shortName varchar2(100),
  fullName varchar2(200),
  states varchar2(1000),
  annotation clob,
  fingerPrint clob,
  graphicsInfo clob,
  molCode clob,
  ringType varchar2(1)
);

-- Molecules of a complex with their position in it.
create table cpxMol (
  cpxOrvixId varchar2(20),
  molOrvixId varchar2(20),
  molPosIndex varchar2(20)
);

-- Bonds of a complex between binding sites of two of its molecules.
create table cpxBstBst (
  cpxOrvixId varchar2(20),
  bst1MolPosIndex varchar2(10),
  bst1OrvixId varchar2(20),
  bst2MolPosIndex varchar2(10),
  bst2OrvixId varchar2(20),
  annotation clob
);

-- Complex aliases: a complex with a state selection.
create table cpxAlias (
  orvixId varchar2(20),
  alias varchar2(100),
  cpxOrvixId varchar2(20),
  cpxState varchar2(100),
  mcpStateCode clob,
  fingerPrint clob,
  annotation
);

-- Association rules between two complex aliases.
create table cxi (
  orvixId varchar2(10) primary key,
  shortName varchar2(100),
  fullName varchar2(200),
  cpxAlias1OrvixId varchar2(10),
  bst1OrvixId varchar2(10),
  bst1MolPosIndex varchar2(10),
  cpx1MolMapCode varchar2(1000),
  cpxAlias2OrvixId varchar2(10),
  bst2OrvixId varchar2(10),
  bst2MolPosIndex varchar2(10),
  cpx2MolMapCode varchar2(1000),
  assocRate varchar2(100),
  assocType varchar2(100),
  cpxAliasResultOrvixId varchar2(10),
  orientation varchar2(20),
  annotation clob,
  graphicsInfo clob
);

-- Dissociation rules of a complex alias into two.
create table cad (
  orvixId varchar2(10) primary key,
  shortName varchar2(100),
  fullName varchar2(200),
  cpxAliasSrcOrvixId varchar2(10),
  bst1OrvixId varchar2(10),
  bst1MolPosIndex varchar2(10),
  cpxAliasR1OrvixId varchar2(10),
  cpx1MolMapCode varchar2(1000),
  cpxAliasR2OrvixId varchar2(10),
  cpx2MolMapCode varchar2(1000),
  dissocRate varchar2(100),
  dissocType varchar2(100),
  orientation varchar2(20),
  annotation clob
);

-- Transformation rules from one complex alias to another.
create table trn (
  orvixId varchar2(20) primary key,
  shortName varchar2(100),
  fullName varchar2(200),
  fromCpxAliasOrvixId varchar2(20),
  toCpxAliasOrvixId varchar2(20),
  toCpxMolMapCode varchar2(1000),
  transformationRate varchar2(200),
  isSameCpxSpecies varchar2(3),
  orientation varchar2(20),
  annotation clob
);

-- Initial assignments.
create table ina (
  orvixId varchar2(20) primary key,
  name varchar2(1000),
  maxComplexSize varchar2(10),
  annotation clob
);

-- Compartments of an initial assignment.
create table inaCpt (
  inaOrvixId varchar2(20),
  cptOrvixId varchar2(20),
  name varchar2(1000),
  annotation clob
);

-- Concentrations of complex aliases in an initial assignment.
create table inaCpa (
  inaOrvixId varchar2(20),
  cpaOrvixId varchar2(20),
  concentration varchar2(1000),
  unitType varchar2(20),
  annotation clob
);
