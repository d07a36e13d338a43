/*
 * Runs the dialog that picks complexes with starting concentrations, a compartment and a maximum
 * complex size, and exports the resulting reaction network as SBML or ODE text, or stores the
 * choice as a named record. The table model holds the choice, and validateInput() decides from it
 * which buttons are enabled. An export goes through startExport(), which gets a cached or fresh
 * network on this thread, hands it to the worker and locks the pages until exportFinished() shows
 * the text. Saved records are written from the same table and loaded back into it. updatingRows_
 * keeps changes made by code from re-entering the item handler.
 */
#include "modeler/export/tes_initial_assignment_sbml.h"

#include "ui_tes_initial_assignment_sbml.h"

#include "common/complete_file_writer.h"
#include "common/prompter.h"
#include "common/thread_start.h"
#include "common/widgets/screen_fit.h"
#include "common/widgets/typed_numbers.h"
#include "modeldb/db/stored_name.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_model_xml.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/export/tes_sbml.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStandardItemModel>

#include <optional>

namespace {

// These type codes are passed on when new record ids are made, when a row gets its icon and when a
// complex is described in a message, so they have to agree with what those functions expect.
const int kInaType = 16;
const int kInaCompartmentType = 17;
const int kComplexAliasType = 13;
const int kDontCareState = 2;

// Strips the "(default)" marker that a field may show beside its value, then the blanks left
// around it: "10 (default)" becomes "10".
QString withoutDefault(const QString& text) {
  QString stripped = text;
  return stripped.remove(QStringLiteral("(default)")).trimmed();
}

// The maximum complex size, or 0 when the text is no positive integer.
int maxComplexSizeOf(const QString& text) {
  // Zero stands for every unusable entry, so callers need one test only: "12 (default)" gives 12,
  // while "0", "-3" and "abc" all give 0.
  const std::optional<int> size = tes::typedWholeNumber(withoutDefault(text));
  return size && *size > 0 ? *size : 0;
}

// The caller gets an item without an owner; appending it to a model hands it over.
QStandardItem* readOnlyItem(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  return item;
}

}  // namespace

// Size and position are shared by all instances and last as long as the program runs, so a newly
// opened dialog appears where the previous one was. A size of 0 by 0 means that no dialog has been
// laid out yet.
QSize TesInitialAssignmentSbml::lastDialogSize(0, 0);
QPoint TesInitialAssignmentSbml::lastDialogPos;

// The order matters: the table is filled before itemChanged is connected, so building the rows
// does not run the handler for each cell, and loadComplexes() sets up each row itself.
TesInitialAssignmentSbml::TesInitialAssignmentSbml(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TesInitialAssignmentSbmlClass>()), db_(Tes::dbModel) {
  ui->setupUi(this);

  complexModel_ = new QStandardItemModel(this);
  ui->tableView->setModel(complexModel_);
  initComplexTableHeader();
  loadComplexes();
  connect(complexModel_, &QStandardItemModel::itemChanged, this, &TesInitialAssignmentSbml::slot_itemChanged);

  ui->stackedWidget->setCurrentWidget(ui->page_initialAssignment);
  updateSavedListButton();

  savedModel_ = new QStandardItemModel(this);
  ui->tableView_listIna->setModel(savedModel_);
  initSavedListHeader();
  connect(savedModel_, &QStandardItemModel::itemChanged, this, &TesInitialAssignmentSbml::slot_listInaItemChanged);

  // The worker has no QObject parent because the unique_ptr owns it, and the destructor has to end
  // it at a chosen moment, before the network goes.
  worker_ = std::make_unique<ExportWorker>();
  connect(worker_.get(), &ExportWorker::finished, this, &TesInitialAssignmentSbml::exportFinished);
  ui->widget_busy->hide();
  ui->label_sbmlReport->hide();
  ui->pushButton_sbmlReportDetails->hide();
  ui->plainTextEdit_sbmlReport->hide();
  ui->tableView->setIconSize(Tes::getIconSize());
  ui->tableView->setItemDelegate(new TesItemIconDelegate(Tes::getIconSize(), Tes::getLineSpace(), ui->tableView));
  auto* concentrations = new tes::TypedNumberDelegate(ui->tableView);
  // The column delegate takes precedence over the view's general one, so the concentration cells
  // use the number editor while the other columns keep the icon delegate.
  ui->tableView->setItemDelegateForColumn(ColConcentration, concentrations);
  // The check follows the keys, and the cell once its editor is gone (the
  // view lets go of the editor first: it hears closeEditor before us).
  connect(concentrations, &tes::TypedNumberDelegate::editorTextChanged, this,
          &TesInitialAssignmentSbml::validateInput);
  connect(concentrations, &QAbstractItemDelegate::closeEditor, this, &TesInitialAssignmentSbml::validateInput);

  if (lastDialogSize != QSize(0, 0)) tes::placeInsideScreen(this, lastDialogSize, lastDialogPos);
}

