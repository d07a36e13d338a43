// Opening a model file names, in one box, every stored value of it that
// cannot be read: those a simulation reads (which Runwright refuses) first,
// then those only Netwright reads (icons, colours, drawings). A row whose
// owner is missing belongs to no page, so no page would name it. The model
// opens all the same.
//
// And a stored value means one thing on every route that reads it:
// Runwright's load, Netwright's opening and Netwright's export give the
// same network, or refuse the file for the same reason, naming the row.
#include "modeldb/db/model_schema.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/broken_references.h"
#include "modeler/browser/model_values_notice.h"
#include "modeler/export/tes_initial_assignment_sbml.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <optional>

namespace {

using tes::Prompter;
using tes::db::ModelSchema;
using tes::db::ValueKind;
using tes::test::ModelFileTest;
using tes::test::StoredSample;
using tes::test::StoredValueCase;

const QString kOpening = "The stored value(s) of the model file '%1' cannot be read: ";

// The example's description seeds its run with L and "R u": the aliases of
// these ids. The export dialog lists them, as it lists every alias without
// a "don't care" state.
const QStringList kSeedAliases = {QStringLiteral("cpx-000001"), QStringLiteral("cpx-000002")};
// The export dialog's maximum complex size as it opens, "4 (default)";
// Runwright's network is made to the same size.
constexpr int kMaxComplexSize = 4;
const QString kExportRefusal = QStringLiteral("Nothing was exported: the model file cannot be read.");

// What a route made of a model file: the reason it gave for refusing the
// file, or the network it generated from the seeds (the ODE text, or the
// SBML document of the export); or, where it did neither, what it showed.
struct Reading {
  enum class Kind { refused, network, other };
  Kind kind = Kind::other;
  QString text;
  bool refused() const { return kind == Kind::refused; }
  bool isNetwork() const { return kind == Kind::network; }
  QString described() const {
    switch (kind) {
      case Kind::refused: return QStringLiteral("the refusal \"%1\"").arg(text);
      case Kind::network: return QStringLiteral("the network\n%1").arg(text.trimmed());
      case Kind::other: break;
    }
    return text;
  }
};

// The seed aliases the model file holds, by id, in the order of its rows
// (the export dialog's order), and their names.
struct Seeds {
  QStringList ids;
  QStringList names;
};

Seeds seedsOf(const QString& path) {
  Seeds seeds;
  for (const QStringList& row : tes::test::queryFile(path, "select orvixId, alias from cpxAlias order by rowid"))
    if (kSeedAliases.contains(row.value(0))) {
      seeds.ids << row.value(0);
      seeds.names << row.value(1);
    }
  return seeds;
}

// Runwright's load of the model file (TesModel::loadFromFile, as its
// description dialog and its run load it) and the network of a run seeded
// with the seeds.
Reading runwrightReading(const QString& path, const QStringList& seeds) {
  TesModel model;
  const int code = model.loadFromFile(path);
  if (code != TesModelFileCheck::current)
    return {Reading::Kind::refused, model.loadFailure() ? model.loadFailure()->reason
                                                       : QStringLiteral("(the file check answers %1)").arg(code)};
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, kMaxComplexSize, seeds);
  return {Reading::Kind::network, network ? network->getOdeText() : QString()};
}

// The species of a network: an ODE text has one line "ydot(N) = ..." per
// species, an SBML document one element "<species ...>" each.
int odeSpecies(const QString& odes) {
  static const QRegularExpression line(QStringLiteral("^ydot\\(\\d+\\) = "), QRegularExpression::MultilineOption);
  return static_cast<int>(odes.count(line));
}
int sbmlSpecies(const QString& sbml) { return static_cast<int>(sbml.count(QStringLiteral("<species "))); }

// What the declared kind of a column makes of a sample over the example's
// row, whatever the other rows hold: a value it reads, one it gives no
// meaning (refused by every program that reads the column, naming its own
// table, row and column), or one whose reading rests on the rows it relates
// to (a place, an id, a state's name).
enum class Declared { read, refused, byRelatedRows };

