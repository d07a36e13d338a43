// Loading the in-memory model from a model database: the receptor model
// written through the entity operations loads into exactly the records that
// the in-memory fixture builds; stored texts convert as their tables say;
// malformed texts are reported and never read outside the records; the
// shared connection and the editor's database object survive every load.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/support/hostile_xml.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

using namespace ModelCode;
using tes::test::DiagnosticCapture;

template <typename Record>
QString linkId(const Record* record) {
  return record ? modelText(record->orvixId) : QStringLiteral("<none>");
}

QString textOf(const char* text) { return text ? modelText(text) : QStringLiteral("<null>"); }

QStringList namesOf(const ModelStateNames* names) {
  QStringList list;
  for (int i = 0; names && i < names->count; ++i) list << textOf(names->names[i]);
  return list;
}

QVector<int> intsOf(const int* values, int count) {
  QVector<int> list;
  for (int i = 0; values && i < count; ++i) list << values[i];
  return list;
}

int molCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : 0; }

// Every record of `actual` against the record of the same id in `expected`,
// field by field; links compared by the id of the record they point to.
void expectSameModel(const TesModel& expected, const TesModel& actual) {
  ASSERT_EQ(expected.molHash.keys(), actual.molHash.keys());
  for (const ModelMol* e : expected.molHash) {
    const ModelMol* a = actual.molHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(textOf(e->name), textOf(a->name));
    EXPECT_DOUBLE_EQ(e->diffCoeff, a->diffCoeff);
    EXPECT_EQ(e->category, a->category);
    EXPECT_EQ(e->memAssocStatus, a->memAssocStatus);
    ASSERT_EQ(e->nMcp, a->nMcp);
    for (int j = 0; j < e->nMcp; ++j) EXPECT_EQ(linkId(e->mcp[j]), linkId(a->mcp[j]));
  }
  ASSERT_EQ(expected.mcpHash.keys(), actual.mcpHash.keys());
  for (const ModelMcp* e : expected.mcpHash) {
    const ModelMcp* a = actual.mcpHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(textOf(e->name), textOf(a->name));
    EXPECT_EQ(e->location, a->location);
    EXPECT_EQ(linkId(e->mol), linkId(a->mol));
    EXPECT_EQ(namesOf(e->states), namesOf(a->states));
    ASSERT_EQ(e->nBst, a->nBst);
    for (int k = 0; k < e->nBst; ++k) EXPECT_EQ(linkId(e->bst[k]), linkId(a->bst[k]));
  }
  ASSERT_EQ(expected.bstHash.keys(), actual.bstHash.keys());
  for (const ModelBst* e : expected.bstHash) {
    const ModelBst* a = actual.bstHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(textOf(e->name), textOf(a->name));
    EXPECT_EQ(linkId(e->mcp), linkId(a->mcp));
    EXPECT_EQ(a->freeSites, nullptr);
    EXPECT_EQ(a->nFreeSites, 0);
    ASSERT_EQ(e->nBinding, a->nBinding);
    for (int i = 0; i < e->nBinding; ++i) {
      EXPECT_EQ(linkId(e->binding[i]->partner), linkId(a->binding[i]->partner));
      EXPECT_DOUBLE_EQ(e->binding[i]->assocRate, a->binding[i]->assocRate);
      EXPECT_DOUBLE_EQ(e->binding[i]->dissocRate, a->binding[i]->dissocRate);
      EXPECT_EQ(e->binding[i]->orientation, a->binding[i]->orientation);
    }
  }
  ASSERT_EQ(expected.cpxHash.keys(), actual.cpxHash.keys());
  for (const ModelCpx* e : expected.cpxHash) {
    const ModelCpx* a = actual.cpxHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(textOf(e->name), textOf(a->name));
    EXPECT_EQ(namesOf(e->states), namesOf(a->states));
    ASSERT_EQ(e->nMol, a->nMol);
    for (int i = 0; i < e->nMol; ++i) {
      ASSERT_EQ(linkId(e->mol[i]), linkId(a->mol[i]));
      for (int j = 0; j < e->mol[i]->nMcp; ++j)
        for (int k = 0; k < e->mol[i]->mcp[j]->nBst; ++k) {
          const ModelBondPartner& ep = e->bondCode[i][j][k];
          const ModelBondPartner& ap = a->bondCode[i][j][k];
          EXPECT_EQ(QVector<int>({ep.mol, ep.mcp, ep.site}), QVector<int>({ap.mol, ap.mcp, ap.site}))
              << "bond code " << i << j << k;
        }
    }
  }
  ASSERT_EQ(expected.cpaHash.keys(), actual.cpaHash.keys());
  for (const ModelCpa* e : expected.cpaHash) {
    const ModelCpa* a = actual.cpaHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(textOf(e->name), textOf(a->name));
    ASSERT_EQ(linkId(e->cpx), linkId(a->cpx));
    EXPECT_EQ(e->cpxState, a->cpxState);
    for (int i = 0; i < e->cpx->nMol; ++i)
      for (int j = 0; j < e->cpx->mol[i]->nMcp; ++j) {
        const ModelMcpStateValues* ev = e->mcpStates[i][j];
        const ModelMcpStateValues* av = a->mcpStates[i][j];
        // The values name the component's own list, not a copy.
        EXPECT_EQ(av->names, a->cpx->mol[i]->mcp[j]->states);
        const int count = ev->names ? ev->names->count : 0;
        EXPECT_EQ(intsOf(ev->values, count), intsOf(av->values, count)) << "states " << i << j;
        EXPECT_EQ(ev->values == nullptr, av->values == nullptr);
      }
  }
  ASSERT_EQ(expected.caiHash.keys(), actual.caiHash.keys());
  for (const ModelCai* e : expected.caiHash) {
    const ModelCai* a = actual.caiHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(QStringList({linkId(e->cpa1), linkId(e->cpa2), linkId(e->cpaResult)}),
              QStringList({linkId(a->cpa1), linkId(a->cpa2), linkId(a->cpaResult)}));
    EXPECT_DOUBLE_EQ(e->rate, a->rate);
    EXPECT_EQ(QVector<int>({e->bst1, e->bst2, e->mcp1, e->mcp2, e->mol1, e->mol2, e->molResult1, e->molResult2,
                            e->type, e->orientation, e->active}),
              QVector<int>({a->bst1, a->bst2, a->mcp1, a->mcp2, a->mol1, a->mol2, a->molResult1, a->molResult2,
                            a->type, a->orientation, a->active}));
    EXPECT_EQ(intsOf(e->molMap1, molCount(e->cpa1)), intsOf(a->molMap1, molCount(a->cpa1)));
    EXPECT_EQ(intsOf(e->molMap2, molCount(e->cpa2)), intsOf(a->molMap2, molCount(a->cpa2)));
  }
  ASSERT_EQ(expected.cadHash.keys(), actual.cadHash.keys());
  for (const ModelCad* e : expected.cadHash) {
    const ModelCad* a = actual.cadHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(QStringList({linkId(e->cpaSrc), linkId(e->cpa1), linkId(e->cpa2)}),
              QStringList({linkId(a->cpaSrc), linkId(a->cpa1), linkId(a->cpa2)}));
    EXPECT_DOUBLE_EQ(e->rate, a->rate);
    EXPECT_EQ(QVector<int>({e->bst1, e->bst2, e->mcp1, e->mcp2, e->mol1, e->mol2, e->molSrc1, e->molSrc2, e->type,
                            e->orientation, e->active}),
              QVector<int>({a->bst1, a->bst2, a->mcp1, a->mcp2, a->mol1, a->mol2, a->molSrc1, a->molSrc2, a->type,
                            a->orientation, a->active}));
    EXPECT_EQ(intsOf(e->molMap1, molCount(e->cpa1)), intsOf(a->molMap1, molCount(a->cpa1)));
    EXPECT_EQ(intsOf(e->molMap2, molCount(e->cpa2)), intsOf(a->molMap2, molCount(a->cpa2)));
  }
  ASSERT_EQ(expected.trnHash.keys(), actual.trnHash.keys());
  for (const ModelTrn* e : expected.trnHash) {
    const ModelTrn* a = actual.trnHash.value(textOf(e->orvixId));
    SCOPED_TRACE(textOf(e->orvixId).toStdString());
    EXPECT_EQ(linkId(e->cpaFrom), linkId(a->cpaFrom));
    EXPECT_EQ(linkId(e->cpaTo), linkId(a->cpaTo));
    EXPECT_DOUBLE_EQ(e->rate, a->rate);
    EXPECT_EQ(intsOf(e->molMap, molCount(e->cpaTo)), intsOf(a->molMap, molCount(a->cpaTo)));
    EXPECT_EQ(e->sameSpecies, a->sameSpecies);
    EXPECT_EQ(e->orientation, a->orientation);
  }
}

