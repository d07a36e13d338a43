/*
 * Runs the main window: it opens and closes models, swaps the editor pages, and keeps menus, title
 * and help window in step. Menu slots pass file work to fileController. Page changes go through
 * switchToPage or showHome, which can ask the current page about unsaved content and record it in
 * backPages before currentPage changes. Pages are made by pageFactory on first use and then kept
 * in pages by key, while backPages and nextPages hold the visits on either side of the current
 * one. Much of the state shown is read from the global Tes::dbModel, which closeEvent deletes.
 */
#include "modeler/shell/tes_main_window.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "common/thread_start.h"
#include "common/widgets/screen_fit.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/tes_mli_show_mol_related.h"
#include "modeler/browser/tes_widget.h"
#include "modeler/export/export_dialog_runner.h"
#include "modeler/model_test/tes_model_test_gui.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_help_dialog.h"
#include "modeler/shell/tes_help_pages.h"
#include "modeler/shell/tes_model_file_access.h"
#include "modeler/shell/tes_model_file_controller.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/shell/tes_preferences_dialog.h"
#include "modeler/shell/tes_recent_models.h"
#include "modeler/shell/tes_stored_icons.h"

#include "ui_tes_main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

// The program's own resources live in this static library; registering them
// here makes sure the linker keeps them.
static void registerNetwrightResources() { Q_INIT_RESOURCE(netwright); }

const QString TesMainWindow::Version = QStringLiteral("2.0.1");

namespace {

// aboutText tests the first character of these two strings and leaves out the line of an empty
// one.
constexpr const char* kBuildRevision = "1351";
constexpr const char* kRepositoryUrl = "";

bool modelIsOpen() { return Tes::dbModel && Tes::dbModel->isOpen(); }

// Empty without a database object, so callers can test the path instead of the pointer.
QString openModelPath() { return Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString(); }

}  // namespace

TesMainWindow::TesMainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(new Ui::TesMainWindowClass),
      pageFactory(new TesDefaultPageFactory),
      fileController(new TesModelFileController(*this)) {
  // Closing the window deletes it, so it has to be created with new and not used after an accepted
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  registerNetwrightResources();
  ui->setupUi(this);
  scrollLargePages();
  ui->actionRefresh_All_Icons->setVisible(false);
  // With no current page, showHome has nobody to ask about unsaved content and adds no entry to
  // the history.
  currentPage = nullptr;
  showHome();
  TesModelerSettings::nameRefusedSettings();
  applyStartGeometry();
  for (QAction* action : {ui->actionModel, ui->actionModel_2, ui->actionMOL, ui->actionCPX}) action->setEnabled(false);
  for (QAction* action : {ui->actionRedo_2, ui->actionUndo_2, ui->actionReset_Database_Tables})
    action->setVisible(false);
  // This has to come before openStartPage: run later, it would grey out the actions of a model
  // reopened at start.
  setModelActionsEnabled(false);
  // The entries must exist before the list is applied, because applyRecentList skips an entry that
  // is still null.
  createRecentFileActions();
  updateRecentFileActions();
  updateWindowTitle();
  openStartPage();
  updateExportAction();
  createHelpDialog();
  ui->actionClear_Default_Data_Folder->setVisible(false);
}

// The help window has no parent that would delete it, so this window does.
TesMainWindow::~TesMainWindow() { delete helpDialog; }

// Pages that were already made stay as they are; the new factory serves just the keys not yet in
// pages.
void TesMainWindow::setPageFactory(std::unique_ptr<TesPageFactory> factory) { pageFactory = std::move(factory); }

// ---------------------------------------------------------------- start