Declared declaredMeaning(const tes::db::ColumnRule& rule, StoredSample sample) {
  const bool empty = sample == StoredSample::empty || sample == StoredSample::null;
  switch (rule.kind) {
    case ValueKind::text:
    case ValueKind::derived:
      return Declared::read;
    // Any text; '' and NULL no name. The samples are names no other row has.
    case ValueKind::name:
      return Declared::read;
    // A finite number of 0 or more, which must be given.
    case ValueKind::rate:
      return Declared::refused;
    // "-1" not set, '' and NULL 0.
    case ValueKind::interactionRate:
      return empty || sample == StoredSample::minusOne ? Declared::read : Declared::refused;
    // '' and NULL are 0, which places a part or numbers a key as the other
    // rows say; a word, -1, 1e400 and NaN are no whole number from 0.
    case ValueKind::position:
    case ValueKind::mapCode:
    case ValueKind::counter:
    case ValueKind::metaKey:
      return empty ? Declared::byRelatedRows : Declared::refused;
    case ValueKind::code:
      return empty && rule.words->empty ? Declared::read : Declared::refused;
    // '' and NULL the default, or no picture.
    case ValueKind::colour:
    case ValueKind::image:
      return empty ? Declared::read : Declared::refused;
    // '' and NULL store no drawing or no selection; a word, -1, 1e400 and
    // NaN are no XML.
    case ValueKind::drawing:
    case ValueKind::stateCode:
      return empty ? Declared::byRelatedRows : Declared::refused;
    // The example's first complex has no states: '' and NULL name none, any
    // other text a state it does not have.
    case ValueKind::complexState:
      return empty ? Declared::read : Declared::refused;
    // One name, or none.
    case ValueKind::complexStates:
      return Declared::read;
    case ValueKind::tableName:
      return Declared::refused;
    case ValueKind::reference:
      if (empty) return rule.emptyMeans ? Declared::read : Declared::refused;
      return rule.goneMeans ? Declared::read : Declared::refused;
    case ValueKind::rowId:
    case ValueKind::counterKey:
    case ValueKind::stateName:
    case ValueKind::kindCount:
      break;
  }
  return Declared::byRelatedRows;
}