// A running export reads the network: its thread ends first.
TesInitialAssignmentSbml::~TesInitialAssignmentSbml() {
  worker_.reset();
  network_.reset();
}

// Maps the position in the version box to an SBML level and version: index 1 is Level 2 Version 4,
// index 2 is Level 2 Version 1. Any other index, including -1 for no selection, gives Level 3
// Version 1. The order of the entries in the box must match this switch.
QPair<unsigned int, unsigned int> TesInitialAssignmentSbml::sbmlLevelOf(int comboIndex) {
  switch (comboIndex) {
    case 1: return {2, 4};
    case 2: return {2, 1};
    default: return {3, 1};
  }
}

void TesInitialAssignmentSbml::initComplexTableHeader() {
  complexModel_->setHorizontalHeaderLabels({QString(), QStringLiteral("Complex ID"), QStringLiteral("Complex Name"),
                                            QStringLiteral("Concentration"), QStringLiteral("Unit"),
                                            QStringLiteral("Note")});
  ui->tableView->resizeColumnsToContents();
}

void TesInitialAssignmentSbml::initSavedListHeader() {
  savedModel_->setHorizontalHeaderLabels({QString(), QStringLiteral("Initial Assignment ID"),
                                          QStringLiteral("Initial Assignment Name"),
                                          QStringLiteral("Num of Complexes")});
}

// Appends one row per complex alias, unchecked and therefore greyed out. Without a database the
// table stays empty, and validateInput() then keeps the export and save buttons disabled because
// nothing is selected.
void TesInitialAssignmentSbml::loadComplexes() {
  ui->tableView->setIconSize(Tes::getIconSize());
  const QStringList ids = db_ ? db_->cpaGetListOrvixId_except(kDontCareState, -1) : QStringList();
  for (const QString& id : ids) {
    const QHash<int, QString> record = db_->cpaHashInfo(id);
    auto* check = new QStandardItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);
    check->setSelectable(false);
    check->setEditable(false);
    const int row = complexModel_->rowCount();
    complexModel_->appendRow({check, readOnlyItem(id), readOnlyItem(record.value(TesDbField::alias)),
                              new QStandardItem(), readOnlyItem(QStringLiteral("mol/l")), new QStandardItem()});
    // The icon is set after appendRow() because the call is given the row's number in the view.
    Tes::setItemIcon(check, id, kComplexAliasType, ui->tableView, row);
    updateComplexRow(row);
  }
  // updateComplexRow() validates as well, but it does not run for an empty table, so the buttons
  // and the warning line need this call.
  validateInput();
  for (int column = ColCheck; column <= ColUnit; ++column) ui->tableView->resizeColumnToContents(column);
}

// A row without a check item counts as unchecked, so callers need no null test of their own.
bool TesInitialAssignmentSbml::isChecked(int row) const {
  const QStandardItem* item = complexModel_->item(row, ColCheck);
  return item && item->checkState() == Qt::Checked;
}

// Brings a row's flags in line with its check box: the id, name and unit cells are only greyed or
// ungreyed, while concentration and note can be edited in a checked row alone. Call it after each
// change of the box, also when the change was made under the guard.
void TesInitialAssignmentSbml::updateComplexRow(int row) {
  const bool checked = isChecked(row);
  // Changing the flags raises itemChanged, which must not come back here;
  // the view still hears of every change.
  const QScopedValueRollback<bool> guard(updatingRows_, true);
  for (int column : {ColId, ColName, ColUnit}) {
    QStandardItem* item = complexModel_->item(row, column);
    item->setSelectable(false);
    item->setEditable(false);
    item->setEnabled(checked);
  }
  for (int column : {ColConcentration, ColNote}) {
    QStandardItem* item = complexModel_->item(row, column);
    item->setSelectable(checked);
    item->setEditable(checked);
    item->setEnabled(checked);
  }
  ui->tableView->setRowHeight(row, Tes::getIconSize().height() + Tes::getLineSpace());
  validateInput();
}

