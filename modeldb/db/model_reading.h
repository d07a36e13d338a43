#pragma once
// The one reading of a model file. Each stored row is read once, as the
// declared table of the file says (model_schema.h): a reading function per
// kind of table gives the row's declared value as a typed record below, or
// the refusals that name its table, row, column and value. A rule that
// relates rows (a bond's two ends, a site on its molecule, a state code on
// its complex, a rule's complexes, a map's placement of molecules) is
// written once, beside the reading of the row it judges.
//
// Runwright's loader builds its in-memory records from these records only;
// Netwright's opening names every refusal of the whole file, its export
// loads through the same loader, and its pages ask for the refusals of the
// rows of the entity they show. A program reads only the columns it reads
// (ModelSchema::reads): Runwright reads no drawing, colour, icon or rule name.

#include "modeldb/db/model_schema.h"
#include "modeldb/db/stored_value_fault.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TesDbSqliteModel;

namespace tes::db {

namespace reading {

// A coded column's value: the index of its word among the column's words
// (CodeWords), or kNoWord for an empty text, which stands for what the
// words say ("none", "not stated").
constexpr int kNoWord = -1;

struct Molecule {
  QString id;
  QString name;
  int category = kNoWord;  // kMoleculeCategories
  double diffCoeff = 0.0;
  bool membraneAssociated = false;  // its membrane state, a receptor always (isMembraneAssociated)
  QStringList components;           // ids in position order
};

struct Component {
  QString id;
  QString moleculeId;
  QString name;
  int location = kNoWord;  // kLocations
  QStringList states;      // names in position order
  QStringList sites;       // the sites of its molecule at its position, in position order
};

// A site's possibility to bind a partner site, by the interaction that
// joins the two: the one stored with the pair in this order, else the one
// stored the other way round; none where two are stored alike.
struct Binding {
  QString partner;
  QString interaction;  // empty for none
};

struct Site {
  QString id;
  QString moleculeId;
  QString name;
  std::vector<Binding> bindings;  // each partner once, as the interactions name them
};

struct Interaction {
  QString id;
  QString site1;
  QString site2;
  int orientation = kNoWord;  // kOrientationWords
  double assocRate = 0.0;     // "-1": not set
  double dissocRate = 0.0;
};

// One end of a bond of a complex: the site of the molecule at an index of
// the complex.
struct BondEnd {
  int molecule = -1;
  QString site;
  bool operator==(const BondEnd& other) const { return molecule == other.molecule && site == other.site; }
};

struct Complex {
  QString id;
  QString name;
  QStringList states;
  QStringList molecules;  // the molecule at each index, in position order
  // Each bond once, in stored order; a site of a molecule holds at most one.
  std::vector<std::pair<BondEnd, BondEnd>> bonds;
  // The other end of the bond at the end; none where the site is free.
  std::optional<BondEnd> partnerOf(const BondEnd& end) const;
};

struct Alias {
  QString id;
  QString name;  // empty for none
  QString complexId;
  int complexState = -1;  // the index of its state among the complex's states; -1 none
  // The value of every state of every component of every molecule of the
  // complex (TesModelXml::kDontCare, kActive, kInactive), by molecule index,
  // component index and state index.
  std::vector<std::vector<std::vector<int>>> states;
};

// An association: the partners' sites by the molecules' indices in their
// complexes, and each partner molecule's index in the result.
struct Association {
  QString id;
  QString alias1;
  QString alias2;
  QString result;
  QString site1;
  QString site2;
  int molecule1 = 0;
  int molecule2 = 0;
  int resultMolecule1 = 0;
  int resultMolecule2 = 0;
  QVector<int> map1;  // per molecule of alias1's complex: its index in the result's
  QVector<int> map2;
  double rate = 0.0;
  int type = kNoWord;         // kAssocTypeWords
  int orientation = kNoWord;  // kOrientationWords
};

// A dissociation: the bond it breaks in its source, and its products in the
// order of the bond's ends (product1 holds the molecule of the rule's site:
// the stored products taken the other way round where the first does not).
struct Dissociation {
  QString id;
  QString source;
  QString product1;
  QString product2;
  BondEnd end1;  // in the source
  BondEnd end2;
  int molecule1 = 0;  // the index of end1's molecule in product1's complex
  int molecule2 = 0;
  QVector<int> map1;  // per molecule of product1's complex: its index in the source's
  QVector<int> map2;
  double rate = 0.0;
  int type = kNoWord;  // kDissocTypeWords
  int orientation = kNoWord;
};

struct Transformation {
  QString id;
  QString from;
  QString to;
  QVector<int> map;  // per molecule of the to-alias's complex: its index in the from-alias's
  double rate = 0.0;
  int sameSpecies = kNoWord;  // kSameSpeciesWords
  int orientation = kNoWord;
};

}  // namespace reading

// The rows a reading reads: every row of the file, or those of one entity
// (as its page shows them), with the rows they relate to.
struct ReadingScope {
  enum class Of { model, molecule, interaction, complex, alias, association, dissociation, transformation };
  Of of = Of::model;
  QString id;
};

class ModelReading {
 public:
  using Scope = ReadingScope;

  // Reads the rows of the scope in the columns the program reads; the
  // drawings only when asked (each page reads its entity's drawing itself).
  ModelReading(TesDbSqliteModel& db, Program program, Scope scope = {}, bool drawings = true);
  ~ModelReading();
  ModelReading(const ModelReading&) = delete;
  ModelReading& operator=(const ModelReading&) = delete;

  // Every refusal of the rows of the scope, table by table in the schema's
  // order, each table's rows in stored order, each row's by its columns.
  const QList<StoredValueFault>& refusals() const;

  // The records of the whole model by id, complete where no row is refused.
  const std::map<QString, reading::Molecule>& molecules() const;
  const std::map<QString, reading::Component>& components() const;
  const std::map<QString, reading::Site>& sites() const;
  const std::map<QString, reading::Interaction>& interactions() const;
  const std::map<QString, reading::Complex>& complexes() const;
  const std::map<QString, reading::Alias>& aliases() const;
  const std::map<QString, reading::Association>& associations() const;
  const std::map<QString, reading::Dissociation>& dissociations() const;
  const std::map<QString, reading::Transformation>& transformations() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tes::db
