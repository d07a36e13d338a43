// Models another program wrote hold complete rows and no drawing; a model
// may also hold a rule drawing that does not parse. Such a model runs as
// stored: exports and simulations read its rows. Every editor page that
// cannot draw an entity of it says so when it is opened, in one box, with
// what the user can do; the page then shows nothing of the entity, and its
// Save writes nothing and gives no reason the stored rows contradict.
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/network_listing.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/stored_model_rows.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tes::Prompter;

const QString kExample = QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf");

// Every drawing of the example taken out, as another program leaves them:
// missing, or stored as an empty text.
QStringList withoutDrawings(const QString& value) {
  QStringList statements;
  for (const char* table : {"mol", "mli", "cpx", "cxi"})
    statements << QStringLiteral("update %1 set graphicsInfo = %2").arg(QLatin1String(table), value);
  return statements;
}

// The association's own drawing cut off half-way: no XML.
const QStringList kBrokenAssociationDrawing{
    QStringLiteral("update cxi set graphicsInfo = substr(graphicsInfo, 1, 60) where orvixId = 'cpi-000001'")};

const QString kRunsAsStored = QStringLiteral(
    "The model runs as stored: exports and simulations read it from its rows and need no drawing, and the page "
    "leaves it unchanged.");
const QString kNoDrawingAdvice = kRunsAsStored + QStringLiteral(" To edit it on its page, delete it and make it anew.");
const QString kUnreadableAdvice =
    kRunsAsStored + QStringLiteral(" To edit it on its page, open a copy of the model file whose drawings can be read, "
                                   "or delete it and make it anew.");

std::string reasonOf(const TesModel& model) {
  return model.loadFailure() ? model.loadFailure()->reason.toStdString() : std::string();
}

// The species and reactions the model file gives, as Runwright's loader and
// the generator read it.
QStringList networkOf(const QString& path) {
  TesModel model;
  EXPECT_EQ(model.loadFromFile(path), 1) << reasonOf(model);
  const auto network = ReactionNetwork::create(&model, 6, {QStringLiteral("R u"), QStringLiteral("L")});
  if (!network) return {QStringLiteral("no network")};
  return tes::test::speciesTexts(*network) + tes::test::reactionTexts(*network);
}

// A page of the example opened from its summary row, and what it says.
struct Page {
  const char* what;
  const char* summaryRow;
  QString text;            // the box on opening
  QString reason;          // its first paragraph
  QString saveRefusal;     // the page's Save afterwards; none where the Save is off
};

QString cannotOpen(const QString& entity) { return QStringLiteral("The %1 cannot be opened for editing.").arg(entity); }
QString notShown(const QString& entity) {
  return QStringLiteral("The %1 is not shown on this page: nothing is saved, and it stays in the model as stored.")
      .arg(entity);
}
QString noDrawingOf(const QString& part) {
  return QStringLiteral("The reason: its %1 cannot be drawn: the model file holds no drawing of it.").arg(part);
}

class UndrawnModelPages : public tes::test::ModelFileTest {
 protected:
  QString fixture(const QStringList& statements) {
    const QString path =
        QFileInfo(dir.filePath(QStringLiteral("converted%1.dbf").arg(++fixtures))).absoluteFilePath();
    tes::test::copyChangedBySql(kExample, path, statements);
    return path;
  }
  int fixtures = 0;

  void openWindow(const QString& path) {
    Tes::clearIconCache();
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1600, 1000);
    window->show();
    window->openModelFile(path);
    QCoreApplication::processEvents();
  }

  // Opens the page from its summary row, as a double click does, and clicks
  // its Save; the boxes each gave.
  struct Seen {
    QList<Prompter::Message> opening, save;
    bool saveEnabled = false;
  };
  Seen openAndSave(const Page& page) {
    Seen seen;
    int before = prompter.messages().size();
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(page.summaryRow), Tes::dbModel));
    QCoreApplication::processEvents();  // boxes the lists defer
    seen.opening = prompter.messages().mid(before);
    before = prompter.messages().size();
    auto* save = window->getCurrentPage()->findChild<QPushButton*>(QStringLiteral("pushButton_save"));
    EXPECT_NE(save, nullptr);
    if (save && save->isVisible() && save->isEnabled()) {
      seen.saveEnabled = true;
      QTest::mouseClick(save, Qt::LeftButton);
      QCoreApplication::processEvents();
    }
    seen.save = prompter.messages().mid(before);
    return seen;
  }
};

// What the boxes tell holds: without any drawing, or with the association's
// drawing broken, the model gives the example's network.
TEST_F(UndrawnModelPages, TheModelWithoutItsDrawingsRunsAsStored) {
  const QStringList example = networkOf(kExample);
  ASSERT_GT(example.size(), 5);
  EXPECT_EQ(networkOf(fixture(withoutDrawings(QStringLiteral("NULL")))), example);
  EXPECT_EQ(networkOf(fixture(kBrokenAssociationDrawing)), example);
}