// Checks the whole input again and sets the warning line and the three action buttons from it. The
// first fault found is the one shown, in the order rows, empty selection, maximum size,
// compartment, record name. It is cheap enough in effect to call from any handler because it
// changes no table cell and so raises no itemChanged.
void TesInitialAssignmentSbml::validateInput() {
  bool ok = true;
  QString message;
  int checkedRows = 0;
  // Hidden rows count like the others: a filter never hides a fault.
  for (int row = 0; ok && row < complexModel_->rowCount(); ++row) {
    // Unchecked rows may hold any text, since neither the exports nor a save read them.
    if (!isChecked(row)) continue;
    ++checkedRows;
    const std::optional<double> concentration = tes::typedNumber(typedConcentration(row).trimmed());
    if (!concentration) {
      ok = false;
      // Rows are counted from 1 in the message, as the user sees them: a fault at index 4 is
      // reported as row 5.
      message = QStringLiteral("The concentration in row %1 is not in number format").arg(row + 1);
    } else if (*concentration < 0) {
      ok = false;
      message =
          QStringLiteral("The concentration in row %1 is negative: a concentration is zero or more").arg(row + 1);
    }
  }
  if (ok && checkedRows == 0) {
    ok = false;
    message = QStringLiteral("No complex selected");
  }
  if (ok && maxComplexSizeOf(ui->lineEdit_maxComplexSize->text()) == 0) {
    ok = false;
    message = QStringLiteral("The max complex size is not valid.");
  }
  // The name becomes the compartment's SBML id and a name in every rate law.
  if (ok && !TesSBML::isValidCompartmentId(getCompartmentName())) {
    ok = false;
    message = QStringLiteral("The compartment name is not a valid SBML identifier.");
  }
  // The name a save stores (without surrounding blanks) is a name of the
  // model file; the exports do not write it.
  const QString nameProblem = inaNameProblem();
  // A bad record name leaves ok true, so both exports stay available and only saving is blocked.
  if (ok && !nameProblem.isEmpty()) message = QStringLiteral("The initial assignment name %1.").arg(nameProblem);
  ui->lineEdit_warning->setEnabled(!message.isEmpty());
  ui->lineEdit_warning->setText(message);
  ui->pushButton_exportODEs->setEnabled(ok);
  ui->pushButton_exportSBML->setEnabled(ok);
  ui->pushButton_saveIna->setEnabled(ok && nameProblem.isEmpty());
}

// While a cell is being edited, its item still holds the old text and the new text is in the
// editor. Reading the editor first lets validateInput() judge each keystroke; with no editor open
// on the cell, the item's text is used.
QString TesInitialAssignmentSbml::typedConcentration(int row) const {
  const QModelIndex cell = complexModel_->index(row, ColConcentration);
  if (const auto* editor = qobject_cast<const QLineEdit*>(ui->tableView->indexWidget(cell))) return editor->text();
  return complexModel_->item(row, ColConcentration)->text();
}

// Returns the network for the checked rows and the size limit, reusing the last one if both are
// unchanged. Concentrations are not part of the choice: changing one from 1 to 2 keeps the
// network, while checking another complex or going from size 10 to 12 loads a new model. Null
// means that the user has already been told why there is none, so callers need only stop.
GeneratedNetwork* TesInitialAssignmentSbml::networkOfChoice() {
  NetworkChoice choice;
  QStringList seedIds;
  for (int row = 0; row < complexModel_->rowCount(); ++row) {
    if (!isChecked(row)) continue;
    // Names and ids are collected in step, in table order: the names identify the choice and seed
    // the network, the ids are used to look the complexes up in the loaded model. The comparison
    // of choices is sensitive to order, which stays stable because both come from the same rows.
    choice.seeds << complexModel_->item(row, ColName)->text();
    seedIds << complexModel_->item(row, ColId)->text();
  }
  choice.maxComplexSize = maxComplexSizeOf(ui->lineEdit_maxComplexSize->text());
  if (!network_ || network_->choice() != choice) {
    // The old network goes before the new model is loaded, so the two are not held in memory
    // together, and a load that fails leaves network_ null. The next export then tries to load
    // again.
    network_.reset();
    // The database connection belongs to this thread: the model is read
    // here, the network is generated on the export's thread.
    auto model = std::make_unique<TesModel>();
    // A model the loader refuses (a stored rate or position it cannot read)
    // has no complexes to start from: the export names the loader's reason.
    if (!model->loadFromDb(db_)) {
      tellUnreadableModel(model->loadFailure() ? model->loadFailure()->reason : QString());
      return nullptr;
    }
    // The list was read when the dialog opened; the file may have changed
    // since (another program saved into it).
    QStringList unusable;
    // All checked complexes are tested before anything is reported, so the user gets the full list
    // in one message and not one refusal per attempt.
    for (const QString& id : seedIds) {
      const QString problem = seedProblem(id, *model);
      if (!problem.isEmpty())
        unusable << QStringLiteral("The %1: %2.")
                        .arg(TesDrawingProblems::describe(kComplexAliasType, id, db_), problem);
    }
    if (!unusable.isEmpty()) {
      tellUnusableSeeds(unusable);
      return nullptr;
    }
    network_ = std::make_unique<GeneratedNetwork>(choice, std::move(model));
  }
  return network_.get();
}

// Finds the most specific reason why an alias cannot be used: first that its record is gone, then
// that its state code cannot be read, and only then the caller's own wording. The record must be
// tested first, because a missing one has no state code to judge.
QString TesInitialAssignmentSbml::aliasProblem(const QString& cpaOrvixId, const QString& otherwise) const {
  const QHash<int, QString> record = db_->cpaHashInfo(cpaOrvixId);
  if (record.value(TesDbField::orvixId).isEmpty()) return QStringLiteral("the model file no longer holds it");
  const QString codeProblem = TesModelXml::stateCodeProblem(record.value(TesDbField::mcpStateCode));
  return codeProblem.isEmpty() ? otherwise : codeProblem;
}