// The association and dissociation pages ask for more room than a small
// screen has: the page stack scrolls inside the window instead of pushing
// the window past the screen's edges.
void TesMainWindow::scrollLargePages() {
  auto* scroller = new QScrollArea(ui->centralwidget);
  scroller->setObjectName(QStringLiteral("scrollArea_pages"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  // replaceWidget returns the layout item of the replaced widget, which the caller must delete.
  // The page stack itself survives and moves into the scroll area below.
  delete ui->gridLayout->replaceWidget(ui->stackedWidget, scroller);
  scroller->setWidget(ui->stackedWidget);
}

// Start type 1 takes the last stored size, type 2 fills the screen, and other types take 1400 by
// 900. A size larger than the desktop in either direction also fills the screen: 1400 by 900 does
// so on a desktop of 1280 by 1024. On one of 1920 by 1080 the same size is placed at x = (1920 -
// 1400) / 2 = 260 and y = (1080 - 900) / 2 - 50 = 40.
void TesMainWindow::applyStartGeometry() {
  const QSize desktop = tes::desktopSize();
  QSize size(1400, 900);
  const int type = TesModelerSettings::getStartScreenSizeType();
  if (type == 1) size = TesModelerSettings::getLastScreenSize();
  if (type == 2 || size.width() > desktop.width() || size.height() > desktop.height()) {
    // Where no window manager maximises it, the window still fills the
    // screen's free area rather than spreading past its edges.
    const QRect area = tes::availableAreaFor(this);
    tes::placeInsideScreen(this, area.size(), area.topLeft());
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  // Centred, a little above the middle; on a screen no larger than the
  // window that would put the menu bar above the top edge, so the window
  // is kept inside the screen's free area.
  tes::placeInsideScreen(this, size,
                         QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2 - 50));
}

void TesMainWindow::openStartPage() {
  // Type 1 reopens the last model; with other types the home page stays.
  if (TesModelerSettings::getStartPageType() != 1) return;
  const QString path = lastModelPath();
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  // Reopened like any recent model: checked and locked, so that a second
  // editor never shares the file and closing it here never frees a lock that
  // another editor holds. A refusal is told and leaves the home page.
  fileController->openRecentModel(path);
  // The controller's call gives no result that is used here, so the database itself tells whether
  // the model was opened.
  if (!Tes::dbModel || !Tes::dbModel->isOpen()) return;
  showModelSummary();
}

QString TesMainWindow::lastModelPath() const { return TesRecentModels::lastPath(); }

// Needs an existing Tes::dbModel and does nothing without one. The title and the recent list are
// refreshed after the file is opened, because both are built from the new state.
void TesMainWindow::openModelFile(const QString& path) {
  if (path.isEmpty() || !Tes::dbModel) return;
  Tes::dbModel->openDbFile(path);
  // Aliases that no reader can use are named now, not only when someone
  // happens to open one.
  TesDrawingProblems::noteUnusableAliases(Tes::dbModel);
  addToRecentFiles(path);
  updateWindowTitle();
  setModelActionsEnabled(true);
}

// ---------------------------------------------------------------- model files

void TesMainWindow::newModel() { fileController->newModel(); }
void TesMainWindow::openModel() { fileController->openModel(); }
void TesMainWindow::saveModel() { fileController->saveModel(); }
void TesMainWindow::modelSaveAs() { fileController->saveModelAs(); }
bool TesMainWindow::closeCurrentModel(bool save) { return fileController->closeCurrentModel(save); }

void TesMainWindow::on_actionNew_triggered() { newModel(); }
void TesMainWindow::on_actionNew_2_triggered() { newModel(); }
void TesMainWindow::on_actionOpen_triggered() { openModel(); }
void TesMainWindow::on_actionOpen_2_triggered() { openModel(); }
void TesMainWindow::on_actionSave_As_triggered() { modelSaveAs(); }
void TesMainWindow::on_actionSave_triggered() { saveModel(); }
void TesMainWindow::on_actionSave_2_triggered() { saveModel(); }

// Asks first, with Yes as the default answer, and closes with saving switched on. The hint about
// saving appears when a writable, still existing model file is open and some page has changes.
void TesMainWindow::on_actionClose_Current_Model_triggered() {
  tes::Prompter::Message question;
  question.icon = tes::Prompter::Icon::Question;
  question.text = QStringLiteral("Close current Model?");
  // Yes saves the pages' changes first: the question says so where they can
  // be saved (a read-only or vanished file is told about when closing).
  if (modelIsOpen() && !openModelPath().isEmpty() && !isModelReadOnly(true) &&
      !fileController->openFileVanished() && hasUnsavedPages())
    question.informativeText = QStringLiteral("All unsaved changes will be saved before the model is closed.");
  question.buttons = tes::Prompter::Yes | tes::Prompter::No;
  question.defaultButton = tes::Prompter::Yes;
  if (tes::Prompter::current().ask(question) != tes::Prompter::Yes) return;
  closeCurrentModel(true);
  // The title is built from whatever is open now, so it comes out right whether or not the model
  // was really closed.
  updateWindowTitle();
}

void TesMainWindow::on_actionRefresh_All_Icons_triggered() {
  if (modelIsOpen()) refreshAllIcons(Tes::dbModel);
}

// One slot serves all the recent entries: sender() tells which was chosen, and its data holds the
// full path, while its text shows a numbered short name. Called other than through a signal, it
// finds no sender and does nothing.
void TesMainWindow::openRecentFile() {
  auto* action = qobject_cast<QAction*>(sender());
  if (!action) return;
  fileController->openRecentModel(action->data().toString());
}

// ---------------------------------------------------------------- recent files

void TesMainWindow::createRecentFileActions() {
  // The loop variable is a reference to the array element, so the new action is stored in
  // recentFileActions and not in a copy.
  for (QAction*& entry : recentFileActions) {
    entry = new QAction(this);
    entry->setVisible(false);
    connect(entry, &QAction::triggered, this, &TesMainWindow::openRecentFile);
    // Each entry is inserted before actionDummy and thus after the earlier ones, which keeps the
    // order of the array. The dummy serves as a place mark and is hidden below.
    ui->menuRecent_Models->insertAction(ui->actionDummy, entry);
  }
  ui->actionDummy->setVisible(false);
}

void TesMainWindow::addToRecentFiles(const QString& path) {
  TesRecentModels::add(path);
  updateRecentFileActions();
  updateWindowTitle();
}

void TesMainWindow::updateRecentFileActions() { applyRecentList(TesRecentModels::clean()); }

void TesMainWindow::dropRecentFile(const QString& path) { applyRecentList(TesRecentModels::clean(path)); }

// Fills the fixed set of entries from the front and hides the rest. With two paths, entries 0 and
// 1 show the numbers 1 and 2, and later entries become invisible; they may keep old text and data,
// but cannot be chosen from the menu.
void TesMainWindow::applyRecentList(const QStringList& paths) {
  const int shown = std::min<int>(paths.size(), MaxRecentFiles);
  for (int i = 0; i < MaxRecentFiles; ++i) {
    QAction* entry = recentFileActions[i];
    if (!entry) continue;
    if (i < shown) {
      // The name is filled in last, so a percent sign followed by a digit in a file name is not
      // taken for a place to fill. The ampersand makes the number's first digit the menu shortcut.
      entry->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(paths.at(i))));
      entry->setData(paths.at(i));
      entry->setStatusTip(paths.at(i));
    }
    entry->setVisible(i < shown);
  }
  ui->actionClear_Menu->setEnabled(shown > 0);
}

