-- Results database of simulation runs: observables, events, values, parameter
-- scans and plots.

CREATE TABLE observable (
  id INTEGER PRIMARY KEY ASC,
  observableType VARCHAR(20)
);

CREATE TABLE observableMetaData (
  id INTEGER PRIMARY KEY ASC,
  observableId INTEGER NOT NULL REFERENCES observable(id),
  observableMetaDataType VARCHAR(20),
  observableMetaDataText VARCHAR(1000),
  observableMetaDataReal REAL
);

CREATE TABLE eventSchedule (
  id INTEGER PRIMARY KEY ASC,
  eventTime REAL,
  eventId INTEGER NOT NULL REFERENCES event(id),
  runId INTEGER NOT NULL REFERENCES tesSimulationRun(id)
);

CREATE TABLE eventOccurence (
  id INTEGER PRIMARY KEY ASC,
  eventTime REAL,
  eventId INTEGER NOT NULL REFERENCES event(id),
  runId INTEGER NOT NULL REFERENCES tesSimulationRun(id)
);

CREATE TABLE event (
  id INTEGER PRIMARY KEY ASC,
  periodic BOOLEAN,
  period REAL,
  priority REAL,
  eventTypeId INTEGER REFERENCES eventType(id)
);

CREATE TABLE eventType (
  id INTEGER PRIMARY KEY ASC,
  eventType VARCHAR(20)
);

INSERT INTO eventType (eventType) VALUES ('Event');
INSERT INTO eventType (eventType) VALUES ('InitEvent');
INSERT INTO eventType (eventType) VALUES ('UiEvent');
INSERT INTO eventType (eventType) VALUES ('PottsEvent');
INSERT INTO eventType (eventType) VALUES ('ObservationEvent');
INSERT INTO eventType (eventType) VALUES ('SetConcentrationEvent');
INSERT INTO eventType (eventType) VALUES ('SetConstantConcentrationEvent');

CREATE TABLE eventMetaData (
  id INTEGER PRIMARY KEY ASC,
  eventId INTEGER NOT NULL REFERENCES event(id),
  eventMetaDataType VARCHAR(20),
  eventMetaDataText VARCHAR(1000),
  eventMetaDataReal REAL
);

CREATE TABLE value (
  id INTEGER PRIMARY KEY ASC,
  eventOccurenceId INTEGER NOT NULL REFERENCES eventOccurence(id),
  observableId INTEGER NOT NULL REFERENCES observable(id),
  name VARCHAR(20),
  biochemicalType VARCHAR(20),
  abundance REAL,
  unit VARCHAR(20),
  extent REAL,
  extentUnit VARCHAR(20),
  statisticalType VARCHAR(20),
  ordinal INTEGER
);

CREATE TABLE tesParameterScan (
  id INTEGER PRIMARY KEY ASC,
  modelFileName VARCHAR(255),
  modelFileLoadPath VARCHAR(255),
  modelFile blob,
  geometryFileName VARCHAR(255),
  geometryFileLoadPath VARCHAR(255),
  geometryFile blob,
  name VARCHAR(255),
  note clob
);

CREATE TABLE tesRateVariant (
  id INTEGER PRIMARY KEY ASC,
  tesParameterScanId INTEGER NOT NULL REFERENCES tesParameterScan(id) ON DELETE CASCADE,
  name VARCHAR(255)
);

CREATE TABLE tesRateRange (
  id INTEGER PRIMARY KEY ASC,
  tesRateVariantId INTEGER NOT NULL REFERENCES tesRateVariant(id) ON DELETE CASCADE,
  entityOrvixId VARCHAR(255),
  entityType VARCHAR(255),
  min REAL,
  max REAL,
  step INTEGER
);

CREATE TABLE tesRateParameter (
  id INTEGER PRIMARY KEY ASC,
  value REAL,
  tesRateRangeId INTEGER NOT NULL REFERENCES tesRateRange(id) ON DELETE CASCADE,
  tesRateRangeStepNumber INTEGER
);

