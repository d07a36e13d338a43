// Model files whose rows refer to records that are not there, as a damaged
// or hand-edited file has them: the load says what it left out (or that it
// failed), and the generator then builds a network from what was loaded
// without following anything outside the records (the sanitizer build checks
// that).

#include "common/random_source.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/quiet_stdout.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::QuietStdout;

const QString kAt = "Error found at void TesModel::loadDataFromSqlite(): ";

QStringList aliasNames(const TesModel& model) {
  QStringList names;
  for (const ModelCpa* alias : model.cpaHash)
    if (alias->name) names << QString::fromLatin1(alias->name);
  return names;
}

// Networks up to the largest size from every named alias, with their ODE
// texts: what a user of the loaded model would ask for.
void buildNetworks(TesModel& model, std::initializer_list<int> maxSizes = {1, 2, 3}) {
  const QStringList seeds = aliasNames(model);
  for (int maxSize : maxSizes) {
    auto network = ReactionNetwork::create(&model, maxSize, seeds);
    ASSERT_TRUE(network);
    network->getOdeText();
    network->checkConsistency();
  }
}

class DamagedModel : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    ASSERT_TRUE(tes::test::writeReceptorModel(db()));
  }
  void exec(const QString& sql) { ASSERT_TRUE(model.exec(sql)) << sql.toStdString(); }
};

// --- one broken reference at a time ---

// A row naming a row or a part that is not there: the load is refused,
// naming the table, the row, the column and the text, before any record is
// made. Left out, the rule, alias or complex would give another network
// than the file holds.
struct RefusedCase {
  const char* name;
  QString sql;
  QString reason;
};

const std::vector<RefusedCase>& refusedCases() {
  static const std::vector<RefusedCase> cases = {
      {"complex molecule without a molecule row",
       "update cpxMol set molOrvixId = 'mol-9' where cpxOrvixId = 'cpx-3' and molPosIndex = '1'",
       "table cpxMol, the row of complex cpx-3 for molecule mol-9, column molOrvixId: \"mol-9\" is the id of no row "
       "of table mol"},
      {"interaction with a site that does not exist", "update mli set bst2OrvixId = 'bst-9' where orvixId = 'mli-1'",
       "table mli, row mli-1, column bst2OrvixId: \"bst-9\" is the id of no row of table bst"},
      {"alias of a complex that does not exist", "update cpxAlias set cpxOrvixId = 'cpx-9' where orvixId = 'cpa-6'",
       "table cpxAlias, row cpa-6, column cpxOrvixId: \"cpx-9\" is the id of no row of table cpx"},
      {"rule with an alias that does not exist", "update trn set toCpxAliasOrvixId = '' where orvixId = 'trn-1'",
       "table trn, row trn-1, column toCpxAliasOrvixId: \"\" names no row of table cpxAlias, and the row must name "
       "one"},
      {"site that no component lists", "update bst set molOrvixId = 'mol-9' where orvixId = 'bst-3'",
       "table bst, row bst-3, column molOrvixId: \"mol-9\" is the id of no row of table mol"},
      {"rule molecule past the end of its alias", "update cxi set bst2MolPosIndex = '3' where orvixId = 'cai-2'",
       "table cxi, row cai-2, column bst2MolPosIndex: \"3\" names no molecule of complex cpx-1 (the complex of alias "
       "cpa-1), whose molecules are at \"0\""},
      // Read, the second bond would leave a site bound to one that is not
      // bound to it.
      {"bond to a site that is bound elsewhere", "insert into cpxBstBst values ('cpx-3', '1', 'bst-3', '0', 'bst-2', '')",
       "table cpxBstBst, the bond row of complex cpx-3 between sites bst-1 and bst-3, column bst2MolPosIndex: site "
       "bst-3 of molecule \"1\" of complex cpx-3 is bound to 2 sites, and a site holds one bond"},
  };
  return cases;
}

class RefusedReference : public DamagedModel, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedReference, StopsTheLoadNamingTheRow) {
  const RefusedCase& c = GetParam();
  exec(c.sql);
  TesModel loaded;
  {
    DiagnosticCapture diagnostics;
    EXPECT_FALSE(loaded.loadFromDb(&db()));
    EXPECT_EQ(diagnostics.lines(), QStringList{kAt + c.reason});
  }
  ASSERT_TRUE(loaded.loadFailure());
  EXPECT_EQ(loaded.loadFailure()->reason, c.reason);
  EXPECT_TRUE(loaded.molHash.isEmpty() && loaded.cpxHash.isEmpty() && loaded.cpaHash.isEmpty());
}

// A case's name as a test's name: letters and digits, "_" for the rest.
template <typename Case>
std::string testName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedReference, ::testing::ValuesIn(refusedCases()), testName<RefusedCase>);