// An empty string means that the complex is present in the loaded model and can serve as a seed;
// any other result is the second half of a sentence that the caller completes.
QString TesInitialAssignmentSbml::seedProblem(const QString& cpaOrvixId, const TesModel& model) const {
  if (model.cpaHash.contains(cpaOrvixId)) return QString();
  // The model leaves out an alias that is gone, whose complex is gone, or
  // whose state code cannot be read.
  return aliasProblem(cpaOrvixId, QStringLiteral("the model file holds no complex species for it"));
}

void TesInitialAssignmentSbml::tellUnreadableModel(const QString& reason) {
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.plainText = true;
  message.parent = this;
  message.text = QStringLiteral("Nothing was exported: the model file cannot be read.");
  // The reason comes without a full stop, so one is added; an empty reason must not turn into a
  // lone dot.
  message.informativeText = reason.isEmpty() ? QString() : reason + QLatin1Char('.');
  tes::Prompter::current().ask(message);
}

void TesInitialAssignmentSbml::tellUnusableSeeds(const QStringList& lines) {
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.plainText = true;
  message.parent = this;
  if (lines.size() == 1) {
    message.text = QStringLiteral("Nothing was exported: a checked complex cannot be used.");
    message.informativeText = lines.first() + QStringLiteral("\n\nUncheck it to export the others.");
  } else {
    message.text = QStringLiteral("Nothing was exported: %1 checked complexes cannot be used.").arg(lines.size());
    message.informativeText = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nUncheck them to export the others.");
  }
  tes::Prompter::current().ask(message);
}

// Blanks around the name are trimmed before the inner ones become underscores, so "my cell
// (default)" gives "my_cell" without a trailing underscore. Validation, SBML export and saving all
// use this form, so the name that was checked is the name that is written.
QString TesInitialAssignmentSbml::getCompartmentName() const {
  return withoutDefault(ui->lineEdit_compartment->text()).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString TesInitialAssignmentSbml::getMaxComplexSizeText() const {
  return withoutDefault(ui->lineEdit_maxComplexSize->text());
}

// Gives one pair of name and concentration text per checked row. The name is the same text that
// networkOfChoice() uses as a seed, which lets the two be matched.
QList<QStringList> TesInitialAssignmentSbml::getSelectedConcentrations() const {
  QList<QStringList> pairs;
  for (int row = 0; row < complexModel_->rowCount(); ++row) {
    if (!isChecked(row)) continue;
    pairs << QStringList{complexModel_->item(row, ColName)->text(), complexModel_->item(row, ColConcentration)->text()};
  }
  return pairs;
}

void TesInitialAssignmentSbml::on_pushButton_exportODEs_clicked() {
  ExportRequest request;
  request.kind = ExportRequest::Kind::Odes;
  startExport(request);
}

void TesInitialAssignmentSbml::on_pushButton_exportSBML_clicked() { exportSbml(); }

// The activated signal comes from a choice by the user, not from setCurrentIndex(), so
// showSbmlTextLevel() can move the box without starting another export.
void TesInitialAssignmentSbml::on_comboBox_sbmlVersion_activated(int) { exportSbml(); }

void TesInitialAssignmentSbml::exportSbml() {
  ExportRequest request;
  request.kind = ExportRequest::Kind::Sbml;
  const auto level = sbmlLevelOf(ui->comboBox_sbmlVersion->currentIndex());
  request.level = level.first;
  request.version = level.second;
  request.compartment = getCompartmentName();
  request.concentrations = getSelectedConcentrations();
  startExport(request);
}

// Puts the version box back to the level of the text on display, for use when a newly chosen level
// could not be exported.
void TesInitialAssignmentSbml::showSbmlTextLevel() {
  for (int index = 0; index < ui->comboBox_sbmlVersion->count(); ++index) {
    if (sbmlLevelOf(index) == sbmlTextLevel_) ui->comboBox_sbmlVersion->setCurrentIndex(index);
  }
}

bool TesInitialAssignmentSbml::isExporting() const { return worker_->isRunning(); }

// Starts an export, or parks it if one is running. The pages are changed only after the thread has
// started, so a refusal leaves the previous text in view. The request carries no seeds: they are
// read from the table when the export really starts.
void TesInitialAssignmentSbml::startExport(const ExportRequest& request) {
  if (worker_->isRunning()) {
    // One request at most is kept waiting, and a later one replaces it, so only the latest wish is
    // carried out by exportFinished().
    pendingRequest_ = std::make_unique<ExportRequest>(request);
    return;
  }
  const bool sbml = request.kind == ExportRequest::Kind::Sbml;
  GeneratedNetwork* chosen = networkOfChoice();
  if (!chosen) {
    if (sbml) showSbmlTextLevel();
    return;
  }
  GeneratedNetwork& network = *chosen;
  // Read before the thread starts: from then on the network is the thread's.
  const bool generated = network.isGenerated();
  if (const std::error_code failure = worker_->start(network, request)) {
    // The pages stay as they were, the last export's text with them, and
    // the level box with the level that text is in.
    pendingRequest_.reset();
    if (sbml) showSbmlTextLevel();
    tes::tellThreadStartFailure(QStringLiteral("Export Not Started"), QStringLiteral("The export"), failure, this);
    return;
  }
  // Recorded only now that the export is under way, because showSbmlTextLevel() relies on this
  // value matching the text the page holds or is about to receive.
  if (sbml) sbmlTextLevel_ = {request.level, request.version};
  if (!generated) {
    setBusy(QStringLiteral("Generating the reaction network ..."));
  } else {
    setBusy(sbml ? QStringLiteral("Writing and checking the SBML document ...")
                 : QStringLiteral("Writing the ODEs ..."));
  }
  QTextBrowser* browser = sbml ? ui->textBrowser_sbml : ui->textBrowser_odes;
  browser->clear();
  // The old findings are cleared along with the old text, so they cannot be taken for those of the
  // document being written.
  if (sbml) showSbmlReport(nullptr);
  ui->stackedWidget->setCurrentWidget(sbml ? ui->page_boardSbml : ui->page_boardOdes);
}

// While an export runs the pages take no input (a new export would need the
// network the thread is working on); the window still repaints and moves.
void TesInitialAssignmentSbml::setBusy(const QString& what) {
  // An empty text means idle, so one call with a message locks the pages and setBusy(QString())
  // unlocks them.
  const bool busy = !what.isEmpty();
  ui->label_busy->setText(what);
  ui->widget_busy->setVisible(busy);
  ui->stackedWidget->setEnabled(!busy);
}

// Runs on the GUI thread when the worker reports its result, shows it on the page of its kind and
// then starts a parked request, if there is one.
void TesInitialAssignmentSbml::exportFinished() {
  const ExportResult& result = worker_->result();
  if (result.generated) ++networkGenerations_;
  if (result.kind == ExportRequest::Kind::Odes) {
    ui->textBrowser_odes->setPlainText(result.text);
  } else {
    // The document alone is shown and saved; the findings are told beside it.
    ui->textBrowser_sbml->setPlainText(result.text);
    showSbmlReport(&result.report);
  }
  setBusy(QString());
  if (pendingRequest_) {
    // The request is copied and the slot emptied first, because startExport() may itself store to
    // or reset pendingRequest_, which would destroy an object still being read through a
    // reference.
    const ExportRequest next = *pendingRequest_;
    pendingRequest_.reset();
    startExport(next);
  }
}

// Builds a line such as "SBML check: 1 error, 0 warnings."; the plural "s" is left off for exactly
// one.
QString TesInitialAssignmentSbml::checkSummary(const SbmlCheckReport& report) {
  const auto count = [](unsigned int n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? QString() : QStringLiteral("s"));
  };
  return QStringLiteral("SBML check: %1, %2.").arg(count(report.errors, "error"), count(report.warnings, "warning"));
}