void TesMainWindow::on_actionClear_Menu_triggered() {
  TesRecentModels::clear();
  updateRecentFileActions();
}

QDir TesMainWindow::defaultModelDirectory() const { return TesRecentModels::defaultDirectory(); }

QString TesMainWindow::strippedName(const QString& path) { return TesRecentModels::strippedName(path); }

// ---------------------------------------------------------------- frame

void TesMainWindow::updateWindowTitle() {
  QString title = QStringLiteral("Tessura Modeler ") + QLatin1Char(' ') + Version;
  const QString path = openModelPath();
  // The file part is added while the model file exists on disk. For a file model.db, type 1 adds
  // its name alone and type 2 the path as stored; other types leave the plain title.
  if (Tes::dbModel && QFileInfo::exists(path)) {
    switch (TesModelerSettings::getApplicationTitleType()) {
      case 1: title += QStringLiteral(" (current model file: ") + QFileInfo(path).fileName() + QLatin1Char(')'); break;
      case 2: title += QStringLiteral(" (current model file: ") + path + QLatin1Char(')'); break;
      default: break;
    }
  }
  setWindowTitle(title);
}

void TesMainWindow::refreshCurrentPage() {
  if (currentPage) currentPage->refresh();
}

void TesMainWindow::setModelActionsEnabled(bool on) {
  for (QAction* action : {ui->actionMOL, ui->actionMolecule, ui->actionCPX, ui->actionComplex, ui->actionModel,
                          ui->actionModel_2, ui->actionSave, ui->actionSave_2, ui->actionSave_As,
                          ui->actionClose_Current_Model})
    action->setEnabled(on);
  // The export action is not in the list above, because its state follows from the open database
  // and an installation setting, not from the argument.
  updateExportAction();
}