// A file whose every row names what is there, but whose state lists leave
// something to the reader (a state without an entry is "don't care"): read
// as declared, and the generator never follows anything outside the
// records.
struct DamageCase {
  const char* name;
  QString sql;
  QStringList lines;  // the diagnostics of the load, in order
  std::function<void(const TesModel&)> check;
};

const std::vector<DamageCase>& damageCases() {
  static const std::vector<DamageCase> cases = {
      {"state list shorter than its complex",
       "update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\"><mcp pos=\"1\"/></mol></cpx>' where orvixId = 'cpa-6'",
       {},
       [](const TesModel& m) {
         const ModelCpa* dimer = m.cpaHash.value("cpa-6");
         EXPECT_EQ(dimer->mcpStates[1][1]->values[0], ModelCode::StateDontCare);
         EXPECT_EQ(dimer->mcpStates[0][1]->values[1], ModelCode::StateDontCare);
       }},
  };
  return cases;
}

class BrokenReference : public DamagedModel, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BrokenReference, IsReportedLeftOutAndNeverFollowed) {
  const DamageCase& c = GetParam();
  exec(c.sql);
  TesModel loaded;
  {
    DiagnosticCapture diagnostics;
    ASSERT_TRUE(loaded.loadFromDb(&db()));
    EXPECT_EQ(diagnostics.lines(), c.lines) << diagnostics.text().toStdString();
  }
  EXPECT_FALSE(loaded.loadFailure());
  c.check(loaded);
  EXPECT_FALSE(loaded.getTestReport().isEmpty());  // the self-report walks every record
  QuietStdout quiet;
  buildNetworks(loaded);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenReference, ::testing::ValuesIn(damageCases()), testName<DamageCase>);

TEST_F(DamagedModel, AFileThatStopsTheLoadAnswersWithAFailureCode) {
  // A component of a molecule without an id: the load stops.
  exec("insert into mcp (orvixId, molOrvixId, posIndex, shortName) values ('', 'mol-2', '1', 'ghost')");
  TesModel loaded;
  DiagnosticCapture diagnostics;
  const int code = loaded.loadFromFile(model.path());
  EXPECT_EQ(code, TesModel::LoadFailed);
  EXPECT_NE(code, TesModelFileCheck::current);
  ASSERT_TRUE(loaded.loadFailure());
  EXPECT_EQ(loaded.loadFailure()->message, kAt + "table mcp, row (no row id), column orvixId: \"\" is no id, and each "
                                                 "row of the table has one of its own");
  EXPECT_TRUE(loaded.molHash.isEmpty() && loaded.cpxHash.isEmpty());

  // Repaired, the same file loads with the file-check code.
  exec("delete from mcp where orvixId = ''");
  EXPECT_EQ(loaded.loadFromFile(model.path()), TesModelFileCheck::current);
  EXPECT_FALSE(loaded.loadFailure());
  EXPECT_EQ(loaded.molHash.size(), 2);
}

// --- records that no loaded file holds any more, built in memory ---