// A null report hides the whole report area. With a report, the summary is shown, in red if there
// are errors, and the details button appears only if there are details to open.
void TesInitialAssignmentSbml::showSbmlReport(const SbmlCheckReport* report) {
  const QString details = report ? report->details.trimmed() : QString();
  ui->label_sbmlReport->setText(report ? checkSummary(*report) : QString());
  ui->label_sbmlReport->setStyleSheet(report && report->errors > 0 ? QStringLiteral("color: rgb(255, 0, 0);")
                                                                   : QString());
  ui->label_sbmlReport->setVisible(report != nullptr);
  ui->plainTextEdit_sbmlReport->setPlainText(details);
  // Each new report starts folded. If the details were open, unchecking the button emits toggled,
  // and that handler hides the text and resets the caption.
  ui->pushButton_sbmlReportDetails->setChecked(false);
  ui->pushButton_sbmlReportDetails->setVisible(!details.isEmpty());
}

void TesInitialAssignmentSbml::on_pushButton_sbmlReportDetails_toggled(bool shown) {
  ui->plainTextEdit_sbmlReport->setVisible(shown);
  ui->pushButton_sbmlReportDetails->setText(shown ? QStringLiteral("Hide Details") : QStringLiteral("Show Details"));
}

void TesInitialAssignmentSbml::copyToClipboard(const QTextBrowser* browser) {
  const QString text = browser->toPlainText();
  // An empty page leaves the clipboard's present content alone.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TesInitialAssignmentSbml::saveToFile(const QTextBrowser* browser, const QString& caption, const QString& filter) {
  tes::Prompter::FileRequest request;
  request.caption = caption;
  request.filter = filter;
  request.parent = this;
  const QString fileName = tes::Prompter::current().saveFileName(request);
  if (fileName.isEmpty()) return;
  // The old file is replaced only once the new text is written in full, and
  // a program killed on the way leaves no file behind.
  tes::CompleteFileWriter file(fileName);
  // The steps are chained so that the first failure skips the rest: commit() is reached only after
  // the full UTF-8 text was written.
  const bool written = file.open() && file.write(browser->toPlainText().toUtf8()) && file.commit();
  if (!written) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Warning;
    message.text = QStringLiteral("The file \"%1\" could not be written: %2").arg(fileName, file.errorString());
    message.parent = this;
    tes::Prompter::current().ask(message);
  }
}