// Every test starts from the receptor model written into a fresh database
// that the test holds like the editor holds its application-wide object.
class ModelLoaderTest : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    ASSERT_TRUE(tes::test::writeReceptorModel(db()));
  }
  // Changes stored texts the way an outside tool could (the test's own SQL).
  void exec(const QString& sql) { ASSERT_TRUE(model.exec(sql)) << sql.toStdString(); }
};

TEST_F(ModelLoaderTest, TheReceptorModelLoadsIntoTheRecordsOfTheInMemoryFixture) {
  TesModel fixture;
  tes::test::buildReceptorModel(fixture);
  TesModel loaded;
  DiagnosticCapture diagnostics;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_FALSE(loaded.loadFailure());
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();
  expectSameModel(fixture, loaded);
  EXPECT_EQ(fixture.getTestReport(), loaded.getTestReport());
  EXPECT_EQ(loaded.db, &db());
  EXPECT_FALSE(loaded.ownsDb());
}

TEST_F(ModelLoaderTest, AnEmptyDatabaseLoadsNoRecordAndASecondLoadReplacesTheFirst) {
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  ASSERT_EQ(loaded.cpaHash.size(), 6);
  for (const char* table : {"cad", "cxi", "trn", "cpxAlias", "cpxBstBst", "cpxMol", "cpx", "mli", "bst", "mcpState",
                            "mcp", "mol"})
    exec(QStringLiteral("delete from ") + table);
  // The records of the first load are released (the sanitizer build sees a leak or a stale read otherwise).
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_TRUE(loaded.molHash.isEmpty() && loaded.mcpHash.isEmpty() && loaded.bstHash.isEmpty() &&
              loaded.cpxHash.isEmpty() && loaded.cpaHash.isEmpty() && loaded.caiHash.isEmpty() &&
              loaded.cadHash.isEmpty() && loaded.trnHash.isEmpty());
}

// One stored text changed and the loaded field read back: the declared value,
// read without a word.
struct ConversionCase {
  const char* name;
  QString sql;
  std::function<int(const TesModel&)> field;
  int expected;
};

const ModelCai* cai(const TesModel& m, const char* id) { return m.caiHash.value(id); }
const ModelCad* cad(const TesModel& m, const char* id) { return m.cadHash.value(id); }
const ModelTrn* trn(const TesModel& m, const char* id) { return m.trnHash.value(id); }
int stateOf(const TesModel& m, const char* alias, int k) { return m.cpaHash.value(alias)->mcpStates[0][1]->values[k]; }

const QString kMapLine = "Error found at void TesModel::loadDataFromSqlite() association for molmapping";
const QString kTrnMapLine = "Error found at void TesModel::loadDataFromSqlite() association for trn molmapping";

