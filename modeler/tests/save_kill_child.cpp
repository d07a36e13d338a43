// The program the save-kill campaign kills: Netwright's main window and
// pages, driven through the prompter, saving again and again in one of the
// ways a user saves (the campaign's folder holds the files it starts from).
// It prints "ready" once set up and "done <n>" after the n-th save has
// returned; the campaign kills it at a random moment and checks the files.
//
//   model_save_kill_child <kind> <folder>
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/share/tes_property.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/export/tes_initial_assignment_sbml.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/tests/save_kill_kinds.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using tes::Prompter;
using tes::test::ScriptedPrompter;
namespace kill = tes::test::savekill;

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

template <typename Widget>
Widget* child(QWidget& parent, const char* name) {
  return parent.findChild<Widget*>(QString::fromLatin1(name));
}

class Saver {
 public:
  Saver(ScriptedPrompter& prompter, TesMainWindow& window, const QDir& folder)
      : prompter_(prompter), window_(window), folder_(folder) {}

  void openModel(const QString& name) {
    prompter_.answerFiles({folder_.filePath(name)});
    window_.openModel();
  }
  bool modelOpen() const { return Tes::dbModel && Tes::dbModel->isOpen(); }

  // The molecule editor: a molecule drawn once, then its full name changed
  // and the molecule saved again.
  std::function<bool(int)> moleculeSaves() {
    openModel(kill::kModelFile);
    MolEdit* page = window_.showMolEdit();
    page->createNew();
    typeInto(child<QLineEdit>(*page, "lineEdit_molShortName"), kill::kMoleculeName);
    typeInto(child<QLineEdit>(*page, "lineEdit_molFullName"), kill::fullName(0));
    prompter_.setDialogHandler([](QDialog& dialog) {
      child<QSpinBox>(dialog, "spinBox_horizontal")->setValue(50);
      child<QSpinBox>(dialog, "spinBox_vertical")->setValue(25);
      child<QAbstractButton>(dialog, "pushButton_ok")->click();
      return dialog.result();
    });
    child<QAbstractButton>(*page, "pushButton_addMcp")->click();
    const QList<SdcMcp*> components = page->getSdcMol()->getListSdcMcp();
    if (components.size() != 1) return {};
    page->getWidgetTree()->selectSdc(components.first());
    child<QAbstractButton>(*page, "pushButton_addBst")->click();
    if (!page->saveData(true)) return {};
    return [this, page](int n) {
      typeInto(child<QLineEdit>(*page, "lineEdit_molFullName"), kill::fullName(n));
      return page->saveData(true);
    };
  }

  // Close Current Model (which redraws and stores every icon) and Open.
  std::function<bool(int)> closeAndReopen() {
    openModel(kill::kModelFile);
    return [this](int) {
      prompter_.answerButtons({Prompter::Yes});
      window_.findChild<QAction*>(QStringLiteral("actionClose_Current_Model"))->trigger();
      if (modelOpen()) return false;
      openModel(kill::kModelFile);
      return modelOpen();
    };
  }

  // New: a fresh name, then the one file replaced again and again.
  std::function<bool(int)> newModels() {
    return [this](int n) {
      const QString path = folder_.filePath(kill::newModelName(n));
      if (modelOpen()) prompter_.answerButtons({Prompter::Yes});
      if (QFileInfo::exists(path)) prompter_.answerButtons({Prompter::Yes});
      prompter_.answerFiles({path});
      window_.newModel();
      return modelOpen() && Tes::dbModel->getProperty(TesDbProperty::dbFile) == path;
    };
  }

  // Save As: to a fresh name, then over one file again and again; the copy
  // is the open model afterwards and the source of the next copy.
  std::function<bool(int)> copies() {
    openModel(kill::kModelFile);
    return [this](int n) {
      const QString path = folder_.filePath(kill::copyName(n));
      if (QFileInfo::exists(path)) prompter_.answerButtons({Prompter::Yes});
      prompter_.answerFiles({path});
      window_.modelSaveAs();
      return modelOpen() && Tes::dbModel->getProperty(TesDbProperty::dbFile) == path;
    };
  }

  // Open of an older file: copied aside and upgraded in place.
  std::function<bool(int)> upgrades() {
    return [this](int n) {
      if (n > kill::kOlderFiles) return false;
      openModel(kill::olderName(n));
      return modelOpen();
    };
  }

  // The export dialog's "save to file" of the SBML text, over one file.
  std::function<bool(int)> exports() {
    openModel(kill::kModelFile);
    exportDialog_ = std::make_unique<TesInitialAssignmentSbml>(nullptr);
    auto* complexes = qobject_cast<QStandardItemModel*>(child<QTableView>(*exportDialog_, "tableView")->model());
    if (!complexes || complexes->rowCount() == 0) return {};
    complexes->item(0, 0)->setCheckState(Qt::Checked);
    complexes->item(0, 3)->setText(QStringLiteral("1e-6"));
    child<QAbstractButton>(*exportDialog_, "pushButton_exportSBML")->click();
    // The document is made on a thread of its own; its page is ready when
    // the save button can be pressed and the text is there.
    auto* save = child<QAbstractButton>(*exportDialog_, "pushButton_sbmlSaveToFile");
    auto* text = child<QTextBrowser>(*exportDialog_, "textBrowser_sbml");
    if (!QTest::qWaitFor([&] { return save->isEnabled() && !text->toPlainText().isEmpty(); }, 60000)) return {};
    return [this, save](int) {
      const QString path = folder_.filePath(kill::kExportFile);
      prompter_.answerFiles({path});
      save->click();
      return prompter_.messages().isEmpty() && QFileInfo::exists(path);
    };
  }

 private:
  ScriptedPrompter& prompter_;
  TesMainWindow& window_;
  QDir folder_;
  std::unique_ptr<QDialog> exportDialog_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale::c());
  if (argc != 3) return 2;
  const QString kind = QString::fromLocal8Bit(argv[1]);
  const QDir folder(QString::fromLocal8Bit(argv[2]));

  tes::initPropertyResource();
  tes::db::ensureSqlSchemaResource();
  QCoreApplication::setOrganizationName(QStringLiteral("tessura-save-kill"));
  QCoreApplication::setApplicationName(QStringLiteral("netwright"));
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, folder.filePath(QStringLiteral("../settings")));
  tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
  ScriptedPrompter prompter;
  Tes::init();
  TesMainWindow* window = Tes::mainWindow;
  if (!window) return 3;

  Saver saver(prompter, *window, folder);
  std::function<bool(int)> save;
  if (kind == kill::kMolecule || kind == kill::kLinked) save = saver.moleculeSaves();
  else if (kind == kill::kClose) save = saver.closeAndReopen();
  else if (kind == kill::kNew) save = saver.newModels();
  else if (kind == kill::kSaveAs) save = saver.copies();
  else if (kind == kill::kUpgrade) save = saver.upgrades();
  else if (kind == kill::kExport) save = saver.exports();
  if (!save) return 4;

  say(QStringLiteral("ready"));
  for (int n = 1;; ++n) {
    if (!save(n)) {
      for (const Prompter::Message& message : prompter.messages()) say(QStringLiteral("box ") + message.text);
      return 5;
    }
    say(QStringLiteral("done %1").arg(n));
  }
}