void TesInitialAssignmentSbml::on_pushButton_sbmlCopyToClipboard_clicked() { copyToClipboard(ui->textBrowser_sbml); }
void TesInitialAssignmentSbml::on_pushButton_odesCopyToClipboard_clicked() { copyToClipboard(ui->textBrowser_odes); }

void TesInitialAssignmentSbml::on_pushButton_sbmlSaveToFile_clicked() {
  saveToFile(ui->textBrowser_sbml, tr("Save SBML File"), tr("SBML (*.sbml *.xml)"));
}

void TesInitialAssignmentSbml::on_pushButton_odesSaveToFile_clicked() {
  saveToFile(ui->textBrowser_odes, tr("Save ODEs File"), tr("ODEs (*.ode *.txt)"));
}

void TesInitialAssignmentSbml::on_pushButton_sbmlBack_clicked() {
  ui->stackedWidget->setCurrentWidget(ui->page_initialAssignment);
}

void TesInitialAssignmentSbml::on_pushButton_odesBack_clicked() {
  ui->stackedWidget->setCurrentWidget(ui->page_initialAssignment);
}

// Filters the table by check state: 1 keeps the checked rows, 2 the unchecked ones, any other
// value shows all. It is applied once per call, so a row checked afterwards stays in view until a
// filter button is pressed again.
void TesInitialAssignmentSbml::showRows(int which) {
  for (int row = 0; row < complexModel_->rowCount(); ++row) {
    const bool checked = isChecked(row);
    const bool hidden = (which == 1 && !checked) || (which == 2 && checked);
    ui->tableView->setRowHidden(row, hidden);
  }
}

void TesInitialAssignmentSbml::on_pushButton_showAllComplex_clicked() { showRows(0); }
void TesInitialAssignmentSbml::on_pushButton_showSelectedOnly_clicked() { showRows(1); }
void TesInitialAssignmentSbml::on_pushButton_showUnselected_clicked() { showRows(2); }

// Lets a single click open the editor in the two columns that take input. In an unchecked row the
// cell is not editable, and the click does nothing.
void TesInitialAssignmentSbml::on_tableView_clicked(const QModelIndex& index) {
  if (index.column() != ColConcentration && index.column() != ColNote) return;
  const QStandardItem* item = complexModel_->itemFromIndex(index);
  if (item && item->isEditable()) ui->tableView->edit(index);
}

void TesInitialAssignmentSbml::on_lineEdit_maxComplexSize_textEdited(const QString&) { validateInput(); }
void TesInitialAssignmentSbml::on_lineEdit_compartment_textEdited(const QString&) { validateInput(); }
void TesInitialAssignmentSbml::on_lineEdit_inaName_textEdited(const QString&) { validateInput(); }

// The name is trimmed before the check because a save stores it trimmed; an empty result means
// that the name is acceptable.
QString TesInitialAssignmentSbml::inaNameProblem() const {
  return tes::db::nameTextProblem(ui->lineEdit_inaName->text().trimmed());
}

// Reacts to edits made by the user. A toggled box changes the row's flags, a new concentration
// needs validation only, and a note affects neither.
void TesInitialAssignmentSbml::slot_itemChanged(QStandardItem* item) {
  if (updatingRows_) return;
  if (item->column() == ColCheck) updateComplexRow(item->row());
  if (item->column() == ColConcentration) validateInput();
}