const std::vector<ConversionCase>& conversionCases() {
  auto bindingOf = [](const char* site) {
    return [site](const TesModel& m) { return m.bstHash.value(site)->binding[0]->orientation; };
  };
  auto molField = [](int ModelMol::*field) { return [field](const TesModel& m) { return m.molHash.value("mol-1")->*field; }; };
  auto location = [](const TesModel& m) { return m.mcpHash.value("mcp-1")->location; };
  static const std::vector<ConversionCase> cases = {
      {"category Small Molecule", "update mol set category = 'Small Molecule' where orvixId = 'mol-1'",
       molField(&ModelMol::category), 9},
      {"category Phosphatase", "update mol set category = 'Phosphatase' where orvixId = 'mol-1'",
       molField(&ModelMol::category), 5},
      {"category NULL", "update mol set category = NULL where orvixId = 'mol-1'", molField(&ModelMol::category), 0},
      {"membrane status not stated", "update mol set memAssocStatus = NULL where orvixId = 'mol-2'",
       [](const TesModel& m) { return m.molHash.value("mol-2")->memAssocStatus; }, 0},
      {"location In-membrane", "update mcp set location = 'In-membrane' where orvixId = 'mcp-1'", location, 6},
      {"location Inside-membrane", "update mcp set location = 'Inside-membrane' where orvixId = 'mcp-1'", location, 5},
      {"location not stated", "update mcp set location = '' where orvixId = 'mcp-1'", location, 0},
      {"interaction orientation empty", "update mli set orientation = '' where orvixId = 'mli-1'", bindingOf("bst-1"),
       OrientationNone},
      {"interaction orientation cis", "update mli set orientation = 'cis' where orvixId = 'mli-1'",
       bindingOf("bst-3"), OrientationCis},
      {"interaction orientation NULL", "update mli set orientation = NULL where orvixId = 'mli-2'",
       bindingOf("bst-2"), OrientationNone},
      {"association orientation empty", "update cxi set orientation = '' where orvixId = 'cai-2'",
       [](const TesModel& m) { return cai(m, "cai-2")->orientation; }, OrientationNone},
      {"association orientation cis", "update cxi set orientation = 'cis' where orvixId = 'cai-1'",
       [](const TesModel& m) { return cai(m, "cai-1")->orientation; }, OrientationCis},
      {"association type Intra Complex", "update cxi set assocType = 'Intra Complex' where orvixId = 'cai-1'",
       [](const TesModel& m) { return cai(m, "cai-1")->type; }, IntraComplex},
      {"association type empty is none", "update cxi set assocType = '' where orvixId = 'cai-2'",
       [](const TesModel& m) { return cai(m, "cai-2")->type; }, TypeUnset},
      {"dissociation type Intra Complex", "update cad set dissocType = 'Intra Complex' where orvixId = 'cad-1'",
       [](const TesModel& m) { return cad(m, "cad-1")->type; }, IntraComplex},
      {"dissociation type NULL", "update cad set dissocType = NULL where orvixId = 'cad-1'",
       [](const TesModel& m) { return cad(m, "cad-1")->type; }, DissocBetweenComplexes},
      {"dissociation orientation NULL", "update cad set orientation = NULL where orvixId = 'cad-2'",
       [](const TesModel& m) { return cad(m, "cad-2")->orientation; }, OrientationNone},
      {"same species N with trans", "update trn set isSameCpxSpecies = 'N', orientation = 'trans'",
       [](const TesModel& m) { return trn(m, "trn-1")->orientation * 10 + trn(m, "trn-1")->sameSpecies; }, 30},
      {"same species empty", "update trn set isSameCpxSpecies = '', orientation = 'trans' where orvixId = 'trn-2'",
       [](const TesModel& m) { return trn(m, "trn-2")->orientation * 10 + trn(m, "trn-2")->sameSpecies; }, 1},
      {"complex state found", "update cpxAlias set cpxState = 'closed' where orvixId = 'cpa-3'",
       [](const TesModel& m) { return m.cpaHash.value("cpa-3")->cpxState; }, 1},
      {"state entries off and on", "update cpxAlias set mcpStateCode = "
       "'<cpx><mol pos=\"1\"><mcp pos=\"1\"/><mcp pos=\"2\" states=\"unphos(-);phos\"/></mol></cpx>' "
       "where orvixId = 'cpa-1'",
       [](const TesModel& m) { return stateOf(m, "cpa-1", 0) * 10 + stateOf(m, "cpa-1", 1); }, 21},
      {"missing state entries are don't care", "update cpxAlias set mcpStateCode = "
       "'<x><mol pos=\"7\"><mcp pos=\"0\"/><mcp pos=\"9\" states=\"unphos\"/></mol></x>' where orvixId = 'cpa-1'",
       [](const TesModel& m) { return stateOf(m, "cpa-1", 0) * 10 + stateOf(m, "cpa-1", 1); }, 10},
      {"a later mol element of the same pos replaces the earlier", "update cpxAlias set mcpStateCode = "
       "'<cpx><mol pos=\"1\"><mcp pos=\"1\"/><mcp pos=\"2\" states=\"unphos(-);phos(-)\"/></mol>"
       "<mol pos=\"1\"><mcp pos=\"1\"/><mcp pos=\"2\" states=\"unphos;phos(0)\"/></mol></cpx>' where orvixId = 'cpa-5'",
       [](const TesModel& m) { return stateOf(m, "cpa-5", 0) * 10 + stateOf(m, "cpa-5", 1); }, 10},
      {"map code entries in order", "update trn set fromCpxAliasOrvixId = 'cpa-6', toCpxAliasOrvixId = 'cpa-6', "
       "toCpxMolMapCode = '1;0' where orvixId = 'trn-2'",
       [](const TesModel& m) { return trn(m, "trn-2")->molMap[0] * 10 + trn(m, "trn-2")->molMap[1]; }, 10},
      // '' and NULL are the one entry 0, as the files declare.
      {"an empty dissociation map is the entry 0", "update cad set cpx1MolMapCode = '' where orvixId = 'cad-2'",
       [](const TesModel& m) { return cad(m, "cad-2")->molMap1[0]; }, 0},
      {"an empty transformation map is the entry 0", "update trn set toCpxMolMapCode = NULL where orvixId = 'trn-2'",
       [](const TesModel& m) { return trn(m, "trn-2")->molMap[0]; }, 0},
  };
  return cases;
}

