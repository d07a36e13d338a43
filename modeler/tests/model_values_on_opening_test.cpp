// Opening a model file names, in one box, every stored value of it that
// cannot be read: those a simulation reads (which Runwright refuses) first,
// then those only Netwright reads (icons, colours, drawings). A row whose
// owner is missing belongs to no page, so no page would name it. The model
// opens all the same.
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/broken_references.h"
#include "modeler/browser/model_values_notice.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;

// The receptor example with a row in every table.
const QStringList kEveryTable = {
    "insert into dbReference values ('mol', 'mol-000001', 'Accession', 'P01133')",
    "insert into ina values ('ina000001', 'start', '3', '')",
    "insert into inaCpt values ('ina000001', 'ict000001', 'cell', '')",
    "insert into inaCpa values ('ina000001', 'cpx-000001', '1.0', 'uM', '')",
};

const QString kOpening = "The stored value(s) of the model file '%1' cannot be read: ";

// Why Runwright's loader refuses the model file; empty when it loads it.
QString runwrightRefusal(const QString& path) {
  TesModel model;
  const int code = model.loadFromFile(path);
  if (code == TesModelFileCheck::current) return QString();
  return model.loadFailure() ? model.loadFailure()->reason
                             : QStringLiteral("(the file check answers %1)").arg(code);
}

// A broken row and the row and column the box names for it (its table's
// words for the row, as the check names it).
struct NamedOnOpening {
  const char* name;
  QStringList sql;  // run on the example with a row in every table
  QString table;
  QString row;
  QString column;
};

class ModelValuesOnOpening : public ModelFileTest {
 protected:
  // The example, changed by the statements, as a model file of the test.
  QString brokenExample(const QString& name, const QStringList& sql) {
    const QString path = dir.filePath(name);
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path, kEveryTable + sql);
    return path;
  }

  // The one box the opening showed about stored values; null when none.
  const Prompter::Message* openingBox(const QString& fileName) const {
    const Prompter::Message* found = nullptr;
    for (const Prompter::Message& message : prompter.messages())
      if (message.text.startsWith(kOpening.arg(fileName))) {
        EXPECT_EQ(found, nullptr) << "a second box about stored values";
        found = &message;
      }
    return found;
  }

  // Opens each case's file in turn: the box names its row, and the model is open.
  void expectNamedOnOpening(const std::vector<NamedOnOpening>& cases) {
    makeWindowWithSavingPages();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const NamedOnOpening& c = cases[i];
      SCOPED_TRACE(c.name);
      const QString file = QStringLiteral("%1-%2.dbf").arg(QString::fromLatin1(c.name)).arg(i);
      const QString path = brokenExample(file, c.sql);
      openThroughDialog(path);
      EXPECT_EQ(openPath(), path);
      const Prompter::Message* box = openingBox(file);
      ASSERT_NE(box, nullptr) << messageTexts().join('\n').toStdString();
      const QString named = QStringLiteral("table %1, %2, column %3: ").arg(c.table, c.row, c.column);
      EXPECT_TRUE(box->text.contains(named)) << named.toStdString() << "\nin\n" << box->text.toStdString();
    }
  }
};

