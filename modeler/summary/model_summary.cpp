#include "modeler/summary/model_summary.h"

#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/summary/model_summary_separated_display.h"
#include "modeler/summary/summary_row.h"

#include "ui_model_summary.h"

#include <QIcon>
#include <QLocale>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <climits>

// The page's icons live in the program's resources in this static library;
// registering them here keeps them when the page is made on its own.
static void registerSummaryResources() { Q_INIT_RESOURCE(netwright); }

namespace {

constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kModelNameKey = 0;
constexpr int kModelAnnotationKey = 1;
constexpr int kInfoPaneWidth = 430;
constexpr int kNameFieldCharacters = 26;

}  // namespace

ModelSummary::ModelSummary(QWidget* parent)
    : TesWidget(parent), ui(new Ui::ModelSummaryClass), summaryModel_(0, 1), launcher_(&openInMainWindow) {
  registerSummaryResources();
  ui->setupUi(this);
  tes::setSplitterFirstSize(ui->splitter, kInfoPaneWidth);
  // A wider page widens the tree, not the name and annotation.
  ui->splitter->setStretchFactor(0, 0);
  ui->splitter->setStretchFactor(1, 1);
  ui->widget->setEditable(false);
  // The name is kept whole, whatever the line edit holds; one typed past
  // the limit is refused at the save.
  modelName_ = new tes::long_text::NameField(ui->lineEdit_ModelName);
  // The pane keeps a name of a few words readable at any font size: the
  // splitter does not give the pane less than its field needs.
  ui->lineEdit_ModelName->setMinimumWidth(ui->lineEdit_ModelName->fontMetrics().averageCharWidth() *
                                          kNameFieldCharacters);
  ui->treeView->setModel(&summaryModel_);
  ui->treeView->setIconSize(Tes::getIconSize());
  ui->toolButton_removeDisplayFilterCondition->hide();
  // Typing into the name or the annotation while editing leaves the page
  // unsaved, so that the model's Save stores it and closing asks.
  connect(ui->lineEdit_ModelName, &QLineEdit::textEdited, this, [this] { setContentChanged(true); });
  connect(ui->widget->textEdit(), &QTextEdit::textChanged, this, [this] {
    if (!ui->widget->textEdit()->isReadOnly()) setContentChanged(true);
  });
  connect(ui->treeView, &QTreeView::expanded, this, &ModelSummary::slot_expanded);
  connect(ui->treeView, &QTreeView::collapsed, this, &ModelSummary::slot_collapsed);
  ui->widget_filter->hide();
  updateFilterControl();
  ui->widget->setEditable(false);
  updateEditMode();
  ui->toolButton->hide();
  separatedDisplay_ = std::make_unique<ModelSummarySeparatedDisplay>();
}

ModelSummary::~ModelSummary() = default;

void ModelSummary::showEvent(QShowEvent* event) {
  TesWidget::showEvent(event);
  // The pane width set at construction is a share of a size the page did not
  // have yet; once shown it is given in pixels of the real width.
  if (infoPanePlaced_) return;
  infoPanePlaced_ = true;
  tes::setSplitterFirstSize(ui->splitter, kInfoPaneWidth);
}

// ---------------------------------------------------------------- protocol

void ModelSummary::refresh() { updateSummary(true); }

void ModelSummary::clear() {
  summaryModel_.clear();
  groupRows_.clear();
  stateMap_.clear();
  stateModel_.reset();
  modelName_->show(QString());
  ui->widget->clear();
  updateEditMode();
  setContentChanged(false);
}

