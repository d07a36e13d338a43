#pragma once
// Plain records of the in-memory model. The network generator walks them
// directly, so they keep C-style fields: NUL-terminated UTF-8 texts and
// counted arrays made with new[], owned by the record that holds them and
// released by its destructor. Pointers between records are links into the
// same TesModel, never owned.
//
// Records that size their arrays through other records (complexes through
// their molecules, aliases through their complex) must be destroyed before
// those records: TesModel::freeRecords keeps that order.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// One free binding site of a generated species; its layout belongs to the
// network generator, which allocates the entries with malloc/realloc.
struct SiteOccurrence;

// Codes stored in the records' int fields.
namespace ModelCode {
// Molecule membrane status (ModelMol::memAssocStatus).
constexpr int FreelyDiffusing = 0;
constexpr int MembraneAssociated = 1;
// Component location (ModelMcp::location).
constexpr int LocationNotStated = 0;
constexpr int LocationOutsideMembrane = 4;
constexpr int LocationInsideMembrane = 5;
constexpr int LocationInMembrane = 6;
// Orientation of binding possibilities and rules; also a filter argument.
constexpr int OrientationUnknown = 0;  // unknown interaction text; transformation within one species
constexpr int OrientationNone = 1;
constexpr int OrientationCis = 2;
constexpr int OrientationTrans = 3;
// Association and dissociation types.
constexpr int TypeUnset = 0;  // association whose stored type is none of the known words
constexpr int Assoc2D = 1;
constexpr int Assoc3D = 2;
constexpr int DissocBetweenComplexes = 0;
constexpr int IntraComplex = 3;
// Component-state values inside an alias; also a filter argument.
constexpr int StateDontCare = 0;
constexpr int StateOn = 1;
constexpr int StateOff = 2;
// Alias without complex state; "no filter" for the query arguments.
constexpr int NoComplexState = -1;
constexpr int NoFilter = -1;
}  // namespace ModelCode

// The records' texts are UTF-8, so that a name keeps every character it was
// typed with (IκBα, Ca²⁺, 漢字) and two names that differ stay two keys of
// the generator's tables. Every conversion between a record's text and a Qt
// string goes through these three.
// A new owned UTF-8 copy of the text (new[], one byte for the NUL).
char* newModelText(const QString& text);
// The record's text as a Qt string; empty for null.
QString modelText(const char* text);
// The text in the records' encoding, as the generator's tables are keyed.
QByteArray modelTextBytes(const QString& text);
// A new owned int array holding the values; null for an empty list.
int* newModelIntArray(const QVector<int>& values);

struct ModelMcp;
struct ModelBst;
struct ModelCpx;
struct ModelCpa;

#define TES_MODEL_RECORD_NO_COPY(Record) \
  Record(const Record&) = delete;        \
  Record& operator=(const Record&) = delete

// A list of state names, used by components and complexes.
struct ModelStateNames {
  char** names = nullptr;  // `count` owned texts; null when there are none
  int count = 0;

  ModelStateNames() = default;
  explicit ModelStateNames(const QStringList& stateNames);
  ~ModelStateNames();
  TES_MODEL_RECORD_NO_COPY(ModelStateNames);
};

// One molecule type.
struct ModelMol {
  char* name = nullptr;
  char* orvixId = nullptr;
  int nMcp = 0;
  ModelMcp** mcp = nullptr;  // components in position order; array owned, components not
  double diffCoeff = 0.0;
  int category = 0;
  int memAssocStatus = ModelCode::FreelyDiffusing;
  // Written by the network generator.
  int netIndex = 0;
  double netWeight = 0.0;
  bool outsideFlag = false;
  bool bothSidesFlag = false;
  bool insideOnlyFlag = false;

  ModelMol() = default;
  ~ModelMol();
  TES_MODEL_RECORD_NO_COPY(ModelMol);
};

// One component of a molecule.
struct ModelMcp {
  char* name = nullptr;
  char* orvixId = nullptr;
  int nBst = 0;
  ModelBst** bst = nullptr;  // sites in position order; array owned, sites not
  ModelMol* mol = nullptr;
  int location = ModelCode::LocationNotStated;
  ModelStateNames* states = nullptr;  // owned; aliases point to it

  ModelMcp() = default;
  ~ModelMcp();
  TES_MODEL_RECORD_NO_COPY(ModelMcp);
};

// One binding possibility of a site, from the interaction pairing it with a partner.
struct ModelBinding {
  ModelBst* partner = nullptr;  // the site itself for a self-binding interaction
  double assocRate = 0.0;
  double dissocRate = 0.0;
  int orientation = ModelCode::OrientationNone;
};

// One binding site.
struct ModelBst {
  char* name = nullptr;
  char* orvixId = nullptr;
  int nBinding = 0;
  ModelMcp* mcp = nullptr;
  ModelBinding** binding = nullptr;  // each possibility owned
  // Written by the network generator (malloc/realloc; released with free).
  SiteOccurrence* freeSites = nullptr;
  int freeSitesCapacity = 0;
  int nFreeSites = 0;