// The rows whose owner is missing, which no page shows: a component's state,
// a molecule's neighbouring components, an initial assignment's compartment
// and concentrations, an icon, a database reference; a molecule's component
// and site, a complex's molecule and bond rows. Each owner's column holds ''
// and NULL (where the schema lets it), an id of no row, and an id of a row
// of another table.
TEST_F(ModelValuesOnOpening, RowsOfNoPageAreNamed) {
  std::vector<NamedOnOpening> cases;
  // The row's words with "%1" for its owner's id as the box shows it.
  const auto broken = [&cases](const char* name, const char* table, const char* column, const char* where,
                               const QString& row, const char* none, QStringList ids, bool nullable = true) {
    QList<std::pair<QString, QString>> values = {{"''", none}};
    if (nullable) values << std::pair<QString, QString>{"NULL", none};
    for (const QString& id : ids) values << std::pair<QString, QString>{"'" + id + "'", id};
    for (const auto& [value, shown] : values)
      cases.push_back({name, {QStringLiteral("update %1 set %2 = %3 where %4").arg(table, column, value, where)},
                       table, row.contains("%1") ? row.arg(shown) : row, column});
  };
  broken("state", "mcpState", "mcpOrvixId", "state = 'u'", "the row of component %1 for state \"u\"",
         "(no component id)", {"mcp-000099", "mol-000002"});
  broken("neighbours", "mcpMcp", "molOrvixId", "1", "a row of molecule %1", "(no molecule id)",
         {"mol-000099", "mcp-000002"}, false);
  broken("compartment", "inaCpt", "inaOrvixId", "1", "the compartment ict000001 of initial assignment %1",
         "(no assignment id)", {"ina000099", "mol-000001"});
  broken("concentration", "inaCpa", "inaOrvixId", "1",
         "the concentration of complex alias cpx-000001 in initial assignment %1", "(no assignment id)",
         {"ina000099", "mol-000001"});
  // Kept beside an entity since deleted, an icon, a reference or a
  // concentration may name an id of no row, but must name one.
  broken("concentrationOfNoAlias", "inaCpa", "cpaOrvixId", "1",
         "the concentration of complex alias %1 in initial assignment ina000001", "(no alias id)", {});
  broken("icon", "iconImage", "orvixId", "rowid = (select min(rowid) from iconImage)",
         "the icon of mol %1 at size 20x15", "(no entity id)", {});
  broken("reference", "dbReference", "orvixId", "1", "the reference row of mol %1", "(no entity id)", {}, false);
  broken("component", "mcp", "molOrvixId", "orvixId = 'mcp-000003'", "row mcp-000003", "", {"mol-000099", "cps-000002"},
         false);
  broken("site", "bst", "molOrvixId", "orvixId = 'bst-000002'", "row bst-000002", "", {"mol-000099", "cps-000002"});
  broken("complexMolecule", "cpxMol", "cpxOrvixId", "cpxOrvixId = 'cps-000001'",
         "the row of complex %1 for molecule mol-000001", "(no complex id)", {"cps-000099", "mol-000001"});
  broken("bond", "cpxBstBst", "cpxOrvixId", "1", "the bond row of complex %1 between sites bst-000001 and bst-000002",
         "(no complex id)", {"cps-000099", "mol-000001"});
  expectNamedOnOpening(cases);
}

// Every reference column of the example given '', NULL, the id of no row and
// the id of a row of another table, and the rules whose aliases name another
// of their own, opened in turn as the user opens a model: where Runwright's
// loader refuses the file, the box names its reason first, in a warning;
// where the loader reads it, the box names nothing a simulation reads.
TEST_F(ModelValuesOnOpening, NamesWhatRunwrightRefusesAndNothingElseOfARun) {
  const QString example = brokenExample("example.dbf", {});
  std::vector<tes::test::BrokenReference> cases = tes::test::brokenReferences(example);
  ASSERT_GT(cases.size(), 80u);
  for (const tes::test::BrokenReference& rule : tes::test::selfReferencingRules()) cases.push_back(rule);
  makeWindow();
  QStringList unlike;
  int refused = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const tes::test::BrokenReference& c = cases[i];
    SCOPED_TRACE(c.name);
    const QString file = QStringLiteral("%1-%2.dbf").arg(QString::fromStdString(c.name)).arg(i);
    const QString path = dir.filePath(file);
    tes::test::copyChangedBySql(example, path, c.statements);
    const QString refusal = runwrightRefusal(path);
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path) << messageTexts().join('\n').toStdString();
    const Prompter::Message* box = openingBox(file);
    const QString seen = box ? box->text + QStringLiteral(" / ") + box->informativeText : QStringLiteral("no box");
    if (!refusal.isEmpty()) {
      ++refused;
      if (!box || box->icon != Prompter::Icon::Warning || !box->text.startsWith(kOpening.arg(file) + refusal))
        unlike << QStringLiteral("%1: Runwright refuses \"%2\"; Netwright shows %3")
                      .arg(QString::fromStdString(c.name), refusal, seen);
    } else if (box && !box->informativeText.startsWith(QStringLiteral("A simulation reads none of them"))) {
      unlike << QStringLiteral("%1: Runwright loads it; Netwright shows %2").arg(QString::fromStdString(c.name), seen);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(unlike.isEmpty()) << unlike.size() << " of " << cases.size() << " not alike:\n"
                                << unlike.join('\n').toStdString();
}