TEST_F(UndrawnModelPages, EveryPageSaysWhatItCannotDrawAndItsSaveWritesNothing) {
  const QString speciesL = QStringLiteral("complex species 'L' (TessID: cps-000001)");
  const QString speciesLR = QStringLiteral("complex species 'LR' (TessID: cps-000003)");
  const QString molecule = QStringLiteral("molecule 'R' (TessID: mol-000002)");
  const QString interaction = QStringLiteral("molecule interaction 'mli-000001' (TessID: mli-000001)");
  const QString complex = QStringLiteral("complex species 'LR' (TessID: cps-000003)");
  const QString alias = QStringLiteral("complex alias 'LR u' (TessID: cpx-000005)");
  const QString association = QStringLiteral("association 'binding' (TessID: cpi-000001)");
  const QString dissociation = QStringLiteral("dissociation 'release' (TessID: cpd-000001)");
  const QString transformation = QStringLiteral("transformation 'phosphorylation' (TessID: trn-000001)");
  const Page pages[] = {
      {"molecule", "mol;mol-000002", cannotOpen(molecule),
       QStringLiteral("The reason: the model file holds no drawing of it."), QString()},
      {"interaction", "mli;mli-000001", cannotOpen(interaction),
       noDrawingOf(QStringLiteral("molecule 'L' (TessID: mol-000001)")), notShown(interaction)},
      {"complex", "cpx;cps-000003", cannotOpen(complex),
       QStringLiteral("The reason: the model file holds no drawing of it."), QString()},
      {"alias", "cpa;cpx-000005", cannotOpen(alias), noDrawingOf(speciesLR), notShown(alias)},
      {"association", "cai;cpi-000001", cannotOpen(association), noDrawingOf(speciesL), notShown(association)},
      {"dissociation", "cad;cpd-000001", cannotOpen(dissociation), noDrawingOf(speciesLR), notShown(dissociation)},
      {"transformation", "trn;trn-000001", cannotOpen(transformation), noDrawingOf(speciesLR),
       notShown(transformation)},
  };
  for (const char* missing : {"NULL", "''"}) {
    for (const Page& page : pages) {
      SCOPED_TRACE(std::string(page.what) + ", drawings stored as " + missing);
      const QString path = fixture(withoutDrawings(QLatin1String(missing)));
      const tes::test::StoredTables before = tes::test::storedTables(path);
      openWindow(path);
      const Seen seen = openAndSave(page);
      ASSERT_EQ(seen.opening.size(), 1);
      EXPECT_EQ(seen.opening.first().icon, Prompter::Icon::Warning);
      EXPECT_EQ(seen.opening.first().text, page.text);
      EXPECT_EQ(seen.opening.first().informativeText, page.reason + "\n\n" + kNoDrawingAdvice);
      // A page whose Save is off on an empty page offers none.
      EXPECT_EQ(seen.saveEnabled, !page.saveRefusal.isEmpty());
      QStringList saveTexts;
      for (const Prompter::Message& box : seen.save) saveTexts << box.text;
      EXPECT_EQ(saveTexts, page.saveRefusal.isEmpty() ? QStringList() : QStringList{page.saveRefusal});
      EXPECT_EQ(tes::test::changedRows(before, tes::test::storedTables(path)), QStringList());
      window->closeCurrentModel(false);
      window.reset();
    }
  }
}

// The association's own drawing does not parse: its page names it and
// why, and writes nothing; the pages that draw from the species' drawings
// open as before. The emptied page is the user's again: what is put on it
// is saved, or refused for what it lacks.
TEST_F(UndrawnModelPages, AnAssociationWhoseDrawingDoesNotParseIsNamedAndKeptAsStored) {
  const QString path = fixture(kBrokenAssociationDrawing);
  const tes::test::StoredTables before = tes::test::storedTables(path);
  openWindow(path);
  const QString association = QStringLiteral("association 'binding' (TessID: cpi-000001)");
  const Seen seen = openAndSave({"association", "cai;cpi-000001", {}, {}, {}});
  ASSERT_EQ(seen.opening.size(), 1);
  EXPECT_EQ(seen.opening.first().text, cannotOpen(association));
  EXPECT_EQ(seen.opening.first().informativeText.toStdString(),
            ("The reason: its stored drawing is refused (Premature end of document. at line 4, column 28).\n\n" +
             kUnreadableAdvice)
                .toStdString());
  ASSERT_EQ(seen.save.size(), 1);
  EXPECT_EQ(seen.save.first().text, notShown(association));
  EXPECT_EQ(tes::test::changedRows(before, tes::test::storedTables(path)), QStringList());

  // A species taken from the side list (a double click) starts a new one.
  CaiEdit* page = window->getCurrentPage()->toCaiEdit();
  ASSERT_NE(page, nullptr);
  emit page->findChild<TesSideCpxTree*>()->editItem(QStringLiteral("cps-000001"));
  const int boxes = prompter.messages().size();
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("pushButton_save")), Qt::LeftButton);
  ASSERT_EQ(prompter.messages().size(), boxes + 1);
  EXPECT_EQ(prompter.messages().last().text, "Association is not defined yet. Can't save.");

  for (const char* row : {"cad;cpd-000001", "trn;trn-000001"}) {
    SCOPED_TRACE(row);
    const int shown = prompter.messages().size();
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(row), Tes::dbModel));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.messages().size(), shown);
  }
  EXPECT_EQ(tes::test::changedRows(before, tes::test::storedTables(path)), QStringList());
}

}  // namespace