CREATE TABLE tesInitialState (
  id INTEGER PRIMARY KEY ASC,
  name VARCHAR(255),
  tesParameterScanId INTEGER NOT NULL REFERENCES tesParameterScan(id) ON DELETE CASCADE
);

CREATE TABLE tesInitialConcentration (
  id INTEGER PRIMARY KEY ASC,
  tesInitialStateId INTEGER REFERENCES tesInitialState(id) ON DELETE CASCADE,
  cpxOrvixId VARCHAR(100),
  cellId VARCHAR(20) DEFAULT NULL,
  regionId VARCHAR(20) DEFAULT NULL,
  organelle INT DEFAULT NULL,
  concentration REAL,
  pore BOOLEAN DEFAULT NULL,
  import BOOLEAN DEFAULT NULL
);

CREATE TABLE tesInitialStateVariant (
  id INTEGER PRIMARY KEY ASC,
  tesInitialStateId INTEGER NOT NULL REFERENCES tesInitialState(id) ON DELETE CASCADE,
  name VARCHAR(255)
);

CREATE TABLE tesInitialConcentrationRange (
  id INTEGER PRIMARY KEY ASC,
  tesInitialStateVariantId INTEGER NOT NULL REFERENCES tesInitialStateVariant(id) ON DELETE CASCADE,
  tesInitialConcentrationId INTEGER NOT NULL REFERENCES tesInitialConcentration(id) ON DELETE CASCADE,
  min REAL,
  max REAL,
  step INTEGER
);

CREATE TABLE tesInitialConcentrationParameter (
  id INTEGER PRIMARY KEY ASC,
  value REAL,
  tesInitialConcentrationRangeId INTEGER NOT NULL REFERENCES tesInitialConcentrationRange(id) ON DELETE CASCADE,
  tesInitialConcentrationRangeStepNumber INTEGER
);

CREATE TABLE tesSimulationSetup (
  id INTEGER PRIMARY KEY ASC,
  tesRateVariantId INTEGER REFERENCES tesRateVariant(id) ON DELETE CASCADE,
  tesInitialStateVariantId INTEGER REFERENCES tesInitialStateVariant(id) ON DELETE CASCADE,
  tesInitialStateId INTEGER NOT NULL REFERENCES tesInitialState(id) ON DELETE CASCADE,
  tesSimpleProtocolId INTEGER NOT NULL REFERENCES tesSimpleProtocol(id) ON DELETE CASCADE,
  name VARCHAR(255)
);

CREATE TABLE tesRateParameterCombination (
  tesSimulationRunId INTEGER NOT NULL REFERENCES tesSimulationRun(id),
  tesRateParameterId INTEGER NOT NULL REFERENCES tesRateParameter(id)
);

CREATE TABLE tesInitialConcentrationParameterCombination (
  tesSimulationRunId INTEGER NOT NULL REFERENCES tesSimulationRun(id),
  tesInitialConcentrationParameterId INTEGER NOT NULL REFERENCES tesInitialConcentrationParameter(id)
);

CREATE TABLE tesSimulationRun (
  id INTEGER PRIMARY KEY ASC,
  tesSimulationSetupId INTEGER NOT NULL REFERENCES tesSimulationSetup(id),
  state INTEGER
);

CREATE TABLE tesSimpleProtocol (
  id INTEGER PRIMARY KEY ASC,
  duration REAL,
  addStimulus BOOLEAN,
  cpxOrvixId VARCHAR(100),
  concentration REAL,
  timeOfStimulus REAL,
  wash BOOLEAN,
  timeOfWash REAL
);

CREATE TABLE plot (
  id INTEGER PRIMARY KEY ASC,
  type INTEGER,
  title VARCHAR(200),
  description VARCHAR(4000),
  xAxisLabel VARCHAR(40),
  yAxisLabel VARCHAR(40)
);

CREATE TABLE plotSymbol (
  indexInPlot INTEGER,
  lineType INTEGER,
  symbol INTEGER,
  lineWidth INTEGER,
  plotId INTEGER NOT NULL REFERENCES plot(id),
  PRIMARY KEY (plotId, indexInPlot)
);