// The box in full: a value a simulation reads is named first (its table
// comes after the other's in the file), then the colour only Netwright
// reads; a warning, since a simulation refuses the model.
TEST_F(ModelValuesOnOpening, TheBoxNamesWhatASimulationReadsFirst) {
  const QString path = brokenExample("two.dbf", {"update mol set color = 'greenish' where orvixId = 'mol-000001'",
                                                 "update cxi set assocRate = '0,5'"});
  makeWindowWithSavingPages();
  openThroughDialog(path);
  EXPECT_EQ(openPath(), path);
  const Prompter::Message* box = openingBox("two.dbf");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->icon, Prompter::Icon::Warning);
  EXPECT_TRUE(box->plainText);
  EXPECT_EQ(box->text.toStdString(),
            "The stored value(s) of the model file 'two.dbf' cannot be read: table cxi, row cpi-000001, column "
            "assocRate: \"0,5\" is no finite number in the C form (a point before the decimals, such as 0.5 or "
            "1.5e6); table mol, row mol-000001, column color: \"greenish\" is no colour name such as \"#c0c0c0\" "
            "(or an empty text for the default).");
  EXPECT_EQ(box->informativeText.toStdString(),
            "A simulation reads 1 of them (named first) and refuses the model until those are mended; only this "
            "editor reads the others. They are kept in the model as stored.");
  EXPECT_EQ(box->detailedText.toStdString(), "");
}

// Values only Netwright reads: an information. More values than the text
// names are listed, every one, behind the box's details. An icon's bytes no
// program reads: broken, they are named by none.
TEST_F(ModelValuesOnOpening, ManyValuesAreListedWholeInTheDetails) {
  const QString path = brokenExample("icons.dbf", {"update iconImage set orvixId = '', imageData = x'00'"});
  const int icons = tes::test::queryFile(path, "select count(*) from iconImage").value(0).value(0).toInt();
  ASSERT_GT(icons, tes::ModelValuesNotice::kNamedInText);
  makeWindowWithSavingPages();
  openThroughDialog(path);
  const Prompter::Message* box = openingBox("icons.dbf");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->icon, Prompter::Icon::Information);
  const QString named = "column orvixId: \"\" names no row of table ";
  EXPECT_EQ(box->text.count(named), tes::ModelValuesNotice::kNamedInText);
  EXPECT_FALSE(box->text.contains("imageData")) << box->text.toStdString();
  EXPECT_TRUE(box->text.endsWith(QStringLiteral("; and %1 more, listed under the details.")
                                     .arg(icons - tes::ModelValuesNotice::kNamedInText)))
      << box->text.toStdString();
  EXPECT_EQ(box->informativeText.toStdString(),
            "A simulation reads none of them; only this editor does. They are kept in the model as stored.");
  const QStringList details = box->detailedText.split('\n');
  EXPECT_EQ(details.size(), icons);
  EXPECT_EQ(details.filter(named).size(), icons);
}

// Every route that opens a model file checks it: the recent list too (and
// the start page, which reopens the last model through it); a model whose
// values all read opens without the box.
TEST_F(ModelValuesOnOpening, TheRecentListChecksAndASoundModelOpensSilently) {
  const QString sound = brokenExample("sound.dbf", {});
  const QString broken = brokenExample("broken.dbf", {"update mcpMcp set molOrvixId = ''"});
  TesModelerSettings::setRecentDbFileList({broken});
  makeWindowWithSavingPages();
  openThroughDialog(sound);
  EXPECT_EQ(openPath(), sound);
  EXPECT_EQ(openingBox("sound.dbf"), nullptr);
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == broken) entry->trigger();
  EXPECT_EQ(openPath(), broken);
  const Prompter::Message* box = openingBox("broken.dbf");
  ASSERT_NE(box, nullptr) << messageTexts().join('\n').toStdString();
  EXPECT_TRUE(box->text.contains("table mcpMcp, a row of molecule (no molecule id), column molOrvixId: \"\" names no "
                                 "row of table mol, and the row must name one"))
      << box->text.toStdString();
}

}  // namespace