void TesMainWindow::updateExportAction() {
  // An installation may hide the export through this plain key; the
  // program only reads it.
  ui->actionExportTessuraModel->setVisible(
      TesModelerSettings::exportShown(tes::getProperty(QStringLiteral("exportTessuraTag"))));
  ui->actionExportTessuraModel->setEnabled(modelIsOpen());
}

// Looks through all the pages made so far, not just the shown one, since a page left earlier may
// still hold changes. The home page is not in the map and is not asked.
bool TesMainWindow::hasUnsavedPages() const {
  for (TesWidget* page : pages)
    if (page->isContentChanged()) return true;
  return false;
}

// An empty problem text means that the file can be written. With silent set, the question is
// answered without a message, as the close questions need while they put their own text together.
bool TesMainWindow::isModelReadOnly(bool silent) {
  const QString problem = modelFileWriteProblem(openModelPath());
  if (problem.isEmpty()) return false;
  if (!silent) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Warning;
    message.text = QStringLiteral("The current model is readonly.");
    message.informativeText = problem + QStringLiteral(" The changes cannot be saved here.");
    message.plainText = true;
    tes::Prompter::current().ask(message);
  }
  return true;
}

void TesMainWindow::closeEvent(QCloseEvent* event) {
  // Read now, because the path comes from the database object, which is deleted further down,
  // while the lock is released by this path.
  const QString path = openModelPath();
  tes::Prompter::Message question;
  question.icon = tes::Prompter::Icon::Question;
  question.text = QStringLiteral("Are you sure you want to exit the tessura modeler application?");
  if (modelIsOpen() && !path.isEmpty() && !isModelReadOnly(true) && hasUnsavedPages())
    question.informativeText = QStringLiteral("All unsaved changes will be lost.");
  question.buttons = tes::Prompter::Yes | tes::Prompter::No;
  // No is the default here, unlike when closing a model, because leaving does not save the pages.
  question.defaultButton = tes::Prompter::No;
  if (tes::Prompter::current().ask(question) != tes::Prompter::Yes) {
    // An ignored event keeps the window open, and nothing has been released up to this point.
    event->ignore();
    return;
  }
  if (modelIsOpen() && fileController->openFileVanished()) fileController->tellVanishedFile();
  if (!path.isEmpty()) TesShare::releaseLock(path);
  delete Tes::dbModel;
  // Both global holders are cleared after the deletion, so that modelIsOpen answers false and
  // TesShare is not left with a pointer to the deleted object.
  Tes::dbModel = nullptr;
  TesShare::setModelDb(nullptr);
  event->accept();
}

void TesMainWindow::resizeEvent(QResizeEvent* event) {
  // The size is passed on at each resize, also when the window is maximised, and
  // applyStartGeometry asks for it again under start type 1.
  TesModelerSettings::setLastScreenSize(event->size());
  QMainWindow::resizeEvent(event);
}