TEST(DamagedRecords, GeneratorSkipsWhatItCannotFollow) {
  using namespace tes::test;
  using namespace ModelCode;
  struct Damage {
    const char* name;
    std::function<void(TesModel&)> apply;
  };
  const std::vector<Damage> damages = {
      {"binding possibility without its partner site",
       [](TesModel& m) { m.bstHash.value("bst-1")->binding[0]->partner = nullptr; }},
      // EGF:EGFR's molecules taken as the dimer's two receptors: EGF has fewer components.
      {"association map onto a molecule of another type",
       [](TesModel& m) {
         ModelCai* ligand = m.caiHash.value("cai-1");
         ligand->molMap1[0] = 1;
         ligand->molMap2[0] = 0;
       }},
      {"transformation map onto a molecule of another type",
       [](TesModel& m) { m.trnHash.value("trn-2")->molMap[0] = 1; }},
      // EGFR into EGF: the receptor's second site has no counterpart.
      {"transformation into an alias of another molecule type",
       [](TesModel& m) { m.trnHash.value("trn-1")->cpaTo = m.cpaHash.value("cpa-2"); }},
      {"association without its second alias", [](TesModel& m) { m.caiHash.value("cai-1")->cpa2 = nullptr; }},
      {"association without its result alias", [](TesModel& m) { m.caiHash.value("cai-2")->cpaResult = nullptr; }},
      {"dissociation without its source alias", [](TesModel& m) { m.cadHash.value("cad-1")->cpaSrc = nullptr; }},
      {"dissociation without a product alias", [](TesModel& m) { m.cadHash.value("cad-2")->cpa1 = nullptr; }},
      {"transformation without its from-alias", [](TesModel& m) { m.trnHash.value("trn-1")->cpaFrom = nullptr; }},
      {"rules with an alias that has no complex",
       [](TesModel& m) {
         auto* ghost = new ModelCpa;
         ghost->orvixId = newModelText("cpa-9");
         ghost->name = newModelText("ghost");
         m.addRecord(ghost);
         m.caiHash.value("cai-1")->cpaResult = ghost;
         m.cadHash.value("cad-2")->cpa2 = ghost;
         m.trnHash.value("trn-2")->cpaTo = ghost;
       }},
      {"transformation without a map", [](TesModel& m) {
         delete[] m.trnHash.value("trn-1")->molMap;
         m.trnHash.value("trn-1")->molMap = nullptr;
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    TesModel model;
    buildReceptorModel(model);
    damage.apply(model);
    QuietStdout quiet;
    buildNetworks(model);
  }
}

// --- many random damages ---

// Rows deleted, ids rewritten (to other ids of the file, to ids that do not
// exist, to empty texts) and positions and rates changed (to numbers in
// other forms and beyond range too), a few at a time, each round undone
// before the next.
class RandomDamage : public DamagedModel {
 protected:
  void SetUp() override {
    DamagedModel::SetUp();
    // The file is thrown away: no need to wait for the disk at every round.
    ASSERT_TRUE(model.exec("pragma synchronous = off"));
    ASSERT_TRUE(model.exec("pragma journal_mode = memory"));
    for (const QString& table : tables_) {
      QSqlQuery info(db().connection());
      ASSERT_TRUE(info.exec(QStringLiteral("pragma table_info(%1)").arg(table)));
      QStringList names;
      while (info.next()) names << info.value(1).toString();
      columns_ << names;
      for (const QStringList& row : model.query(QStringLiteral("select * from %1").arg(table)))
        for (const QString& value : row)
          if (value.contains('-') && !values_.contains(value)) values_ << value;
    }
    values_ << "" << "x-9" << "-1" << "0" << "1" << "2" << "3" << "7" << "a" << "0;1" << "1;0" << "0;0" << "2;1";
    // Numbers another program may have written: rates and positions the
    // loader refuses, and the largest position it takes.
    values_ << "0,5" << "nan" << "inf" << "1e400" << "1.5" << "0x1" << "2147483647" << "2147483648" << "1.0"
            << "2147483647;0";
  }

  void damageOnce() {
    const int t = static_cast<int>(random_.uniformInt(0, tables_.size() - 1));
    const QString& table = tables_[t];
    const QList<QStringList> rowIds = model.query(QStringLiteral("select rowid from %1").arg(table));
    if (rowIds.isEmpty()) return;
    const QString rowId = rowIds[static_cast<int>(random_.uniformInt(0, rowIds.size() - 1))].value(0);
    QSqlQuery change(db().connection());
    if (random_.uniform() < 0.2) {
      change.prepare(QStringLiteral("delete from %1 where rowid = ?").arg(table));
      change.addBindValue(rowId);
    } else {
      const QStringList& names = columns_[t];
      const QString column = names[static_cast<int>(random_.uniformInt(0, names.size() - 1))];
      change.prepare(QStringLiteral("update %1 set %2 = ? where rowid = ?").arg(table, column));
      change.addBindValue(values_[static_cast<int>(random_.uniformInt(0, values_.size() - 1))]);
      change.addBindValue(rowId);
    }
    change.exec();  // a refused change (a key taken twice) is simply no damage
  }

  const QStringList tables_{"mol", "mcp", "mcpState", "bst", "mli", "cpx", "cpxMol", "cpxBstBst", "cpxAlias", "cxi",
                            "cad", "trn"};
  QList<QStringList> columns_;
  QStringList values_;
  tes::RandomSource random_{20261213};
};

TEST_F(RandomDamage, LoadAndGenerationNeverLeaveTheRecords) {
  // Some 7500 damages: most name a row or a part that is not there, which
  // refuses the file, and a sixth of the rounds still load.
  constexpr int kRounds = 3000;
  int loaded = 0;
  int withRules = 0;
  QuietStdout quiet;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(model.exec("savepoint damage"));
    const int damages = static_cast<int>(random_.uniformInt(1, 4));
    for (int d = 0; d < damages; ++d) damageOnce();
    {
      TesModel damaged;
      DiagnosticCapture diagnostics;  // the lines are checked case by case above
      if (damaged.loadFromDb(&db())) {
        ++loaded;
        withRules += damaged.caiHash.isEmpty() ? 0 : 1;
        damaged.getTestReport();
        buildNetworks(damaged, {3});
      } else {
        ASSERT_TRUE(damaged.loadFailure());
        EXPECT_FALSE(damaged.loadFailure()->reason.isEmpty());
        EXPECT_TRUE(damaged.cpaHash.isEmpty());
      }
    }
    ASSERT_TRUE(model.exec("rollback to damage"));
    ASSERT_TRUE(model.exec("release damage"));
    if (HasFatalFailure()) return;
  }
  // Enough rounds damage a model that still loads and still has rules to
  // apply for the generator to meet what the loader left out.
  EXPECT_GT(loaded, kRounds / 10);
  EXPECT_GT(withRules, kRounds / 10);
}

}  // namespace