bool ModelSummary::saveData(bool silent) {
  if (!Tes::dbModel) return false;
  // A read-only model keeps nothing; saying so lets the user keep the text.
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (modelName_->isTooLong()) {
    // The field holds one character more than a name may have: whatever
    // was typed or pasted past the limit, the save would cut it.
    const QString reason = QStringLiteral("The model name is longer than %1 characters. Shorten it and save again.")
                               .arg(QLocale(QLocale::English).toString(modelName_->editableLength()));
    tes::page_save::noteRefusal(reason);
    if (!silent) tes::Prompter::current().warning(QString(), reason);
    return false;
  }
  tes::page_save::beginWrite(silent);
  const QString name = modelName_->text();
  const QString annotation = ui->widget->html();
  bool stored = name == storedName_ && annotation == storedAnnotation_;
  if (!stored) {
    tes::db::Transaction transaction(Tes::dbModel->connection());
    stored = Tes::dbModel->modSetInfo(kModelNameKey, name) &&
             Tes::dbModel->modSetInfo(kModelAnnotationKey, annotation) && transaction.commit();
    if (stored) {
      storedName_ = name;
      storedAnnotation_ = annotation;
    }
  }
  // Told once the write is over: the file is not kept locked while the user reads the box.
  tes::page_save::endWrite(silent);
  if (stored) {
    // Stored from any route (this page's button, the question on leaving
    // it, the model's save): the page shows the stored text, no longer
    // editing.
    setContentChanged(false);
    ui->widget->setEditable(false);
    updateEditMode();
  }
  if (!stored && !silent) {
    // A full disk or the file-size limit is named; the text stays to be saved again.
    const QString refusal = tes::page_save::openModelRefusal();
    tes::Prompter::current().warning(QString(), QStringLiteral("The model name and annotation could not be saved") +
                                                    (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal) +
                                                    QLatin1Char('.'));
  }
  return stored;
}

void ModelSummary::updateSummary(bool reload) {
  showFilterCondition(isFilterActive());
  updateDisplayedLists(reload);
  buildTree();
  // What the user is typing stays; it is saved or dropped only on the user's word.
  if (!isContentChanged()) loadModelInfo();
}

// ---------------------------------------------------------------- tree

QStandardItem* ModelSummary::createItem(const QString& orvixId, const QString& name, const QString& kind,
                                        const QString& suffix) {
  // A row the lists did not name reads the beginning of its entity's name,
  // and a rule its rate: never the whole row with its annotation.
  const tes::db::ListedName listed = name.isEmpty() && Tes::dbModel
                                         ? summary_row::listedName(*Tes::dbModel, kind, orvixId)
                                         : tes::db::ListedName{name, tes::long_text::characterCount(name)};
  const QHash<int, QString> rates =
      Tes::dbModel && summary_row::isRule(kind) ? summary_row::rateRecord(*Tes::dbModel, kind, orvixId)
                                                : QHash<int, QString>();
  // Measuring a row costs time in its length: a name of millions of
  // characters is shown shortened, the editor page holds it whole.
  const QString shownName = tes::long_text::shortName(listed.beginning);
  auto* item = new QStandardItem(summary_row::rowText(shownName, orvixId, summary_row::rateText(kind, rates), suffix));
  if (listed.length > tes::long_text::kShownNameLength)
    item->setToolTip(summary_row::shortenedNameNote(int(std::min<qint64>(listed.length, INT_MAX))));
  if (!kind.isEmpty()) item->setData(summary_row::rowData(kind, orvixId), Qt::UserRole);
  const int iconType = summary_row::iconType(kind);
  if (iconType >= 0) Tes::setItemIcon(item, orvixId, iconType, nullptr, 0);
  return item;
}

void ModelSummary::appendParts(QStandardItem* row, const QString& kind, const QStringList& listRow) {
  const QString none;
  const auto alias = [&](int column, const QString& role) {
    row->appendRow(createItem(listRow.value(column), none, QStringLiteral("cpa"), role));
  };
  if (kind == QLatin1String("mli")) {
    for (int side : {0, 1}) {
      const QString site = listRow.value(3 + 2 * side);
      const QString siteName = tes::long_text::shortName(
          Tes::dbModel ? tes::db::listedNameOf(*Tes::dbModel, QStringLiteral("bst"), site,
                                               tes::long_text::kListedNameLength)
                             .beginning
                       : QString());
      row->appendRow(createItem(listRow.value(2 + 2 * side), none, QStringLiteral("mol"),
                                QStringLiteral("Binding Site: ") + siteName + QStringLiteral(" (TessID:") + site +
                                    QLatin1Char(')')));
    }
  } else if (kind == QLatin1String("trn")) {
    alias(2, QStringLiteral("Source Complex"));
    alias(3, QStringLiteral("Result Complex"));
  } else if (kind == QLatin1String("cai")) {
    alias(2, QStringLiteral("Component Complex 1"));
    alias(3, QStringLiteral("Component Complex 2"));
    alias(4, QStringLiteral("Result Complex"));
  } else if (kind == QLatin1String("cad")) {
    alias(2, QStringLiteral("Source Complex"));
    alias(3, QStringLiteral("Fragment Compplex 1"));
    alias(4, QStringLiteral("Fragment Complex 2"));
  }
}