QString TesMainWindow::aboutText() const {
  QString build;
  if (*kBuildRevision) build += QStringLiteral("(Build Revision: %1)\n").arg(QLatin1String(kBuildRevision));
  if (*kRepositoryUrl) build += QStringLiteral("(SVN Url: %1)\n").arg(QLatin1String(kRepositoryUrl));
  // The blank line follows the build details just when there are some, so without them the maker's
  // lines come straight after the version.
  if (!build.isEmpty()) build += QLatin1Char('\n');
  const QString maker = QStringLiteral(
      "Laboratory of Cell Signalling Models\n"
      "Orvanex Institute for Systems Biology\n"
      "Orvanex Institute for Computational Biochemistry\n"
      "Orvanex\n"
      "Contact: netwright@orvanex.org\n"
      "\n");
  const QString acknowledgement = QStringLiteral(
      "We gratefully acknowledge the use of the following libraries.\n"
      "* Boost\n"
      "\tCopyright the Boost authors, https://www.boost.org\n"
      "\tUsed under the Boost Software License 1.0 (3rdPartyLicenses/boost.txt)\n"
      "* Qt\n"
      "\tCopyright The Qt Company Ltd. and other contributors, https://www.qt.io\n"
      "\tUsed under the GNU LGPL 2.1 (3rdPartyLicenses/lgpl-2.1.txt)\n"
      "* libSBML\n"
      "\tCopyright the SBML Team, https://sbml.org\n"
      "\tUsed under the GNU LGPL 2.1 (3rdPartyLicenses/lgpl-2.1.txt)\n"
      "* SQLite\n"
      "\thttps://www.sqlite.org, in the public domain\n");
  return QStringLiteral("Tessura Modeler ") + Version + QStringLiteral(" \n\n") + build + maker + acknowledgement;
}

void TesMainWindow::on_actionAbout_triggered() {
  tes::Prompter::Message about;
  about.icon = tes::Prompter::Icon::None;
  about.title = QStringLiteral("Tessura Modeler");
  about.text = aboutText();
  // Plain text keeps the line breaks and tabs that lay out the text; rich text would run them
  // together.
  about.plainText = true;
  about.parent = this;
  tes::Prompter::current().ask(about);
}

void TesMainWindow::on_actionTest_Simulator_API_triggered() {
  if (!modelIsOpen()) {
    tes::Prompter::current().warning(
        QString(), QStringLiteral("No model data file is currently loaded. No test result can be displayed."));
    return;
  }
  // The model reads through the global database object and leaves it open.
  const std::unique_ptr<TesModel> model(Tes::loadModel());
  // The model is declared before the dialog and therefore destroyed after it, so the report's
  // source lives as long as the dialog is shown.
  TesModelTestGui dialog(model->getTestReport(), nullptr);
  tes::Prompter::current().runDialog(dialog);
}

void TesMainWindow::on_actionExportTessuraModel_triggered() {
  if (!modelIsOpen()) {
    tes::Prompter::current().warning(QString(), QStringLiteral("No model file is currently loaded."));
    return;
  }
  // The export reads the stored model: what the page shows unsaved is stored
  // or dropped first, so that no exported text silently lacks it.
  if (currentPage && !currentPage->settleUnsavedContent()) return;
  tes::runExportDialog();
}

void TesMainWindow::on_actionPreferences_triggered() {
  TesPreferencesDialog dialog(nullptr);
  tes::Prompter::current().runDialog(dialog);
}

void TesMainWindow::on_actionExit_triggered() { close(); }
void TesMainWindow::on_actionHome_triggered() { showHome(); }
// Passing false keeps the forward list, so that Next can return to the page left here.
void TesMainWindow::on_actionPrev_triggered() { prevPage(false); }
void TesMainWindow::on_actionNext_triggered() { nextPage(); }
void TesMainWindow::on_actionClear_History_triggered() { clearHistory(); }

// A null page means that the user chose to stay; the page still shown must then not be refreshed
// over its unsaved content.
void TesMainWindow::on_actionModel_triggered() {
  if (showPage(ModelSummaryPage)) refreshCurrentPage();
}
void TesMainWindow::on_actionModel_2_triggered() { on_actionModel_triggered(); }

void TesMainWindow::on_actionMolecule_triggered() {
  if (showPage(MolEditPage)) refreshCurrentPage();
}
void TesMainWindow::on_actionMOL_triggered() { on_actionMolecule_triggered(); }

// showPage does not refresh this editor on its own, unlike the molecule editor and the summary, so
// the refresh is done here.
void TesMainWindow::on_actionComplex_triggered() {
  if (showPage(CpxEditPage)) refreshCurrentPage();
}
void TesMainWindow::on_actionCPX_triggered() { on_actionComplex_triggered(); }

void TesMainWindow::showContentChangedWarningMsg() {
  tes::Prompter::current().warning(QString(), QStringLiteral("The changed data at current window have not been saved yet."));
}

// ---------------------------------------------------------------- pages

