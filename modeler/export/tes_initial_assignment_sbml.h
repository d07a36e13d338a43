#pragma once
// The export dialog: the user picks the complexes present at the start with
// their concentrations, the compartment and the maximum complex size, has
// the network the rules imply generated and shown as SBML or ODE text, and
// can store these choices in the model database as named initial
// assignments, list them, load them back and delete them.

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include "modeler/export/export_job.h"

#include <memory>

class QStandardItem;
class QStandardItemModel;
class QTextBrowser;
class TesDbSqliteModel;
class TesModel;

namespace Ui {
class TesInitialAssignmentSbmlClass;
}

class TesInitialAssignmentSbml : public QDialog {
  Q_OBJECT

 public:
  // Works on the application's model database (Tes::dbModel), which must be open.
  explicit TesInitialAssignmentSbml(QWidget* parent = nullptr);
  ~TesInitialAssignmentSbml() override;

  // Level and version of the SBML combo box's entries (0, 1, 2).
  static QPair<unsigned int, unsigned int> sbmlLevelOf(int comboIndex);

  // Whether an export runs on its thread (its page shows the busy line).
  bool isExporting() const;
  // How many networks this dialog generated: one per choice of seeds and
  // maximum size, however many texts were written from it.
  int networkGenerationCount() const { return networkGenerations_; }
  // The count line of the SBML page for libSBML's findings.
  static QString checkSummary(const SbmlCheckReport& report);

 private slots:
  void on_tableView_clicked(const QModelIndex& index);
  void on_pushButton_exportSBML_clicked();
  void on_pushButton_exportODEs_clicked();
  void on_pushButton_saveIna_clicked();
  void on_pushButton_listOfSavedIna_clicked();
  void on_pushButton_showAllComplex_clicked();
  void on_pushButton_showSelectedOnly_clicked();
  void on_pushButton_showUnselected_clicked();
  void on_pushButton_sbmlBack_clicked();
  void on_pushButton_odesBack_clicked();
  void on_pushButton_sbmlCopyToClipboard_clicked();
  void on_pushButton_odesCopyToClipboard_clicked();
  void on_pushButton_sbmlSaveToFile_clicked();
  void on_pushButton_odesSaveToFile_clicked();
  void on_lineEdit_maxComplexSize_textEdited(const QString& text);
  void on_lineEdit_inaName_textEdited(const QString& text);
  void on_lineEdit_compartment_textEdited(const QString& text);
  void on_pushButton_listInaBack_clicked();
  void on_pushButton_listInaDelete_clicked();
  void on_pushButton_listInaLoad_clicked();
  void on_comboBox_sbmlVersion_activated(int index);
  void slot_itemChanged(QStandardItem* item);
  void slot_listInaItemChanged(QStandardItem* item);
  void on_tableView_listIna_clicked(const QModelIndex& index);
  void on_pushButton_sbmlReportDetails_toggled(bool shown);
  void exportFinished();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum ComplexColumn { ColCheck = 0, ColId, ColName, ColConcentration, ColUnit, ColNote };

  void initComplexTableHeader();
  void initSavedListHeader();
  void loadComplexes();
  void updateComplexRow(int row);
  void validateInput();
  // Why the typed name cannot be stored as the initial assignment's name;
  // empty when it can.
  QString inaNameProblem() const;
  // The concentration of the row as the check reads it: its open editor's
  // text while the user types there (Export waits while a refused text
  // stands in it), else the cell's.
  QString typedConcentration(int row) const;
  // The network of the checked complexes and the maximum size: the one
  // already made when the choice is the same, else a new one over a model
  // freshly loaded from the database (generated later, on the export's
  // thread). Null, told to the user, when the model cannot be read or
  // cannot use a checked complex as a seed: a network without it would drop
  // it unseen.
  GeneratedNetwork* networkOfChoice();
  // Why the alias cannot be used: gone, or its state code cannot be read;
  // `otherwise` when neither.
  QString aliasProblem(const QString& cpaOrvixId, const QString& otherwise) const;
  // Why the loaded model cannot take the alias as a seed; empty when it can.
  QString seedProblem(const QString& cpaOrvixId, const TesModel& model) const;
  // One line per checked complex that cannot be used.
  void tellUnusableSeeds(const QStringList& lines);
  // The loader's reason why the model cannot be read.
  void tellUnreadableModel(const QString& reason);
  QString getCompartmentName() const;
  QString getMaxComplexSizeText() const;
  QList<QStringList> getSelectedConcentrations() const;
  void exportSbml();
  // The level box back at the level of the SBML page's text, after an
  // export in another level did not start.
  void showSbmlTextLevel();
  // Starts the export on its thread, or keeps the request until the running
  // one ends.
  void startExport(const ExportRequest& request);
  void setBusy(const QString& what);
  // The count line of libSBML's findings with their listing on demand;
  // nothing while no document was written.
  void showSbmlReport(const SbmlCheckReport* report);
  void showSavedList();
  void updateSavedListButton();
  void updateSavedListActions();
  QStringList getCheckedSavedIds() const;
  bool isChecked(int row) const;
  void showRows(int which);  // 0 all, 1 checked only, 2 unchecked only
  void copyToClipboard(const QTextBrowser* browser);
  void saveToFile(const QTextBrowser* browser, const QString& caption, const QString& filter);

  std::unique_ptr<Ui::TesInitialAssignmentSbmlClass> ui;
  TesDbSqliteModel* db_;
  QStandardItemModel* complexModel_;
  QStandardItemModel* savedModel_;
  QString currentInaId;
  // Set while the dialog itself changes rows, so itemChanged is not taken
  // for a user's edit.
  bool updatingRows_ = false;
  // The worker reads the network: it goes (waiting for its thread) first.
  std::unique_ptr<GeneratedNetwork> network_;
  std::unique_ptr<ExportWorker> worker_;
  std::unique_ptr<ExportRequest> pendingRequest_;
  int networkGenerations_ = 0;
  // Level and version of the SBML page's text: of the last export that
  // started (before any, the box's first entry).
  QPair<unsigned int, unsigned int> sbmlTextLevel_ = sbmlLevelOf(0);

  // Shared by every dialog during one run, so the next opens where the last was.
  static QSize lastDialogSize;
  static QPoint lastDialogPos;
};