// Stores the checked rows as a record, either over the one that was loaded or as a new one.
// currentInaId links the dialog to its stored record: it is empty for a new input, and it decides
// whether the question about overwriting is asked.
void TesInitialAssignmentSbml::on_pushButton_saveIna_clicked() {
  if (!inaNameProblem().isEmpty()) return;  // said on the warning line
  QString id = currentInaId;
  QString replaced;  // the stored record the save takes the place of
  if (!id.isEmpty()) {
    tes::Prompter::Message question;
    question.icon = tes::Prompter::Icon::Question;
    question.text = QStringLiteral("Do you want overwrite the current initial assignment?");
    question.informativeText = QStringLiteral(
        "The initial assignment under editing was loaded from a previous saved record.\n"
        "Select \"Yes\" to update the saved record. Otherwise, a new record will be created.");
    question.buttons = tes::Prompter::Yes | tes::Prompter::No;
    question.defaultButton = tes::Prompter::Yes;
    question.parent = this;
    if (tes::Prompter::current().ask(question) == tes::Prompter::Yes) {
      // Here the record keeps its id, and replaced tells the database which stored record has to
      // give way.
      replaced = id;
    } else {
      id.clear();
      // Answering no cuts the link to the loaded record, so if the write fails, the next attempt
      // creates a new record without asking again.
      currentInaId.clear();
    }
  }
  if (id.isEmpty()) id = TesShare::getNewSdcOrvixId(*db_, kInaType);
  if (id.isEmpty()) return;

  QString name = ui->lineEdit_inaName->text().trimmed();
  // An empty name, or one beginning with "ina0", is replaced by the record's id. A copy saved
  // under a new id therefore does not keep such a name from the record it was loaded from.
  if (name.isEmpty() || name.startsWith(QStringLiteral("ina0"))) name = id;

  QList<TesDbSqliteModel::InaCompartment> compartments{
      {TesShare::getNewSdcOrvixId(*db_, kInaCompartmentType), getCompartmentName(), QString()}};
  QList<TesDbSqliteModel::InaConcentration> concentrations;
  for (int row = 0; row < complexModel_->rowCount(); ++row) {
    if (!isChecked(row)) continue;
    concentrations.append({complexModel_->item(row, ColId)->text(), complexModel_->item(row, ColConcentration)->text(),
                           QStringLiteral("3D"), complexModel_->item(row, ColNote)->text().trimmed()});
  }
  // The record's complexes this list does not hold (named when it was
  // loaded) cannot be shown, so their rows stay as stored.
  QStringList unshown;
  // If the stored record names A, B and C and the table lists only A and B, unshown holds C. A
  // listed complex that is merely unchecked is not in it, so its removal by the user takes effect.
  // A new record has nothing to preserve.
  if (!replaced.isEmpty())
    for (const QString& cpaId : db_->inaGetCpaOrvixIds(replaced))
      if (complexModel_->findItems(cpaId, Qt::MatchExactly, ColId).isEmpty()) unshown << cpaId;
  // All or nothing: a failed write keeps the stored record as it was.
  if (db_->inaReplace(replaced, id, name, getMaxComplexSizeText(), QString(), compartments, concentrations,
                      unshown)) {
    // The dialog takes over the name and id only after a successful write, so currentInaId does
    // not come to name a record that was not stored.
    ui->lineEdit_inaName->setText(name);
    currentInaId = id;
  }
  updateSavedListButton();
}

void TesInitialAssignmentSbml::on_pushButton_listOfSavedIna_clicked() { showSavedList(); }

void TesInitialAssignmentSbml::showSavedList() {
  {
    // clear() removes the header labels along with the rows, so they have to be set again before
    // the list is filled.
    savedModel_->clear();
    initSavedListHeader();
    for (const QString& id : db_->inaGetOrvixIds()) {
      const QHash<int, QString> record = db_->inaGetName(id);
      auto* check = new QStandardItem();
      check->setCheckable(true);
      check->setCheckState(Qt::Unchecked);
      check->setSelectable(false);
      check->setEditable(false);
      savedModel_->appendRow({check, readOnlyItem(id), readOnlyItem(record.value(TesDbField::name)),
                              readOnlyItem(QString::number(db_->inaGetCpaOrvixIds(id).size()))});
    }
  }
  ui->tableView_listIna->resizeColumnsToContents();
  updateSavedListActions();
  ui->stackedWidget->setCurrentWidget(ui->page_savedIna);
}