TesWidget* TesMainWindow::homePage() const { return ui->page_home; }

// True when there is no current page, when the target is the page already shown, or when the page
// has settled its changes. The order matters: the page is not bothered with a question when
// nothing would be left.
bool TesMainWindow::mayLeaveCurrentPage(TesWidget* next) {
  return !currentPage || currentPage == next || currentPage->settleUnsavedContent();
}

// Makes the page of this key current, creating it on first use. The two push flags say whether the
// page being left goes into the history, one for a page that exists already and one for a page
// made now. Null means that the current page refused to be left, and then nothing has changed.
TesWidget* TesMainWindow::switchToPage(int key, bool pushWhenPresent, bool pushWhenAbsent, bool askCurrentPage) {
  TesWidget* page = pages.value(key);
  if (askCurrentPage && !mayLeaveCurrentPage(page)) return nullptr;
  if (page) {
    // Recorded before currentPage is replaced, because newPageToList stores the page that is
    // current at the time of the call.
    if (pushWhenPresent) newPageToList();
    currentPage = page;
  } else {
    if (pushWhenAbsent) newPageToList();
    page = pageFactory->create(key, this);
    currentPage = page;
    // Kept by key, so later calls find this same page with its state instead of making another
    // one.
    pages.insert(key, page);
    ui->stackedWidget->addWidget(page);
  }
  ui->stackedWidget->setCurrentWidget(currentPage);
  return page;
}

TesWidget* TesMainWindow::showPage(int key) {
  // False when the requested page is already shown, which keeps a repeated click from adding that
  // page to its own history.
  const bool notCurrent = pages.value(key) != currentPage;
  TesWidget* page = nullptr;
  switch (key) {
    case MolEditPage:
    case ModelSummaryPage:
      page = switchToPage(key, notCurrent, true, true);
      if (page) page->refresh();
      break;
    case ResultCpxEditPage:
      // The association page hands its pair over and waits for the result:
      // it is not asked. The result page is asked before it is emptied.
      if (TesWidget* existing = pages.value(key); existing && !existing->settleUnsavedContent()) return nullptr;
      // Coming back to the result complex from the association editor adds
      // no entry, so the two pages can alternate without filling the history.
      page = switchToPage(key, false, true, false);
      // No null test is needed for a refusal here: switchToPage refuses just when it is told to
      // ask, and this call tells it not to.
      page->clear();
      break;
    case CaiEditPage:
    case MliEditPage:
    case CpxEditPage:
    case CpaEditPage:
    case TrnEditPage:
    case CadEditPage:
      page = switchToPage(key, notCurrent, true, true);
      break;
    default:
      // Unknown keys leave the page and the history untouched.
      return nullptr;
  }
  return page;
}

namespace {
// The shown page as its class; null when the user stayed where they were.
template <typename Page>
Page* shownAs(TesWidget* page, Page* (TesWidget::*downCast)()) {
  // Calls the given conversion method on the page, so toMolEdit turns the result of
  // showPage(MolEditPage) into a MolEdit pointer. A null page is passed on as null, and callers
  // have to test for it.
  return page ? (page->*downCast)() : nullptr;
}
}  // namespace

MolEdit* TesMainWindow::showMolEdit() { return shownAs(showPage(MolEditPage), &TesWidget::toMolEdit); }
MliEdit* TesMainWindow::showMliEdit() { return shownAs(showPage(MliEditPage), &TesWidget::toMliEdit); }
CpxEdit* TesMainWindow::showCpxEdit() { return shownAs(showPage(CpxEditPage), &TesWidget::toCpxEdit); }
CpxEdit* TesMainWindow::showResultCpxEdit() { return shownAs(showPage(ResultCpxEditPage), &TesWidget::toCpxEdit); }
CpaEdit* TesMainWindow::showCpaEdit() { return shownAs(showPage(CpaEditPage), &TesWidget::toCpaEdit); }
TRN_Edit* TesMainWindow::showTrnEdit() { return shownAs(showPage(TrnEditPage), &TesWidget::toTrnEdit); }
CadEdit* TesMainWindow::showCadEdit() { return shownAs(showPage(CadEditPage), &TesWidget::toCadEdit); }
ModelSummary* TesMainWindow::showModelSummary() {
  return shownAs(showPage(ModelSummaryPage), &TesWidget::toModelSummary);
}