  ModelBst() = default;
  ~ModelBst();
  TES_MODEL_RECORD_NO_COPY(ModelBst);
};

// Where a site of a complex is bound: positions of the partner site; -1 three times when free.
struct ModelBondPartner {
  int site = -1;
  int mcp = -1;
  int mol = -1;
};

// One complex.
struct ModelCpx {
  char* name = nullptr;
  char* orvixId = nullptr;
  int nMol = 0;
  ModelMol** mol = nullptr;  // molecule type at each position; array owned
  // bondCode[i][j][k]: partner of site k of component j of the molecule at position i.
  ModelBondPartner*** bondCode = nullptr;
  ModelStateNames* states = nullptr;  // owned

  ModelCpx() = default;
  ~ModelCpx();
  TES_MODEL_RECORD_NO_COPY(ModelCpx);

  // Builds `bondCode` in the shape of the molecules in `mol`, every site free.
  void initBondCode();
};

// State values of one component inside one alias.
struct ModelMcpStateValues {
  ModelStateNames* names = nullptr;  // the component's own list; not owned
  int* values = nullptr;             // one value per name; null when the component has no states

  ModelMcpStateValues() = default;
  ~ModelMcpStateValues();
  TES_MODEL_RECORD_NO_COPY(ModelMcpStateValues);
};

// One complex alias: a complex with a complex state and a value for every component state.
struct ModelCpa {
  char* name = nullptr;  // null when the alias has no name
  char* orvixId = nullptr;
  ModelCpx* cpx = nullptr;
  int cpxState = ModelCode::NoComplexState;  // index into the complex's states
  // mcpStates[i][j]: values of component j of the molecule at position i.
  ModelMcpStateValues*** mcpStates = nullptr;

  ModelCpa() = default;
  ~ModelCpa();
  TES_MODEL_RECORD_NO_COPY(ModelCpa);

  // Builds `mcpStates` in the shape of the complex, every state "don't care".
  void initMcpStates();
};

// One association rule: two aliases bind through one new bond into a result alias.
struct ModelCai {
  char* orvixId = nullptr;
  ModelCpa* cpa1 = nullptr;
  ModelCpa* cpa2 = nullptr;
  ModelCpa* cpaResult = nullptr;
  double rate = 0.0;
  int bst1 = 0;
  int bst2 = 0;
  int mcp1 = 0;
  int mcp2 = 0;
  int mol1 = 0;
  int mol2 = 0;
  int molResult1 = 0;
  int molResult2 = 0;
  int* molMap1 = nullptr;  // per molecule of cpa1's complex: its position in the result
  int* molMap2 = nullptr;
  int active = 0;  // written by the network generator
  int type = ModelCode::TypeUnset;
  int orientation = ModelCode::OrientationNone;

  ModelCai() = default;
  ~ModelCai();
  TES_MODEL_RECORD_NO_COPY(ModelCai);
};

// One dissociation rule: a bond of the source alias breaks into two product aliases.
// Same layout as ModelCai.
struct ModelCad {
  char* orvixId = nullptr;
  ModelCpa* cpaSrc = nullptr;
  ModelCpa* cpa1 = nullptr;  // product holding the molecule of the first bond site
  ModelCpa* cpa2 = nullptr;
  double rate = 0.0;
  int bst1 = 0;
  int bst2 = 0;
  int mcp1 = 0;
  int mcp2 = 0;
  int mol1 = 0;  // within cpa1's complex
  int mol2 = 0;  // within cpa2's complex
  int molSrc1 = 0;
  int molSrc2 = 0;
  int* molMap1 = nullptr;  // per molecule of cpa1's complex: its position in the source
  int* molMap2 = nullptr;
  int active = 0;  // written by the network generator
  int type = ModelCode::DissocBetweenComplexes;
  int orientation = ModelCode::OrientationNone;

  ModelCad() = default;
  ~ModelCad();
  TES_MODEL_RECORD_NO_COPY(ModelCad);
};

// One transformation rule: an alias changes into another alias.
struct ModelTrn {
  char* orvixId = nullptr;
  ModelCpa* cpaFrom = nullptr;
  ModelCpa* cpaTo = nullptr;
  double rate = 0.0;
  int* molMap = nullptr;  // per molecule of cpaTo's complex: its position in cpaFrom's
  int active = 0;         // written by the network generator
  bool sameSpecies = true;
  int orientation = ModelCode::OrientationUnknown;  // 0 within one species

  ModelTrn() = default;
  ~ModelTrn();
  TES_MODEL_RECORD_NO_COPY(ModelTrn);
};

// One bound pair of sites between two molecules; owned by whoever asked for it.
struct ModelBindingPair {
  ModelMcp* component1 = nullptr;
  int component1Pos = 0;
  ModelBst* site1 = nullptr;
  int site1Pos = 0;
  ModelMcp* component2 = nullptr;
  int component2Pos = 0;
  ModelBst* site2 = nullptr;
  int site2Pos = 0;
};

#undef TES_MODEL_RECORD_NO_COPY