void TesInitialAssignmentSbml::on_tableView_listIna_clicked(const QModelIndex& index) {
  QStandardItem* check = savedModel_->item(index.row(), 0);
  if (!check || index.column() == 0) return;  // the box itself toggles on its own
  // A click anywhere else in the row toggles the box. The change raises itemChanged, which brings
  // the buttons up to date through slot_listInaItemChanged().
  check->setCheckState(check->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TesInitialAssignmentSbml::slot_listInaItemChanged(QStandardItem* item) {
  if (item->column() == 0) updateSavedListActions();
}

// Several records can be deleted together, but only one can be loaded, since the table holds one
// assignment at a time.
void TesInitialAssignmentSbml::updateSavedListActions() {
  const int checked = getCheckedSavedIds().size();
  ui->pushButton_listInaDelete->setEnabled(checked > 0);
  ui->pushButton_listInaLoad->setEnabled(checked == 1);
}

// Asks the database each time, so it has to be called after saving, deleting or loading to keep
// the button in step with the stored records.
void TesInitialAssignmentSbml::updateSavedListButton() {
  ui->pushButton_listOfSavedIna->setEnabled(db_ && !db_->inaGetOrvixIds().isEmpty());
}

QStringList TesInitialAssignmentSbml::getCheckedSavedIds() const {
  QStringList ids;
  for (int row = 0; row < savedModel_->rowCount(); ++row) {
    if (savedModel_->item(row, 0)->checkState() == Qt::Checked) ids << savedModel_->item(row, 1)->text();
  }
  return ids;
}

void TesInitialAssignmentSbml::on_pushButton_listInaDelete_clicked() {
  const QStringList ids = getCheckedSavedIds();
  if (ids.isEmpty()) return;
  tes::Prompter::Message question;
  question.icon = tes::Prompter::Icon::Question;
  question.text = QStringLiteral("Do you want to delete the %1 initial assignment%2?")
                      .arg(ids.size())
                      .arg(ids.size() > 1 ? QStringLiteral("s") : QString());
  question.buttons = tes::Prompter::Yes | tes::Prompter::No;
  question.defaultButton = tes::Prompter::Yes;
  question.parent = this;
  if (tes::Prompter::current().ask(question) != tes::Prompter::Yes) return;
  for (const QString& id : ids) {
    db_->inaDelete(id);
    // A deleted record can no longer be overwritten.
    if (id == currentInaId) currentInaId.clear();
  }
  // Reading the list again drops the deleted rows and clears all check marks, which also disables
  // the delete and load buttons.
  showSavedList();
}

// Replaces the dialog's whole input by the one checked record. Cells are filled under the guard,
// the row flags are brought in line afterwards, and complexes missing from the table are reported
// last, when the page behind the message already shows the result.
void TesInitialAssignmentSbml::on_pushButton_listInaLoad_clicked() {
  const QStringList ids = getCheckedSavedIds();
  if (ids.size() != 1) return;
  const QString id = ids.first();
  const QHash<int, QString> record = db_->inaGetName(id);
  ui->lineEdit_inaName->setText(record.value(TesDbField::name));
  const QStringList compartments = db_->inaGetCptOrvixIds(id);
  // The dialog has a single compartment field, so a record with no compartment or with several
  // leaves it empty.
  ui->lineEdit_compartment->setText(
      compartments.size() == 1 ? db_->inaCptHashInfo(id, compartments.first()).value(TesDbField::name) : QString());
  ui->lineEdit_maxComplexSize->setText(record.value(TesDbField::maxComplexSize));
  QStringList unlisted;
  {
    const QScopedValueRollback<bool> guard(updatingRows_, true);
    // Every row is cleared first; otherwise complexes checked before the load would remain and mix
    // with those of the record.
    for (int row = 0; row < complexModel_->rowCount(); ++row) {
      complexModel_->item(row, ColCheck)->setCheckState(Qt::Unchecked);
      complexModel_->item(row, ColConcentration)->setText(QString());
      complexModel_->item(row, ColNote)->setText(QString());
    }
    for (const QString& cpaId : db_->inaGetCpaOrvixIds(id)) {
      const QHash<int, QString> stored = db_->inaCpaHashInfo(id, cpaId);
      bool listed = false;
      for (int row = 0; row < complexModel_->rowCount(); ++row) {
        if (complexModel_->item(row, ColId)->text() != cpaId) continue;
        listed = true;
        complexModel_->item(row, ColCheck)->setCheckState(Qt::Checked);
        complexModel_->item(row, ColConcentration)->setText(stored.value(TesDbField::concentration));
        complexModel_->item(row, ColNote)->setText(stored.value(TesDbField::annotation));
      }
      // A saved complex the list does not hold would be left out unseen.
      if (!listed)
        unlisted << QStringLiteral("The %1: %2.")
                        .arg(TesDrawingProblems::describe(kComplexAliasType, cpaId, db_),
                             aliasProblem(cpaId, QStringLiteral("it is not among the complexes listed here")));
    }
  }
  // The guard kept slot_itemChanged() from following the check boxes, so the flags of every row
  // are set here, including those of rows that were just unchecked.
  for (int row = 0; row < complexModel_->rowCount(); ++row) updateComplexRow(row);
  ui->tableView->resizeColumnsToContents();
  ui->stackedWidget->setCurrentWidget(ui->page_initialAssignment);
  updateSavedListActions();
  validateInput();
  updateSavedListButton();
  // From now on a save offers to overwrite this record.
  currentInaId = id;
  if (!unlisted.isEmpty()) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Warning;
    message.plainText = true;
    message.parent = this;
    message.text = QStringLiteral("The initial assignment '%1' names %2 that cannot be checked.")
                       .arg(record.value(TesDbField::name),
                            unlisted.size() == 1 ? QStringLiteral("a complex")
                                                 : QStringLiteral("%1 complexes").arg(unlisted.size()));
    message.informativeText = unlisted.join(QLatin1Char('\n')) +
                              QStringLiteral("\n\nAn export now leaves %1 out.")
                                  .arg(unlisted.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    tes::Prompter::current().ask(message);
  }
}

void TesInitialAssignmentSbml::on_pushButton_listInaBack_clicked() {
  updateSavedListButton();
  ui->stackedWidget->setCurrentWidget(ui->page_initialAssignment);
}

// The position is noted at each move, so the next dialog can open there.
void TesInitialAssignmentSbml::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  lastDialogPos = pos();
}

void TesInitialAssignmentSbml::resizeEvent(QResizeEvent* event) {
  lastDialogSize = size();
  lastDialogPos = pos();
  QDialog::resizeEvent(event);
}