// Without addToHistory neither push flag is set: the page being left is not recorded, and the
// forward list stays as it was.
CaiEdit* TesMainWindow::showCaiEdit(bool addToHistory) {
  const bool notCurrent = pages.value(CaiEditPage) != currentPage;
  return shownAs(switchToPage(CaiEditPage, notCurrent && addToHistory, addToHistory, true), &TesWidget::toCaiEdit);
}

void TesMainWindow::showHome() {
  // The home page belongs to the window's form and is not in pages, so it is handled here and not
  // by switchToPage. When it is already current, just the buttons and the shown widget are brought
  // up to date.
  if (currentPage != ui->page_home) {
    if (!mayLeaveCurrentPage(ui->page_home)) return;
    newPageToList();
    currentPage = ui->page_home;
  }
  updateEnablePrevNextActions();
  ui->stackedWidget->setCurrentWidget(ui->page_home);
}

void TesMainWindow::showListPage() {
  // Index 3 is the fourth widget, so the stack must hold at least four. currentPage and the
  // history are not touched.
  if (ui->stackedWidget->count() > 3) ui->stackedWidget->setCurrentIndex(3);
}

// A new visit ends the forward list: with back A, B, current C and next D, the lists become A, B,
// C and empty. Call it before changing currentPage.
void TesMainWindow::newPageToList() {
  if (currentPage) {
    backPages.append(currentPage);
    nextPages.clear();
  }
  updateEnablePrevNextActions();
}

// Moves one step forward: the current page goes to the end of backPages, and the first entry of
// nextPages takes its place. If the page refuses to be left, both lists stay as they are.
void TesMainWindow::nextPage() {
  if (currentPage && !nextPages.isEmpty() && mayLeaveCurrentPage(nextPages.first())) {
    backPages.append(currentPage);
    currentPage = nextPages.takeFirst();
    ui->stackedWidget->setCurrentWidget(currentPage);
    currentPage->refresh();
  }
  updateEnablePrevNextActions();
}

// Finds the page that prevPage will land on without changing the list, so that the current page
// can be asked with the real target. It has to skip the same entries as the loop in prevPage. If
// all entries equal the current page, that page is returned and no question is asked.
TesWidget* TesMainWindow::previousDistinctPage() const {
  for (int i = backPages.size() - 1; i >= 0; --i)
    if (backPages.at(i) != currentPage) return backPages.at(i);
  return currentPage;
}

void TesMainWindow::prevPage(bool cleanNext) {
  if (currentPage && !backPages.isEmpty() && mayLeaveCurrentPage(previousDistinctPage())) {
    // Put in front, so that nextPage, which takes the first entry, returns to the page just left.
    // With back A, B, B and current B, the loop below drops both B entries and shows A, leaving
    // the back list empty.
    nextPages.prepend(currentPage);
    // Entries equal to the current page would show nothing new: skip them.
    TesWidget* previous = backPages.takeLast();
    while (previous == currentPage && !backPages.isEmpty()) previous = backPages.takeLast();
    currentPage = previous;
    ui->stackedWidget->setCurrentWidget(currentPage);
    currentPage->refresh();
    // Cleared last, since the page just left was added above and must not stay reachable through
    // Next either.
    if (cleanNext) nextPages.clear();
  }
  updateEnablePrevNextActions();
}

void TesMainWindow::prevPage() { prevPage(false); }

void TesMainWindow::updateEnablePrevNextActions() {
  ui->actionPrev->setEnabled(!backPages.isEmpty());
  ui->actionNext->setEnabled(!nextPages.isEmpty());
}

TesWidget* TesMainWindow::getNextPage() const { return nextPages.isEmpty() ? nullptr : nextPages.first(); }

void TesMainWindow::clearNextPages() {
  nextPages.clear();
  updateEnablePrevNextActions();
}

// Forgets the visits but keeps the pages themselves, so their content and the page now shown are
// unaffected.
void TesMainWindow::clearHistory() {
  nextPages.clear();
  backPages.clear();
  updateEnablePrevNextActions();
}