void ModelSummary::appendGroup(const QString& title, const QString& groupKey, const QString& rowData,
                               const QString& kind, const QList<QStringList>& rows) {
  // Builds into the state model that buildTree hands over last.
  QStandardItemModel* states = pendingStates_.get();
  auto* group = new QStandardItem(title + QStringLiteral(" [num: ") + QString::number(rows.size()) + QLatin1Char(']'));
  summaryModel_.appendRow(group);
  groupRows_.append(group);
  auto* groupState = new QStandardItem(groupKey);
  states->appendRow(groupState);
  stateMap_.insert(group, groupState);
  if (!rowData.isEmpty()) group->setData(rowData, Qt::UserRole);
  for (const QStringList& listRow : rows) {
    const QString id = listRow.value(0);
    QString suffix;
    QStringList aliases;
    if (kind == QLatin1String("cpx")) {
      if (Tes::dbModel) aliases = Tes::dbModel->cpxGetCpaOrvixIds(id);
      suffix = QStringLiteral("Num of Complexes: ") + QString::number(aliases.size());
    }
    QStandardItem* row = createItem(id, listRow.value(1), kind, suffix);
    group->appendRow(row);
    auto* rowState = new QStandardItem(id);
    groupState->appendRow(rowState);
    stateMap_.insert(row, rowState);
    for (const QString& alias : aliases) row->appendRow(createItem(alias, QString(), QStringLiteral("cpa"), QString()));
    appendParts(row, kind, listRow);
  }
}

void ModelSummary::buildTree() {
  const QSize iconSize = Tes::getIconSize();
  ui->treeView->setIconSize(iconSize);
  TesItemIconDelegate* previousDelegate = iconDelegate_;
  iconDelegate_ = new TesItemIconDelegate(iconSize, Tes::getLineSpace(), this);
  ui->treeView->setItemDelegate(iconDelegate_);
  delete previousDelegate;

  summaryModel_.clear();
  groupRows_.clear();
  stateMap_.clear();
  pendingStates_ = std::make_unique<QStandardItemModel>();

  const SummaryLists& shown = displayedLists_;
  appendGroup(QStringLiteral("Molecule"), QStringLiteral("rootMol"), QStringLiteral("mol"), QStringLiteral("mol"),
              shown.molecules);
  appendGroup(QStringLiteral("Molecule Interaction"), QStringLiteral("rootMli"), QString(), QStringLiteral("mli"),
              shown.interactions);
  appendGroup(QStringLiteral("Complex Species"), QStringLiteral("rootCpx"), QStringLiteral("cpx"),
              QStringLiteral("cpx"), shown.complexSpecies);
  appendGroup(QStringLiteral("Transformation"), QStringLiteral("rootTrn"), QString(), QStringLiteral("trn"),
              shown.transformations);
  appendGroup(QStringLiteral("Association"), QStringLiteral("rootAssoc"), QString(), QStringLiteral("cai"),
              shown.associations);
  appendGroup(QStringLiteral("Dissociation"), QStringLiteral("rootDissoc"), QString(), QStringLiteral("cad"),
              shown.dissociations);

  // Everything open first; the recorded state then closes what the user closed.
  ui->treeView->expandAll();
  ui->treeView->resizeColumnToContents(0);
  restoreExpansionState(std::move(pendingStates_));
}

// ---------------------------------------------------------------- expansion

QHash<QPair<QString, QString>, int> ModelSummary::previousStates() const {
  QHash<QPair<QString, QString>, int> answers;
  if (!stateModel_) return answers;
  const auto answerOf = [](const QStandardItem* state) {
    const QVariant expanded = state->data(kStateRole);
    return expanded.isValid() && !expanded.toBool() ? 2 : 1;
  };
  // In record order, so that of repeated keys the last one counts.
  for (int g = 0; g < stateModel_->rowCount(); ++g) {
    const QStandardItem* group = stateModel_->item(g);
    answers.insert(qMakePair(group->text(), QString()), answerOf(group));
    for (int r = 0; r < group->rowCount(); ++r) {
      const QStandardItem* row = group->child(r);
      // A row without id would stand for its group; it is never asked for.
      if (!row->text().isEmpty()) answers.insert(qMakePair(group->text(), row->text()), answerOf(row));
    }
  }
  return answers;
}