// Whether a text names the value as the row's own: its table, its row (by
// id where the table has ids) and its column.
bool namesTheRow(const QString& text, const StoredValueCase& c) {
  const QString row = c.rowId.isEmpty() || c.column == QLatin1String("orvixId")
                          ? QStringLiteral("[^;]*?")
                          : QStringLiteral("row ") + QRegularExpression::escape(c.rowId);
  const QRegularExpression named(QStringLiteral("table %1, %2, column %3: ")
                                     .arg(QRegularExpression::escape(c.table), row, QRegularExpression::escape(c.column)));
  return text.contains(named);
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
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path,
                                tes::test::rowsOfTheTablesTheExampleLeavesEmpty() + sql);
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

  // What each route makes of the example changed by the statements, and
  // where the others differ from Runwright's load, in words (none where all
  // three read alike).
  struct OnEveryRoute {
    Reading runwright;
    std::optional<Prompter::Message> opening;
    Reading exportedOdes;
    Reading exportedSbml;
    QStringList unlike;
  };

  // The file is read by Runwright's loader, then opened through Netwright's
  // Open dialog (a main window must be made) and exported from its Export
  // dialog.
  OnEveryRoute readOnEveryRoute(const QString& file, const QStringList& sql) {
    OnEveryRoute routes;
    const QString path = dir.filePath(file);
    tes::test::copyChangedBySql(exampleWithEveryTable(), path, sql);
    const Seeds seeds = seedsOf(path);
    routes.runwright = runwrightReading(path, seeds.names);
    openThroughDialog(path);
    if (openPath() != path) {
      routes.unlike << QStringLiteral("Netwright did not open it: %1").arg(messageTexts().join(QStringLiteral(" / ")));
      return routes;
    }
    if (const Prompter::Message* box = openingBox(file)) routes.opening = *box;
    const QStringList listed = exportThroughDialog(&routes.exportedOdes, &routes.exportedSbml);
    // A file Runwright refuses is exported from no seed.
    if (routes.runwright.isNetwork() && listed != seeds.ids)
      routes.unlike << QStringLiteral("Netwright's export lists the seeds %1 of %2")
                           .arg(listed.join(QStringLiteral(", ")), seeds.ids.join(QStringLiteral(", ")));
    compare(file, &routes);
    return routes;
  }

  // Netwright's export of the open model as a user makes it: Export in the
  // main window, the seed aliases checked in the dialog at 1 mol/l each,
  // Export ODEs, Back, Export SBML. Answers the seeds the dialog listed.
  QStringList exportThroughDialog(Reading* odes, Reading* sbml) {
    QStringList listed;
    *odes = *sbml = {Reading::Kind::other, QStringLiteral("no export dialog")};
    prompter.setDialogHandler([&](QDialog& dialog) {
      auto* exporter = qobject_cast<TesInitialAssignmentSbml*>(&dialog);
      if (!exporter) return 0;
      auto* complexes = qobject_cast<QStandardItemModel*>(dialog.findChild<QTableView*>("tableView")->model());
      for (int row = 0; row < complexes->rowCount(); ++row) {
        if (!kSeedAliases.contains(complexes->item(row, 1)->text())) continue;
        complexes->item(row, 0)->setCheckState(Qt::Checked);
        complexes->item(row, 3)->setText(QStringLiteral("1"));
        listed << complexes->item(row, 1)->text();
      }
      *odes = exportWith(*exporter, "pushButton_exportODEs", "textBrowser_odes", "pushButton_odesBack");
      *sbml = exportWith(*exporter, "pushButton_exportSBML", "textBrowser_sbml", "pushButton_sbmlBack");
      return 0;
    });
    window->findChild<QAction*>("actionExportTessuraModel")->trigger();
    prompter.setDialogHandler({});
    return listed;
  }

  Reading exportWith(TesInitialAssignmentSbml& dialog, const char* button, const char* browser, const char* back) {
    QPushButton* start = dialog.findChild<QPushButton*>(button);
    if (!start->isEnabled())
      return {Reading::Kind::other, QStringLiteral("no export offered: \"%1\"")
                                        .arg(dialog.findChild<QLineEdit*>("lineEdit_warning")->text())};
    const int boxes = prompter.messages().size();
    start->click();
    if (!QTest::qWaitFor([&dialog] { return !dialog.isExporting(); }, 120000))
      return {Reading::Kind::other, QStringLiteral("an export that did not end in two minutes")};
    // A box about a picture the dialog draws is no outcome of the export.
    for (const Prompter::Message& box : prompter.messages().mid(boxes)) {
      if (box.text == kExportRefusal && box.informativeText.endsWith(QLatin1Char('.')))
        return {Reading::Kind::refused, box.informativeText.chopped(1)};
      if (box.text.startsWith(QStringLiteral("Nothing was exported")))
        return {Reading::Kind::other, QStringLiteral("the box \"%1\" / \"%2\"").arg(box.text, box.informativeText)};
    }
    const QString text = dialog.findChild<QTextBrowser*>(browser)->toPlainText();
    dialog.findChild<QPushButton*>(back)->click();
    return {Reading::Kind::network, text};
  }

  // Runwright's load names the reason first in Netwright's opening box, a
  // warning, and the export refuses for it; or it reads the file, the
  // opening names nothing a simulation reads, and the export's ODE text is
  // the network of Runwright's run, as is its SBML document.
  static void compare(const QString& file, OnEveryRoute* routes) {
    const Reading& runwright = routes->runwright;
    const std::optional<Prompter::Message>& box = routes->opening;
    const QString opening = shown(*routes);
    QStringList& unlike = routes->unlike;
    if (runwright.refused()) {
      if (!box || box->icon != Prompter::Icon::Warning || !box->text.startsWith(kOpening.arg(file) + runwright.text))
        unlike << QStringLiteral("Netwright's opening shows %1").arg(opening);
      for (const auto& [what, exported] : {std::pair{"ODEs", &routes->exportedOdes},
                                           std::pair{"SBML", &routes->exportedSbml}})
        if (!exported->refused() || exported->text != runwright.text)
          unlike << QStringLiteral("its export of %1 gives %2").arg(QLatin1String(what), exported->described());
      return;
    }
    if (box && (box->icon == Prompter::Icon::Warning ||
                !box->informativeText.startsWith(QStringLiteral("A simulation reads none of them"))))
      unlike << QStringLiteral("Netwright's opening shows %1").arg(opening);
    if (!routes->exportedOdes.isNetwork() || routes->exportedOdes.text != runwright.text)
      unlike << QStringLiteral("its export of ODEs gives %1").arg(routes->exportedOdes.described());
    if (!routes->exportedSbml.isNetwork() || sbmlSpecies(routes->exportedSbml.text) != odeSpecies(runwright.text))
      unlike << QStringLiteral("its export of SBML gives %1 of %2 species")
                    .arg(routes->exportedSbml.isNetwork() ? QStringLiteral("a document")
                                                          : routes->exportedSbml.described())
                    .arg(sbmlSpecies(routes->exportedSbml.text));
  }

  // The example with a row in every table, the file each case changes.
  const QString& exampleWithEveryTable() {
    if (everyTable_.isEmpty()) everyTable_ = brokenExample(QStringLiteral("every-table.dbf"), {});
    return everyTable_;
  }

  // Netwright's opening box about stored values, in words.
  static QString shown(const OnEveryRoute& routes) {
    return routes.opening ? QStringLiteral("the box \"%1\" / \"%2\"").arg(routes.opening->text,
                                                                           routes.opening->informativeText)
                          : QStringLiteral("no box");
  }

  // What the routes did, for a case that does not read alike.
  static QString whatWasSeen(const QString& name, const OnEveryRoute& routes) {
    return QStringLiteral("%1: Runwright's load gives %2; %3").arg(name, routes.runwright.described(),
                                                                  routes.unlike.join(QStringLiteral("; ")));
  }

 private:
  QString everyTable_;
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