void TesMainWindow::showMolRelatedMli(const QString& molOrvixId) {
  MliShowMolRelatedMli dialog(molOrvixId, nullptr);
  tes::Prompter::current().runDialog(dialog);
}

// ---------------------------------------------------------------- help

void TesMainWindow::createHelpDialog() {
  // Made without a parent, so the destructor has to delete it.
  helpDialog = new TesHelpDialog(nullptr);
  // The result is not used: without a collection the window still exists, and its showPage then
  // answers false.
  helpDialog->setHelpCollection(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/data/documentation/tes.qhc"));
  connect(helpDialog, &TesHelpDialog::signal_windowPos, this, &TesMainWindow::slot_setHelpWindowPos);
}

void TesMainWindow::slot_setHelpWindowPos(const QPoint& pos) {
  // Held in memory for as long as this window lives; showBuiltHelpPage reads it when it places the
  // help window again.
  windowProperties.insert(QStringLiteral("helpWindowPos"), pos);
}

// Each conversion gives null unless the page is of that kind, so the first match names the help
// page. Without a current page the contents are chosen; a page that matches none of the kinds gets
// the introduction.
QString TesMainWindow::helpPageName() const {
  namespace help = tes::help;
  if (!currentPage) return QLatin1String(help::kContents);
  if (currentPage->toModelSummary()) return QLatin1String(help::kModelSummary);
  if (currentPage->toMolEdit()) return QLatin1String(help::kMoleculeEditor);
  if (currentPage->toMliEdit()) return QLatin1String(help::kInteractionEditor);
  if (currentPage->toCpxEdit()) return QLatin1String(help::kComplexEditor);
  if (currentPage->toCpaEdit()) return QLatin1String(help::kAliasEditor);
  if (currentPage->toTrnEdit()) return QLatin1String(help::kTransformationEditor);
  if (currentPage->toCaiEdit()) return QLatin1String(help::kAssociationEditor);
  if (currentPage->toCadEdit()) return QLatin1String(help::kDissociationEditor);
  return QLatin1String(help::kIntroduction);
}

void TesMainWindow::showHelpPage(const QString& pageName) {
  // A help window whose builders could not start lacks its contents: it is
  // set up anew, and the page follows once the engine has started its
  // builders, which it does after telling its set-up (queued).
  if (helpDialog->builderThreadRefusal()) {
    // Loading the same collection again replaces the engine and clears the old refusal, so the
    // test in showBuiltHelpPage sees the outcome of the new attempt.
    helpDialog->setHelpCollection(helpDialog->helpCollection());
    // The name is captured by value, because the caller's string may be gone when the timer fires.
    // With this window as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this, pageName] { showBuiltHelpPage(pageName); });
    return;
  }
  showBuiltHelpPage(pageName);
}

void TesMainWindow::showBuiltHelpPage(const QString& pageName) {
  // Reached after the second attempt as well: if the threads were refused again, the user is told
  // the reason and no half-filled window appears.
  if (const std::error_code refused = helpDialog->builderThreadRefusal()) {
    tes::tellThreadStartFailure(tr("Help Not Shown"), tr("The help window"), refused, this);
    return;
  }
  helpDialog->showPage(QStringLiteral("qthelp://") + helpDialog->helpNamespace() + QStringLiteral("/doc/") + pageName,
                       false);
  helpDialog->show();
  const auto pos = windowProperties.constFind(QStringLiteral("helpWindowPos"));
  // A position is known once the help window has been moved while visible. Before that, the window
  // keeps its own place and is just held inside the screen.
  if (pos != windowProperties.constEnd())
    tes::placeInsideScreen(helpDialog, helpDialog->size(), pos->toPoint());
  else
    tes::keepInsideScreen(helpDialog);
}

void TesMainWindow::on_actionHelp_Content_triggered() {
  if (!helpDialog) return;
  // Brings the tree in line with the check box before the window appears.
  helpDialog->updateContentTreeVisibility();
  showHelpPage(QLatin1String(tes::help::kContents));
}

void TesMainWindow::on_actionHelp_Current_Page_triggered() {
  if (!helpDialog) return;
  showHelpPage(helpPageName());
}