class StoredTextConversion : public ModelLoaderTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(StoredTextConversion, LoadsTheCodeOfTheTable) {
  const ConversionCase& c = GetParam();
  exec(c.sql);
  TesModel loaded;
  DiagnosticCapture diagnostics;
  ASSERT_TRUE(loaded.loadFromDb(&db())) << loaded.loadFailure()->reason.toStdString();
  EXPECT_EQ(c.field(loaded), c.expected);
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, StoredTextConversion, ::testing::ValuesIn(conversionCases()),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(ModelLoaderTest, ADissociationWhoseFirstProductLacksTheFirstSiteTakesItsProductsTheOtherWayRound) {
  exec("update cad set cpxAliasR1OrvixId = 'cpa-1', cpx1MolMapCode = '0', cpxAliasR2OrvixId = 'cpa-2', "
       "cpx2MolMapCode = '1' where orvixId = 'cad-1'");
  TesModel fixture;
  tes::test::buildReceptorModel(fixture);
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  expectSameModel(fixture, loaded);  // cpa1 is EGF's alias again, with its map
}

const QString kAt = "Error found at void TesModel::loadDataFromSqlite(): ";

// State codes that would take the DOM parser down are refused before it
// sees them, and with them the file, naming the alias's row, by the
// editor's load (the model test, the export) and by Runwright's load of a
// file alike: left out, the alias would take the rules that name it out of
// the network. The editor's alias filter leaves the alias out.
TEST_F(ModelLoaderTest, HostileStateCodesRefuseTheFileNamingTheAlias) {
  const QStringList reasons = {"the elements nest deeper than 64 levels",
                               "the document type has declarations or an external id"};
  const std::vector<tes::test::HostileXml> hostileCodes = tes::test::hostileStateCodes();
  ASSERT_EQ(hostileCodes.size(), static_cast<size_t>(reasons.size()));
  for (size_t i = 0; i < hostileCodes.size(); ++i) {
    const tes::test::HostileXml& hostile = hostileCodes[i];
    SCOPED_TRACE(hostile.name);
    exec("update cpxAlias set mcpStateCode = '" + hostile.text + "' where orvixId = 'cpa-5'");
    const QString reason = "table cpxAlias, row cpa-5, column mcpStateCode: its stored state code is refused (" +
                           reasons.at(i) + ")";
    TesModel loaded;
    DiagnosticCapture diagnostics;
    EXPECT_FALSE(loaded.loadFromDb(&db()));
    ASSERT_TRUE(loaded.loadFailure());
    EXPECT_EQ(loaded.loadFailure()->reason, reason);
    EXPECT_EQ(diagnostics.lines(), QStringList{kAt + reason});
    EXPECT_TRUE(loaded.cpaHash.isEmpty() && loaded.trnHash.isEmpty());
    EXPECT_FALSE(db().cpaGetListOrvixId_except(2, -1).contains("cpa-5"));

    const QString file = model.dirPath() + "/hostile.dbf";
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(model.path(), file));
    TesModel fromFile;
    diagnostics.clear();
    EXPECT_EQ(fromFile.loadFromFile(file), TesModel::LoadFailed);
    ASSERT_TRUE(fromFile.loadFailure());
    EXPECT_EQ(fromFile.loadFailure()->reason, reason);
    EXPECT_EQ(diagnostics.lines(), QStringList{kAt + reason});
  }
}

