#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <memory>

class CadEdit;
class CaiEdit;
class CpaEdit;
class CpxEdit;
class MliEdit;
class MolEdit;
class ModelSummary;
class QAction;
class TesHelpDialog;
class TesModelFileController;
class TesPageFactory;
class TesWidget;
class TRN_Edit;
namespace Ui {
class TesMainWindowClass;
}

// The editor's main window: menus and toolbar, the stack of editor pages
// with its back/forward history, the window title and start geometry, the
// exit question, the about box, the test report, preferences and help.
// Pages are made by a page factory the first time their key is asked for
// and live as long as the window.
class TesMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int MaxRecentFiles = 5;
  static const QString Version;  // "2.0.1"

  explicit TesMainWindow(QWidget* parent = nullptr);
  ~TesMainWindow() override;

  // Replaces the maker of pages not made yet; pages already made stay.
  void setPageFactory(std::unique_ptr<TesPageFactory> factory);

  // --- page stack and history
  // Each answers the page made current, or null when the page that was
  // current keeps unsaved changes on the user's word (its question).
  MolEdit* showMolEdit();
  MliEdit* showMliEdit();
  CpxEdit* showCpxEdit();
  CpxEdit* showResultCpxEdit();
  CpaEdit* showCpaEdit();
  TRN_Edit* showTrnEdit();
  CaiEdit* showCaiEdit(bool addToHistory);
  CadEdit* showCadEdit();
  ModelSummary* showModelSummary();
  void showHome();
  void showListPage();
  // The page of a key made current as the page functions do, whatever its
  // class: the history and the "after" steps apply. Null for an unknown key
  // or when the user stays on the current page.
  TesWidget* showPage(int key);
  TesWidget* getCurrentPage() const { return currentPage; }
  TesWidget* getNextPage() const;
  TesWidget* page(int key) const { return pages.value(key); }
  TesWidget* homePage() const;
  const QList<TesWidget*>& getBackPages() const { return backPages; }
  const QList<TesWidget*>& getNextPages() const { return nextPages; }
  void clearNextPages();
  void clearHistory();
  void showMolRelatedMli(const QString& molOrvixId);

  // --- frame
  void updateWindowTitle();
  void refreshCurrentPage();
  void setModelActionsEnabled(bool on);
  void updateExportAction();
  bool hasUnsavedPages() const;
  // True when the open model file is readable but cannot be saved (the
  // file, or its folder, cannot be written); unless silent it then says so
  // and why.
  bool isModelReadOnly(bool silent);
  // Opens the path in the global database object without any check and
  // puts it first in the recent list.
  void openModelFile(const QString& path);
  // The first recent model file, made absolute; empty without one.
  QString lastModelPath() const;
  const QMap<int, TesWidget*>& allPages() const { return pages; }

  // --- model files (the work is done by TesModelFileController)
  void newModel();
  void openModel();
  void saveModel();
  void modelSaveAs();
  // False, the model still open, when pages could not save and the user
  // keeps their changes.
  bool closeCurrentModel(bool save);

  // --- recent model files
  void addToRecentFiles(const QString& path);
  void updateRecentFileActions();
  void dropRecentFile(const QString& path);
  QDir defaultModelDirectory() const;
  static QString strippedName(const QString& path);

  // The help page for the current page: "index.html" for the home page.
  QString helpPageName() const;
  TesHelpDialog* getHelpDialog() const { return helpDialog; }
  QVariant windowProperty(const QString& key) const { return windowProperties.value(key); }

 public slots:
  void on_actionAbout_triggered();
  void on_actionTest_Simulator_API_triggered();
  void on_actionNew_triggered();
  void on_actionNew_2_triggered();
  void on_actionOpen_triggered();
  void on_actionOpen_2_triggered();
  void on_actionSave_As_triggered();
  void on_actionHome_triggered();
  void on_actionExit_triggered();
  void on_actionPrev_triggered();
  void on_actionNext_triggered();
  void on_actionSave_triggered();
  void on_actionSave_2_triggered();
  void on_actionMOL_triggered();
  void on_actionCPX_triggered();
  void on_actionMolecule_triggered();
  void on_actionComplex_triggered();
  void on_actionClear_Menu_triggered();
  void on_actionClose_Current_Model_triggered();
  void on_actionModel_triggered();
  void on_actionModel_2_triggered();
  void on_actionHelp_Content_triggered();
  void on_actionHelp_Current_Page_triggered();
  void on_actionClear_History_triggered();
  void on_actionPreferences_triggered();
  void on_actionExportTessuraModel_triggered();
  void on_actionRefresh_All_Icons_triggered();
  void openRecentFile();
  void newPageToList();
  void nextPage();
  void prevPage(bool cleanNext);
  void prevPage();
  void updateEnablePrevNextActions();
  void showContentChangedWarningMsg();
  void slot_setHelpWindowPos(const QPoint& pos);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyStartGeometry();
  void scrollLargePages();
  void openStartPage();
  void createRecentFileActions();
  void applyRecentList(const QStringList& paths);
  void createHelpDialog();
  void showHelpPage(const QString& pageName);
  // Shows the page where the help window's builders started; a box says
  // why where one could not.
  void showBuiltHelpPage(const QString& pageName);
  // Steps shared by the page functions: ask the current page (unless the
  // caller hands work over to the page), push by the key's rule, make or
  // find the page, make it current. Null when the user stays.
  TesWidget* switchToPage(int key, bool pushWhenPresent, bool pushWhenAbsent, bool askCurrentPage);
  // Every way away from the current page passes here: with unsaved changes
  // the page asks its question and may keep the user where they are.
  bool mayLeaveCurrentPage(TesWidget* next);
  // Where Prev goes: the last entry of the back list that is not the current page.
  TesWidget* previousDistinctPage() const;
  QString aboutText() const;

  std::unique_ptr<Ui::TesMainWindowClass> ui;
  std::unique_ptr<TesPageFactory> pageFactory;
  std::unique_ptr<TesModelFileController> fileController;
  QMap<int, TesWidget*> pages;
  QList<TesWidget*> backPages;
  QList<TesWidget*> nextPages;
  TesWidget* currentPage = nullptr;
  QAction* recentFileActions[MaxRecentFiles] = {};
  TesHelpDialog* helpDialog = nullptr;
  QHash<QString, QVariant> windowProperties;
};