// ---------------------------------------------------------------- every route

// Every column of the declared table, walked from the table itself, over
// the first row of its table in the example with a row in every table:
// '', NULL, a word, -1, 1e400 and NaN, and for a reference the id of no row
// and the id of a row of another table (and the rules whose aliases name
// another of their own). Each file is read by Runwright's loader, opened
// in Netwright and exported from it: all three give the same network or
// refuse the file for the same reason. A value its column's kind gives no
// meaning is refused naming the row's own table, row, column and value, by
// Runwright where its loader reads the column and in Netwright's opening
// box; a column Runwright does not read gives it the example's network, and
// Netwright names a value there where the kind refuses it, and only there; a
// column no program reads is named by none.
class StoredValueOnEveryRoute : public ModelValuesOnOpening, public ::testing::WithParamInterface<std::string> {};

std::vector<std::string> declaredTables() {
  std::vector<std::string> tables;
  for (const QString& table : ModelSchema::tableNames()) tables.push_back(table.toStdString());
  return tables;
}

TEST_P(StoredValueOnEveryRoute, IsReadAsDeclaredOrRefusedAlike) {
  const QString table = QString::fromStdString(GetParam());
  std::vector<StoredValueCase> cases = tes::test::valuesOverEveryColumn(exampleWithEveryTable(), table);
  ASSERT_GE(cases.size(), 5 * ModelSchema::rules(table).size());
  const std::size_t columnCases = cases.size();
  for (const StoredValueCase& rule : tes::test::selfReferencingRules())
    if (rule.table == table) cases.push_back(rule);
  makeWindow();
  const OnEveryRoute plain = readOnEveryRoute(QStringLiteral("example.dbf"), {});
  ASSERT_TRUE(plain.runwright.isNetwork()) << plain.runwright.described().toStdString();
  ASSERT_GT(odeSpecies(plain.runwright.text), 0) << plain.runwright.text.toStdString();
  ASSERT_TRUE(plain.unlike.isEmpty()) << whatWasSeen("the example", plain).toStdString();
  QStringList unlike;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const StoredValueCase& c = cases[i];
    const QString name = QString::fromStdString(c.name);
    const QString file = QStringLiteral("%1-%2.dbf").arg(name).arg(i);
    OnEveryRoute routes = readOnEveryRoute(file, c.statements);
    const tes::db::ColumnRule* rule = ModelSchema::rule(c.table, c.column);
    ASSERT_NE(rule, nullptr) << c.name;
    const Reading& runwright = routes.runwright;
    if (i >= columnCases) {
      // A rule naming another of its own aliases makes no reaction.
      if (!runwright.refused() ||
          !runwright.text.startsWith(QStringLiteral("table %1, row %2, column ").arg(c.table, c.rowId)))
        routes.unlike << QStringLiteral("Runwright does not refuse it naming the rule's row");
      if (!routes.unlike.isEmpty()) unlike << whatWasSeen(name, routes);
      continue;
    }
    const Declared declared = declaredMeaning(*rule, c.sample);
    // '' and NULL of a whole number are 0: where the example stores 0 there,
    // the file is the example.
    const bool emptyAsStored =
        (c.sample == StoredSample::empty || c.sample == StoredSample::null) &&
        (rule->kind == ValueKind::position || rule->kind == ValueKind::mapCode ||
         rule->kind == ValueKind::counter || rule->kind == ValueKind::metaKey) &&
        tes::test::queryFile(exampleWithEveryTable(), QStringLiteral("select %1 from %2 where rowid = (select min(rowid) "
                                                                      "from %2)").arg(c.column, c.table))
                .value(0)
                .value(0) == QLatin1String("0");
    if (emptyAsStored && (!runwright.isNetwork() || runwright.text != plain.runwright.text || routes.opening))
      routes.unlike << QStringLiteral("the example stores 0 there, but the file is not read as the example");
    const QString opening = routes.opening ? routes.opening->text : QString();
    if (!ModelSchema::reads(tes::db::Program::netwright, *rule)) {
      // A column no program reads (an icon's bytes, which Netwright draws
      // anew from the model) is kept as stored and named by none.
      if (!runwright.isNetwork() || runwright.text != plain.runwright.text)
        routes.unlike << QStringLiteral("no program reads the column, but Runwright's load differs from the example's");
      if (routes.opening)
        routes.unlike << QStringLiteral("no program reads the column, but Netwright's opening names it: %1")
                             .arg(shown(routes));
      if (!routes.unlike.isEmpty()) unlike << whatWasSeen(name, routes);
      continue;
    }
    if (!rule->readByRunwright) {
      if (!runwright.isNetwork() || runwright.text != plain.runwright.text)
        routes.unlike << QStringLiteral("Runwright reads no such column, but its load differs from the example's");
      if (declared == Declared::refused && !namesTheRow(opening, c))
        routes.unlike << QStringLiteral("Netwright's opening does not name the row's own table and column: %1")
                             .arg(shown(routes));
    } else if (declared == Declared::refused && !(runwright.refused() && namesTheRow(runwright.text, c))) {
      routes.unlike << QStringLiteral("Runwright does not refuse it naming the row's own table and column");
    }
    if (declared == Declared::read) {
      if (!runwright.isNetwork()) routes.unlike << QStringLiteral("the column's kind reads the value");
      if (routes.opening)
        routes.unlike << QStringLiteral("Netwright's opening names a value its column reads: %1").arg(shown(routes));
    }
    if (!routes.unlike.isEmpty()) unlike << whatWasSeen(name, routes);
  }
  EXPECT_TRUE(unlike.isEmpty()) << unlike.size() << " of " << cases.size() << " not alike:\n"
                                << unlike.join(QStringLiteral("\n\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, StoredValueOnEveryRoute, ::testing::ValuesIn(declaredTables()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A case of the example changed by SQL.
struct ChangedExample {
  const char* name;
  QStringList sql;
};

// An alias state code that is no XML gives no state selection, so no
// species: every route refuses the file, naming the alias's row.
TEST_F(ModelValuesOnOpening, AnAliasStateCodeThatIsNoXmlIsRefusedOnEveryRoute) {
  makeWindow();
  for (const char* code : {"open", "<cpx><mol"}) {
    SCOPED_TRACE(code);
    const OnEveryRoute routes = readOnEveryRoute(
        QStringLiteral("code-%1.dbf").arg(QString::fromLatin1(code).count('<')),
        {QStringLiteral("update cpxAlias set mcpStateCode = '%1' where orvixId = 'cpx-000001'").arg(code)});
    EXPECT_TRUE(routes.unlike.isEmpty()) << whatWasSeen(code, routes).toStdString();
    EXPECT_TRUE(routes.runwright.refused());
    EXPECT_TRUE(routes.runwright.text.startsWith(QStringLiteral("table cpxAlias, row cpx-000001, column mcpStateCode: ")))
        << routes.runwright.described().toStdString();
  }
}

// An empty bond position is position 0, as "0.0" is: where the site's
// molecule is at place 0 of the complex, the file is the example.
TEST_F(ModelValuesOnOpening, ABondPositionStoredEmptyWhereItsMoleculeIsAtZeroGivesTheExamplesNetwork) {
  makeWindow();
  const OnEveryRoute plain = readOnEveryRoute(QStringLiteral("example.dbf"), {});
  ASSERT_TRUE(plain.runwright.isNetwork());
  // L, R with k u or p, and LR with k u or p: five species.
  ASSERT_EQ(odeSpecies(plain.runwright.text), 5) << plain.runwright.text.toStdString();
  const ChangedExample cases[] = {
      {"empty", {"update cpxBstBst set bst1MolPosIndex = ''"}},
      {"null", {"update cpxBstBst set bst1MolPosIndex = NULL"}},
      {"decimal", {"update cpxBstBst set bst1MolPosIndex = '0.0'"}},
  };
  for (const ChangedExample& c : cases) {
    SCOPED_TRACE(c.name);
    const OnEveryRoute routes = readOnEveryRoute(QStringLiteral("bond-%1.dbf").arg(c.name), c.sql);
    EXPECT_TRUE(routes.unlike.isEmpty()) << whatWasSeen(c.name, routes).toStdString();
    EXPECT_TRUE(routes.runwright.isNetwork() && routes.runwright.text == plain.runwright.text)
        << routes.runwright.described().toStdString();
  }
}

// A rule's map codes place the molecules of its aliases: with its partner's,
// a map takes every molecule of the association's result, of the
// dissociation's source or of the transformation's target exactly once,
// each by a molecule of its own kind. A map that puts R on L's place (an
// empty code read as its one entry 0), whose entries are its partner's, or
// that puts two molecules on one place is refused on every route, naming
// the rule's row and the map.
TEST_F(ModelValuesOnOpening, AMapThatMisplacesAMoleculeIsRefusedByItsRulesRow) {
  const struct {
    const char* name;
    QStringList sql;
    const char* named;  // the start of the refusal, a pattern
  } cases[] = {
      {"associationEmpty", {"update cxi set cpx2MolMapCode = ''"},
       R"(table cxi, row cpi-000001, column cpx2MolMapCode: "" )"},
      {"associationNull", {"update cxi set cpx2MolMapCode = NULL"},
       R"(table cxi, row cpi-000001, column cpx2MolMapCode: NULL )"},
      {"associationSwapped", {"update cxi set cpx1MolMapCode = '1', cpx2MolMapCode = '0'"},
       R"(table cxi, row cpi-000001, column cpx[12]MolMapCode: "[01]" )"},
      {"associationOnePlace", {"update cxi set cpx1MolMapCode = '1'"},
       R"(table cxi, row cpi-000001, column cpx[12]MolMapCode: "1" )"},
      {"dissociationEmpty", {"update cad set cpx2MolMapCode = ''"},
       R"(table cad, row cpd-000001, column cpx2MolMapCode: "" )"},
      {"dissociationNull", {"update cad set cpx2MolMapCode = NULL"},
       R"(table cad, row cpd-000001, column cpx2MolMapCode: NULL )"},
      {"dissociationSwapped", {"update cad set cpx1MolMapCode = '1', cpx2MolMapCode = '0'"},
       R"(table cad, row cpd-000001, column cpx[12]MolMapCode: "[01]" )"},
      {"transformationSwapped", {"update trn set toCpxMolMapCode = '1;0'"},
       R"(table trn, row trn-000001, column toCpxMolMapCode: "1;0" )"},
      {"transformationOnePlace", {"update trn set toCpxMolMapCode = '0;0'"},
       R"(table trn, row trn-000001, column toCpxMolMapCode: "0;0" )"},
      {"transformationEmpty", {"update trn set toCpxMolMapCode = ''"},
       R"(table trn, row trn-000001, column toCpxMolMapCode: "" )"},
  };
  makeWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OnEveryRoute routes = readOnEveryRoute(QStringLiteral("map-%1.dbf").arg(c.name), c.sql);
    EXPECT_TRUE(routes.unlike.isEmpty()) << whatWasSeen(c.name, routes).toStdString();
    EXPECT_TRUE(routes.runwright.refused() &&
                routes.runwright.text.contains(QRegularExpression(QLatin1Char('^') + QLatin1String(c.named))))
        << routes.runwright.described().toStdString();
  }
}

}  // namespace