// A rate or a position that cannot be read stops the load before any
// record is made, naming the table, the row, the column and the text; a map
// code writes its own line first. Runwright's start-up shows the reason.
TEST_F(ModelLoaderTest, ARateOrPositionThatCannotBeReadStopsTheLoadNamingTheRow) {
  const QString noPosition = "is no whole number from 0 to 2147483647";
  const QString noRate = "is no finite number in the C form (a point before the decimals, such as 0.5 or 1.5e6)";
  const struct {
    const char* sql;
    QString reason;
    QString ownLine;  // the map code's line before the reason's
  } cases[] = {
      {"update cad set cpx1MolMapCode = 'x' where orvixId = 'cad-1'",
       "table cad, row cad-1, column cpx1MolMapCode: \"x\" holds the entry \"x\", which " + noPosition, kMapLine},
      {"update cxi set cpx2MolMapCode = '1.0;-1' where orvixId = 'cai-2'",
       "table cxi, row cai-2, column cpx2MolMapCode: \"1.0;-1\" holds the entry \"-1\", which " + noPosition,
       kMapLine},
      {"update trn set toCpxMolMapCode = '0x1' where orvixId = 'trn-1'",
       "table trn, row trn-1, column toCpxMolMapCode: \"0x1\" holds the entry \"0x1\", which " + noPosition,
       kTrnMapLine},
      {"update mli set assocRate = '0,5' where orvixId = 'mli-2'",
       "table mli, row mli-2, column assocRate: \"0,5\" " + noRate, ""},
      {"update mol set diffCoeff = 'nan' where orvixId = 'mol-1'",
       "table mol, row mol-1, column diffCoeff: \"nan\" " + noRate, ""},
      {"update cxi set assocRate = 'inf' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column assocRate: \"inf\" " + noRate, ""},
      {"update cad set dissocRate = '1,5e6' where orvixId = 'cad-2'",
       "table cad, row cad-2, column dissocRate: \"1,5e6\" " + noRate, ""},
      {"update trn set transformationRate = '-inf' where orvixId = 'trn-2'",
       "table trn, row trn-2, column transformationRate: \"-inf\" " + noRate, ""},
      {"update mcp set posIndex = '2147483648' where orvixId = 'mcp-2'",
       "table mcp, row mcp-2, column posIndex: \"2147483648\" " + noPosition, ""},
      {"update bst set posIndex = '1.5' where orvixId = 'bst-2'",
       "table bst, row bst-2, column posIndex: \"1.5\" " + noPosition, ""},
      {"update cpxBstBst set bst1MolPosIndex = 'abc' where cpxOrvixId = 'cpx-3'",
       "table cpxBstBst, the bond row of complex cpx-3 between sites bst-1 and bst-3, column bst1MolPosIndex: "
       "\"abc\" " + noPosition,
       ""},
      {"update cxi set bst1MolPosIndex = '-1' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column bst1MolPosIndex: \"-1\" " + noPosition, ""},
      // Codes none of the words: read as freely diffusing and "not stated"
      // before, with no word.
      {"update mol set memAssocStatus = 'membrane associated' where orvixId = 'mol-1'",
       "table mol, row mol-1, column memAssocStatus: \"membrane associated\" is none of the membrane states "
       "\"Freely Diffusing\" and \"Membrane Associated\" (or an empty text for not stated)",
       ""},
      {"update mcp set location = 'in-membrane' where orvixId = 'mcp-1'",
       "table mcp, row mcp-1, column location: \"in-membrane\" is none of the locations \"Outside-membrane\", "
       "\"Inside-membrane\" and \"In-membrane\" (or an empty text for not stated)",
       ""},
      // A value naming a row or a part that is not there, or a state its
      // component or complex lacks: left out, the rule or the alias would
      // give another network than the file holds.
      {"update trn set toCpxAliasOrvixId = 'cpa-99' where orvixId = 'trn-1'",
       "table trn, row trn-1, column toCpxAliasOrvixId: \"cpa-99\" is the id of no row of table cpxAlias",
       ""},
      {"update cxi set cpxAlias2OrvixId = '' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column cpxAlias2OrvixId: \"\" names no row of table cpxAlias, and the row must name "
       "one",
       ""},
      {"update cad set cpxAliasR1OrvixId = NULL where orvixId = 'cad-2'",
       "table cad, row cad-2, column cpxAliasR1OrvixId: NULL names no row of table cpxAlias, and the row must name "
       "one",
       ""},
      {"update bst set mcpPosIndex = '9' where orvixId = 'bst-1'",
       "table bst, row bst-1, column mcpPosIndex: \"9\" is the position of no component of molecule mol-1, whose "
       "components are at \"0\" and \"1\"",
       ""},
      {"update mcp set posIndex = '9' where orvixId = 'mcp-1'",
       "table bst, row bst-1, column mcpPosIndex: \"0\" is the position of no component of molecule mol-1, whose "
       "components are at \"9\" and \"1\"",
       ""},
      {"update cxi set bst1MolPosIndex = '4' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column bst1MolPosIndex: \"4\" names no molecule of complex cpx-1 (the complex of alias "
       "cpa-1), whose molecules are at \"0\"",
       ""},
      {"update cpxAlias set cpxState = 'ajar' where orvixId = 'cpa-3'",
       "table cpxAlias, row cpa-3, column cpxState: \"ajar\" is none of the states \"open;closed\" of complex cpx-3 "
       "(or an empty text for none)",
       ""},
      {"update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\"><mcp pos=\"1\"/><mcp pos=\"2\" "
       "states=\"unphos(-);phos\"/></mol><mol pos=\"2\"><mcp pos=\"1\"/></mol></cpx>' where orvixId = 'cpa-1'",
       "table cpxAlias, row cpa-1, column mcpStateCode: the state code describes 2 molecule(s), but complex cpx-1 "
       "has 1",
       ""},
      {"update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\"><mcp pos=\"1\"/><mcp pos=\"2\" "
       "states=\"unphos(-);phos\"/><mcp pos=\"3\" states=\"x\"/></mol></cpx>' where orvixId = 'cpa-1'",
       "table cpxAlias, row cpa-1, column mcpStateCode: the state code describes 3 component(s) of molecule mol-1 "
       "(place 1 of complex cpx-1), but it has 2",
       ""},
      // A state code that cannot be read: the alias would stand for no
      // known state, its rules for no reaction.
      {"update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\">' where orvixId = 'cpa-5'",
       "table cpxAlias, row cpa-5, column mcpStateCode: its stored state code is refused (Premature end of document. "
       "at line 1, column 18)",
       ""},
      {"update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\"><mcp pos=\"1e0\"/><mcp pos=\"0x2\" "
       "states=\"unphos(-);phos\"/></mol></cpx>' where orvixId = 'cpa-5'",
       "table cpxAlias, row cpa-5, column mcpStateCode: its stored state code has a position that cannot be read: "
       "\"0x2\" is no whole number from 0 to 2147483647",
       ""},
      // A map of a rule with an entry more or fewer than the molecules it
      // maps, or naming a molecule the other complex does not have: read, it
      // would pair molecules the rule does not.
      {"update cad set cpx1MolMapCode = '1;0' where orvixId = 'cad-1'",
       "table cad, row cad-1, column cpx1MolMapCode: \"1;0\" has 2 entries, and a map has one per molecule of the "
       "alias cpa-2 it maps, whose complex cpx-2 has 1 molecule(s)",
       kMapLine},
      {"update cxi set cpx1MolMapCode = '0', cpxAlias1OrvixId = 'cpa-3' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column cpx1MolMapCode: \"0\" has 1 entry, and a map has one per molecule of the alias "
       "cpa-3 it maps, whose complex cpx-3 has 2 molecule(s)",
       kMapLine},
      {"update trn set toCpxMolMapCode = '2' where orvixId = 'trn-2'",
       "table trn, row trn-2, column toCpxMolMapCode: \"2\" names molecule 2 of the from-alias cpa-3, whose complex "
       "cpx-3 has 2 molecule(s)",
       kTrnMapLine},
      // Maps that place two molecules on one place of the dimer (and none
      // on the other): the rule would make another dimer than its rows say.
      {"update cxi set cpx2MolMapCode = '0' where orvixId = 'cai-2'",
       "table cxi, row cai-2, column cpx2MolMapCode: \"0\" places molecule 0 of the alias cpa-1 on molecule 0 of the "
       "result alias cpa-6, where cpx1MolMapCode places molecule 0 of the alias cpa-1, and a rule places one molecule "
       "on each molecule of the result alias",
       kMapLine},
      {"update cad set cpx1MolMapCode = '1' where orvixId = 'cad-2'",
       "table cad, row cad-2, column cpx2MolMapCode: \"1\" places molecule 0 of the alias cpa-1 on molecule 1 of the "
       "source alias cpa-6, where cpx1MolMapCode places molecule 0 of the alias cpa-1, and a rule places one molecule "
       "on each molecule of the source alias",
       kMapLine},
      // A name the records would hold cut (a NUL ends a C string), split (a
      // line end splits the ODE text's line) or with U+FFFD for bytes that
      // are no UTF-8.
      {"update mol set shortName = cast(x'520052' as text) where orvixId = 'mol-1'",
       "table mol, row mol-1, column shortName: \"R\u2400R\" holds a NUL (U+0000) at character 2, and a name holds no "
       "line end or other control character", ""},
      {"update mcpState set state = cast(x'700A71' as text) where state = 'phos'",
       "table mcpState, the row of component mcp-2 for state \"p\u240Aq\", column state: \"p\u240Aq\" holds a line end "
       "(U+000A) at character 2, and a name holds no line end or other control character", ""},
      {"update cpxAlias set alias = cast(x'41E9' as text) where orvixId = 'cpa-1'",
       "table cpxAlias, row cpa-1, column alias: \"A\uFFFD\" holds the byte 0xE9 at byte 2, where no character of "
       "UTF-8 begins, and a name is a text in UTF-8", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    exec(c.sql);
    TesModel loaded;
    DiagnosticCapture diagnostics;
    EXPECT_FALSE(loaded.loadFromDb(&db()));
    ASSERT_TRUE(loaded.loadFailure());
    EXPECT_EQ(loaded.loadFailure()->reason, c.reason);
    EXPECT_EQ(loaded.loadFailure()->message, kAt + c.reason);
    EXPECT_EQ(loaded.loadFailure()->exitCode, 1);
    const QStringList lines =
        c.ownLine.isEmpty() ? QStringList{kAt + c.reason} : QStringList{c.ownLine, kAt + c.reason};
    EXPECT_EQ(diagnostics.lines(), lines);
    EXPECT_TRUE(loaded.molHash.isEmpty() && loaded.cpxHash.isEmpty() && loaded.trnHash.isEmpty());
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// A name in any script loads whole into the records.
TEST_F(ModelLoaderTest, ANameInAnyScriptLoadsWhole) {
  exec("update mol set shortName = 'I\u03BAB\u03B1 \U0001F600' where orvixId = 'mol-1'");
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_EQ(textOf(loaded.molHash.value("mol-1")->name), QString::fromUtf8("I\u03BAB\u03B1 \U0001F600"));
}

// Components and sites stored at other positions than 0, 1, 2 (an earlier
// version's "4.0", gaps) are read at their places, as Netwright's pages show
// them: the rules and bonds that name the sites reach the same parts.
TEST_F(ModelLoaderTest, PartsStoredAtOtherPositionsAreReadAtTheirPlaces) {
  exec("update mcp set posIndex = '4.0' where orvixId = 'mcp-2'");
  exec("update bst set posIndex = '3' where orvixId = 'bst-1'");
  exec("update bst set posIndex = '5' where orvixId = 'bst-2'");
  exec("update bst set posIndex = '7' where orvixId = 'bst-3'");
  TesModel fixture;
  tes::test::buildReceptorModel(fixture);
  TesModel loaded;
  DiagnosticCapture diagnostics;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_EQ(diagnostics.lines(), QStringList());
  expectSameModel(fixture, loaded);
}

// A row of any table of entities or rules whose own id is '' or NULL: no
// other row could name it, and the records are found by their ids. The load
// refuses it naming the row's own table and column, not a row that named the
// id it had.
TEST_F(ModelLoaderTest, ARowWhoseOwnIdIsEmptyIsRefusedNamingItsOwnTable) {
  const struct {
    const char* table;
    const char* id;
  } rows[] = {{"mol", "mol-1"},      {"mcp", "mcp-1"}, {"bst", "bst-1"}, {"mli", "mli-1"}, {"cpx", "cpx-1"},
              {"cpxAlias", "cpa-1"}, {"cxi", "cai-1"}, {"cad", "cad-1"}, {"trn", "trn-1"}};
  for (const auto& row : rows) {
    for (const char* stored : {"''", "NULL"}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.table), QLatin1String(stored)).toStdString());
      ASSERT_TRUE(model.exec("savepoint one_case"));
      exec(QStringLiteral("update %1 set orvixId = %2 where orvixId = '%3'")
               .arg(QLatin1String(row.table), QLatin1String(stored), QLatin1String(row.id)));
      TesModel loaded;
      DiagnosticCapture diagnostics;
      EXPECT_FALSE(loaded.loadFromDb(&db()));
      ASSERT_TRUE(loaded.loadFailure());
      EXPECT_EQ(loaded.loadFailure()->reason,
                QStringLiteral("table %1, row (no row id), column orvixId: %2 is no id, and each row of the table has "
                               "one of its own")
                    .arg(QLatin1String(row.table), qstrcmp(stored, "NULL") == 0 ? "NULL" : "\"\""));
      EXPECT_EQ(diagnostics.lines(), QStringList{loaded.loadFailure()->message});
      ASSERT_TRUE(model.exec("rollback to one_case"));
      ASSERT_TRUE(model.exec("release one_case"));
    }
  }
}