void ModelSummary::restoreExpansionState(std::unique_ptr<QStandardItemModel> newStates) {
  const QHash<QPair<QString, QString>, int> previous = previousStates();
  QHash<QStandardItem*, QStandardItem*> rowOfState;
  for (auto it = stateMap_.cbegin(); it != stateMap_.cend(); ++it) rowOfState.insert(it.value(), it.key());
  for (int g = 0; g < newStates->rowCount(); ++g) {
    QStandardItem* groupState = newStates->item(g);
    QStandardItem* group = rowOfState.value(groupState);
    if (!group) continue;
    const int groupAnswer = previous.value(qMakePair(groupState->text(), QString()), 0);
    if (groupAnswer == 2) {
      setItemExpanded(group, false, false);
    } else if (groupAnswer == 1) {
      setItemExpanded(group, true, false);
      for (int r = 0; r < groupState->rowCount(); ++r) {
        QStandardItem* rowState = groupState->child(r);
        QStandardItem* row = rowOfState.value(rowState);
        if (!row || rowState->text().isEmpty()) continue;
        const int rowAnswer = previous.value(qMakePair(groupState->text(), rowState->text()), 0);
        if (rowAnswer == 2) setItemExpanded(row, false, false);
        if (rowAnswer == 1) setItemExpanded(row, true, false);
      }
    }
  }
  stateModel_ = std::move(newStates);
}

void ModelSummary::setItemExpanded(QStandardItem* row, bool expand, bool recursive) {
  if (!row || !stateMap_.contains(row)) return;
  ui->treeView->setExpanded(row->index(), expand);
  stateMap_.value(row)->setData(expand, kStateRole);
  if (expand && recursive)
    for (int r = 0; r < row->rowCount(); ++r) setItemExpanded(row->child(r), expand, recursive);
}

void ModelSummary::recordExpansion(QStandardItem* row, bool expanded) {
  if (QStandardItem* state = stateMap_.value(row)) state->setData(expanded, kStateRole);
}

void ModelSummary::slot_expanded(const QModelIndex& index) { recordExpansion(summaryModel_.itemFromIndex(index), true); }

void ModelSummary::slot_collapsed(const QModelIndex& index) {
  recordExpansion(summaryModel_.itemFromIndex(index), false);
}

void ModelSummary::on_toolButton_showAll_clicked() {
  for (QStandardItem* group : groupRows_) setItemExpanded(group, true, true);
}

void ModelSummary::on_toolButton_showSummary_clicked() {
  for (QStandardItem* group : groupRows_) setItemExpanded(group, false, false);
}

// ---------------------------------------------------------------- rows

void ModelSummary::on_treeView_doubleClicked(QModelIndex index) {
  const QStandardItem* row = summaryModel_.itemFromIndex(index);
  if (!row) return;
  const SummaryOpenRequest request = summaryOpenRequest(row->data(Qt::UserRole).toString(), Tes::dbModel);
  if (request.isValid() && launcher_) launcher_(request);
}