// A component row without an id: no record of the molecule could name it,
// and left out it would take a component from the molecule.
TEST_F(ModelLoaderTest, AComponentWithoutAnIdStopsTheLoadWithoutEndingTheProgram) {
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  exec("insert into mcp (orvixId, molOrvixId, posIndex, shortName) values ('', 'mol-2', '1', 'ghost')");
  DiagnosticCapture diagnostics;
  EXPECT_FALSE(loaded.loadFromDb(&db()));
  ASSERT_TRUE(loaded.loadFailure());
  EXPECT_EQ(loaded.loadFailure()->message,
            kAt + "table mcp, row (no row id), column orvixId: \"\" is no id, and each row of the table has one of "
                  "its own");
  EXPECT_EQ(loaded.loadFailure()->exitCode, 1);
  EXPECT_EQ(diagnostics.lines(), QStringList{loaded.loadFailure()->message});
  // No half-linked records are left for a reader to follow.
  EXPECT_TRUE(loaded.molHash.isEmpty() && loaded.mcpHash.isEmpty() && loaded.cpaHash.isEmpty());

  exec("delete from mcp where orvixId = ''");
  EXPECT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_FALSE(loaded.loadFailure());
  EXPECT_EQ(loaded.molHash.size(), 2);
}

TEST_F(ModelLoaderTest, LoadingFilesLeavesTheEditorsDatabaseObjectOnItsOwnFile) {
  const QString otherFile = model.dirPath() + "/other.dbf";
  ASSERT_TRUE(QFile::copy(model.path(), otherFile));
  ASSERT_TRUE(db().insertMol("mol-3", "Grb2", "", "Adaptor", "1", "", "", "", "", ""));

  {
    auto loaded = std::make_unique<TesModel>();
    ASSERT_TRUE(loaded->loadFromDb(&db()));
    EXPECT_EQ(loaded->molHash.size(), 3);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(loaded->loadFromFile(otherFile), TesModelFileCheck::current);
      EXPECT_FALSE(loaded->loadFailure());
      EXPECT_TRUE(loaded->ownsDb());
      EXPECT_EQ(loaded->molHash.size(), 2);
    }
    TesModel fixture;
    tes::test::buildReceptorModel(fixture);
    EXPECT_EQ(fixture.getTestReport(), loaded->getTestReport());
    ASSERT_TRUE(loaded->loadFromDb(&db()));  // the model's own object goes, the editor's stays
    EXPECT_FALSE(loaded->ownsDb());
    EXPECT_EQ(loaded->molHash.size(), 3);
  }
  ASSERT_TRUE(db().isOpen());
  EXPECT_EQ(db().getOrvixIdList("mol"), QStringList({"mol-1", "mol-2", "mol-3"}));
  EXPECT_TRUE(db().insertMol("mol-4", "Sos", "", "GEF", "1", "", "", "", "", ""));
  EXPECT_EQ(db().molHashInfo("mol-4").value(TesDbField::category), "GEF");
}

TEST_F(ModelLoaderTest, AFileThatIsNoCurrentModelFileLeavesTheModelAsItWas) {
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  const QString notADatabase = model.dirPath() + "/notes.dbf";
  {
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no database, only enough text to fill a header of one hundred bytes or so, and a bit more");
  }
  const struct {
    QString path;
    int code;
  } cases[] = {{model.dirPath() + "/missing.dbf", TesModelFileCheck::missing},
               {notADatabase, TesModelFileCheck::unreadable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(loaded.loadFromFile(c.path), c.code);
    EXPECT_EQ(loaded.db, &db());
    EXPECT_EQ(loaded.cpaHash.size(), 6);
  }
  EXPECT_EQ(db().getOrvixIdList("mol").size(), 2);
}

// The simulator's way: no model connection open before; the model opens the
// file on an object of its own and keeps the connection on it.
TEST(ModelLoaderFile, LoadsAFileOnADatabaseObjectOfItsOwn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("receptor.dbf");
  ASSERT_TRUE(tes::test::createModelFile(path));
  {
    TesDbSqliteModel writer;
    writer.openDbFile(path);
    ASSERT_TRUE(tes::test::writeReceptorModel(writer));
    writer.close();
  }
  {
    TesModel loaded;
    ASSERT_EQ(loaded.loadFromFile(path), TesModelFileCheck::current);
    ASSERT_TRUE(loaded.ownsDb());
    EXPECT_EQ(loaded.db->getProperty(TesDbProperty::dbFile), path);
    TesModel fixture;
    tes::test::buildReceptorModel(fixture);
    expectSameModel(fixture, loaded);
  }
  TesDbSqliteModel after;
  EXPECT_TRUE(after.isOpen());  // destroying the model closed no connection
  after.close();
}

// A model file left by a save killed half-way (its journal hot beside it)
// loads, as the simulator loads it, with its last committed content.
TEST(ModelLoaderFile, AFileLeftByAKilledSaveLoadsWithItsLastCommit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("receptor.dbf");
  ASSERT_TRUE(tes::test::createModelFile(path));
  {
    TesDbSqliteModel writer;
    writer.openDbFile(path);
    ASSERT_TRUE(tes::test::writeReceptorModel(writer));
    writer.close();
  }
  const QString failure = tes::test::leaveInterruptedWrite(path);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  {
    TesModel loaded;
    ASSERT_EQ(loaded.loadFromFile(path), TesModelFileCheck::current);
    TesModel fixture;
    tes::test::buildReceptorModel(fixture);
    expectSameModel(fixture, loaded);
  }
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  TesDbSqliteModel after;
  after.close();
}

// A chain A-B-C: the rules' sites found across the bond by branch code in
// complexes of more than one molecule, values worked out by hand. The pair
// complex stores B before A; the dissociation names B's site and its first
// product (C alone) lacks B, so its products are exchanged.
class ChainModelLoad : public tes::test::ModelDbTest {
 protected:
  void exec(const QString& sql) { ASSERT_TRUE(model.exec(sql)) << sql.toStdString(); }
};

TEST_F(ChainModelLoad, MapsRuleSitesAcrossTheBondThatTheRuleMakesOrBreaks) {
  exec("insert into mol (orvixId, shortName, diffCoeff) values ('mol-a', 'A', '1'), ('mol-b', 'B', '1'), "
       "('mol-c', 'C', '1')");
  exec("insert into mcp (orvixId, molOrvixId, posIndex, shortName) values ('mcp-a', 'mol-a', '0', 'ca'), "
       "('mcp-b', 'mol-b', '0', 'cb'), ('mcp-b2', 'mol-b', '1', 'cb2'), ('mcp-c', 'mol-c', '0', 'cc')");
  exec("insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex, shortName) values "
       "('bst-a1', 'mol-a', '0', '0', 'a1'), ('bst-b1', 'mol-b', '0', '0', 'b1'), "
       "('bst-b2', 'mol-b', '1', '0', 'b2'), ('bst-c1', 'mol-c', '0', '0', 'c1')");
  exec("insert into cpx (orvixId, shortName) values ('cpx-abc', 'ABC'), ('cpx-ba', 'BA'), ('cpx-c', 'C')");
  exec("insert into cpxMol values ('cpx-abc', 'mol-a', '0'), ('cpx-abc', 'mol-b', '1'), ('cpx-abc', 'mol-c', '2'), "
       "('cpx-ba', 'mol-b', '0'), ('cpx-ba', 'mol-a', '1'), ('cpx-c', 'mol-c', '0')");
  exec("insert into cpxBstBst values ('cpx-abc', '0', 'bst-a1', '1', 'bst-b1', ''), "
       "('cpx-abc', '1', 'bst-b2', '2', 'bst-c1', ''), ('cpx-ba', '1', 'bst-a1', '0', 'bst-b1', '')");
  exec("insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-abc', 'abc', 'cpx-abc'), "
       "('cpa-ba', 'ba', 'cpx-ba'), ('cpa-c', 'c', 'cpx-c')");
  exec("insert into cxi (orvixId, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode, cpxAlias2OrvixId, "
       "bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType, cpxAliasResultOrvixId, orientation) "
       "values ('cai-1', 'cpa-ba', 'bst-b2', '0', '1;0', 'cpa-c', 'bst-c1', '0', '2', '5', '3D', 'cpa-abc', 'cis')");
  exec("insert into cad (orvixId, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId, "
       "cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType, orientation) "
       "values ('cad-1', 'cpa-abc', 'bst-b2', '1', 'cpa-c', '2', 'cpa-ba', '1;0', '7', '', 'trans')");
  TesModel loaded;
  DiagnosticCapture diagnostics;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();

  // Bond code of A(0)-B(1)-C(2): B's site b2 is site 0 of its component 1.
  const ModelCpx* chain = loaded.cpxHash.value("cpx-abc");
  auto partnerOf = [chain](int i, int j, int k) {
    const ModelBondPartner& p = chain->bondCode[i][j][k];
    return QVector<int>({p.mol, p.mcp, p.site});
  };
  EXPECT_EQ(partnerOf(0, 0, 0), QVector<int>({1, 0, 0}));
  EXPECT_EQ(partnerOf(1, 0, 0), QVector<int>({0, 0, 0}));
  EXPECT_EQ(partnerOf(1, 1, 0), QVector<int>({2, 0, 0}));
  EXPECT_EQ(partnerOf(2, 0, 0), QVector<int>({1, 1, 0}));

  // B:A + C -> A:B:C through b2-c1: B stands at 1 and C at 2 of the result.
  const ModelCai* bind = cai(loaded, "cai-1");
  EXPECT_EQ(QVector<int>({bind->mol1, bind->mcp1, bind->bst1, bind->molResult1, bind->mol2, bind->mcp2, bind->bst2,
                          bind->molResult2, bind->type, bind->orientation}),
            QVector<int>({0, 1, 0, 1, 0, 0, 0, 2, Assoc3D, OrientationCis}));
  EXPECT_EQ(intsOf(bind->molMap1, 2), QVector<int>({1, 0}));

  // A:B:C -> B:A + C, breaking b2(1)-c1(2): B:A is taken as the first product.
  const ModelCad* split = cad(loaded, "cad-1");
  EXPECT_EQ(QStringList({linkId(split->cpa1), linkId(split->cpa2)}), QStringList({"cpa-ba", "cpa-c"}));
  EXPECT_EQ(QVector<int>({split->molSrc1, split->mol1, split->mcp1, split->bst1, split->molSrc2, split->mol2,
                          split->mcp2, split->bst2, split->orientation}),
            QVector<int>({1, 0, 1, 0, 2, 0, 0, 0, OrientationTrans}));
  EXPECT_EQ(intsOf(split->molMap1, 2), QVector<int>({1, 0}));
  EXPECT_EQ(intsOf(split->molMap2, 1), QVector<int>({2}));
}

// A ring of two A, each bound to the other by x-y and y-x, closed and
// opened by rules "Intra Complex": the opened ring is one complex, whose
// states the products give, and the load reads both rules without a word.
TEST_F(ChainModelLoad, ARingClosedAndOpenedInsideItsComplexIsReadWithoutAWord) {
  exec("insert into mol (orvixId, shortName, diffCoeff) values ('mol-a', 'A', '1')");
  exec("insert into mcp (orvixId, molOrvixId, posIndex, shortName) values ('mcp-a', 'mol-a', '0', 'ca')");
  exec("insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex, shortName) values "
       "('bst-x', 'mol-a', '0', '0', 'x'), ('bst-y', 'mol-a', '0', '1', 'y')");
  exec("insert into cpx (orvixId, shortName) values ('cpx-ring', 'ring'), ('cpx-chain', 'chain')");
  exec("insert into cpxMol values ('cpx-ring', 'mol-a', '0'), ('cpx-ring', 'mol-a', '1'), "
       "('cpx-chain', 'mol-a', '0'), ('cpx-chain', 'mol-a', '1')");
  exec("insert into cpxBstBst values ('cpx-ring', '0', 'bst-x', '1', 'bst-y', ''), "
       "('cpx-ring', '0', 'bst-y', '1', 'bst-x', ''), ('cpx-chain', '0', 'bst-x', '1', 'bst-y', '')");
  exec("insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-ring', 'ring', 'cpx-ring'), "
       "('cpa-chain', 'chain', 'cpx-chain')");
  exec("insert into cxi (orvixId, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode, cpxAlias2OrvixId, "
       "bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType, cpxAliasResultOrvixId) "
       "values ('cai-close', 'cpa-chain', 'bst-y', '0', '0;1', 'cpa-chain', 'bst-x', '1', '0;1', '5', "
       "'Intra Complex', 'cpa-ring')");
  exec("insert into cad (orvixId, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId, "
       "cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType) "
       "values ('cad-open', 'cpa-ring', 'bst-y', '0', 'cpa-chain', '1;0', 'cpa-chain', '1;0', '7', 'Intra Complex')");
  TesModel loaded;
  DiagnosticCapture diagnostics;
  ASSERT_TRUE(loaded.loadFromDb(&db()));
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();
  ASSERT_NE(cai(loaded, "cai-close"), nullptr);
  // The bond broken: y of A0 and the site bound to it, x of A1.
  const ModelCad* open = cad(loaded, "cad-open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(QVector<int>({open->molSrc1, open->bst1, open->molSrc2, open->bst2, open->type}),
            QVector<int>({0, 1, 1, 0, IntraComplex}));
}

}  // namespace