void ModelSummary::on_treeView_moveCursorIndex(QModelIndex index) {
  setCursor(index.isValid() && index.model() == &summaryModel_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ModelSummary::on_toolButton_clicked() {}

// ---------------------------------------------------------------- name and annotation

void ModelSummary::updateEditMode() {
  const bool editing = ui->widget->isEditable();
  ui->lineEdit_ModelName->clearFocus();
  modelName_->setReadOnly(!editing);
  // A name too long to edit stays read-only while editing, and looks it.
  tes::setReadOnlyPalette(ui->lineEdit_ModelName, ui->lineEdit_ModelName->isReadOnly());
  // An annotation shown in part stays read-only (TesTextEdit keeps it whole).
  const bool annotationEditable = editing && !ui->widget->isShortened();
  ui->widget->textEdit()->setReadOnly(!annotationEditable);
  tes::setReadOnlyPalette(ui->widget->textEdit(), !annotationEditable);
  ui->pushButton_editCancel->setEnabled(editing);
  ui->pushButton_editControl->setText(editing ? QStringLiteral("Save") : QStringLiteral("Edit"));
  if (editing) {
    if (ui->lineEdit_ModelName->text().isEmpty() || !annotationEditable)
      ui->lineEdit_ModelName->setFocus();
    else
      ui->widget->setFocus();
  }
}

void ModelSummary::loadModelInfo() {
  const QString name = Tes::dbModel ? Tes::dbModel->modGetInfo(kModelNameKey) : QString();
  const QString annotation = Tes::dbModel ? Tes::dbModel->modGetInfo(kModelAnnotationKey) : QString();
  modelName_->show(name);
  ui->widget->setHtml(annotation);
  storedName_ = name;
  storedAnnotation_ = annotation;
  setContentChanged(false);
}

void ModelSummary::on_pushButton_editControl_clicked() {
  // A save ends the editing; one that did not take keeps it, so the text survives.
  if (ui->widget->isEditable()) {
    saveData(false);
    return;
  }
  ui->widget->setEditable(true);
  updateEditMode();
}

void ModelSummary::on_pushButton_editCancel_clicked() { discardUnsavedContent(); }

void ModelSummary::discardUnsavedContent() {
  loadModelInfo();
  ui->widget->setEditable(false);
  updateEditMode();
}

// ---------------------------------------------------------------- filter

bool ModelSummary::isFilterActive() const { return !ui->toolButton_removeDisplayFilterCondition->isHidden(); }

void ModelSummary::updateFilterControl() {
  const bool shown = !ui->widget_filter->isHidden();
  QIcon icon;
  icon.addFile(shown ? QStringLiteral(":/images/images/minus.png") : QStringLiteral(":/images/images/plus.png"),
               QSize(16, 16));
  ui->toolButton_filterControl->setIcon(icon);
  ui->toolButton_filterControl->setToolTip(shown ? QStringLiteral("Hide filtering configuration")
                                                 : QStringLiteral("Display filtering configuration"));
  if (shown) updateApplyEnabled();
  ui->pushButton_applyFiltering->setVisible(shown);
}

void ModelSummary::on_toolButton_filterControl_clicked() {
  ui->widget_filter->setVisible(ui->widget_filter->isHidden());
  updateFilterControl();
}

void ModelSummary::on_comboBox_filterType_currentIndexChanged(int index) {
  ui->comboBox_filterNameId->clear();
  const QList<QStringList>* rows = nullptr;
  switch (index) {
    case MoleculeFilter: rows = &fullLists_.molecules; break;
    case InteractionFilter: rows = &fullLists_.interactions; break;
    case ComplexSpeciesFilter: rows = &fullLists_.complexSpecies; break;
    case ComplexAliasFilter: rows = &fullLists_.complexAliases; break;
    case TransformationFilter: rows = &fullLists_.transformations; break;
    case AssociationFilter: rows = &fullLists_.associations; break;
    case DissociationFilter: rows = &fullLists_.dissociations; break;
    default: break;
  }
  if (rows) {
    QStringList entries;
    for (const QStringList& row : *rows) entries << filterEntryText(row);
    ui->comboBox_filterNameId->addItems(entries);
  }
  updateApplyEnabled();
}

void ModelSummary::updateApplyEnabled() {
  ui->pushButton_applyFiltering->setEnabled(!ui->comboBox_filterType->currentText().isEmpty() &&
                                            !ui->comboBox_filterNameId->currentText().isEmpty());
}

bool ModelSummary::isFilterApplicable() const {
  return !ui->widget_filter->isHidden() && ui->comboBox_filterType->currentIndex() >= 1 &&
         !ui->comboBox_filterNameId->currentText().isEmpty();
}

void ModelSummary::on_pushButton_applyFiltering_clicked() {
  if (!isFilterApplicable()) return;
  ui->toolButton_removeDisplayFilterCondition->show();
  updateSummary(false);
}

void ModelSummary::showFilterCondition(bool shown) {
  ui->toolButton_removeDisplayFilterCondition->setVisible(shown);
  ui->label_displayFiilterCondition->setVisible(shown);
  ui->frame_displayFilterCondition->setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
  ui->label_displayFiilterCondition->setText(QStringLiteral("Filtered by ") + ui->comboBox_filterType->currentText() +
                                             QStringLiteral(": ") + ui->comboBox_filterNameId->currentText());
}

void ModelSummary::on_toolButton_removeDisplayFilterCondition_clicked() {
  showFilterCondition(false);
  updateDisplayedLists(false);
  buildTree();
}

void ModelSummary::updateDisplayedLists(bool reload) {
  if (reload) fullLists_ = Tes::dbModel ? SummaryLists::read(*Tes::dbModel) : SummaryLists();
  if (!isFilterActive()) {
    displayedLists_ = fullLists_;
    return;
  }
  const QString orvixId = filterEntryOrvixId(ui->comboBox_filterNameId->currentText());
  if (orvixId.isNull() || !Tes::dbModel) return;
  displayedLists_ = filterSummaryLists(fullLists_, ui->comboBox_filterType->currentIndex(), orvixId, *Tes::dbModel);
}
