/*
 * Edits the states of a molecule component together with their coloured tags. Each state lives in
 * three places: a list row, a tag in a private preview scene and, if the component is drawn, a tag
 * on its real ellipse. Two maps lead from the row to the preview tag and from there to the real
 * tag, and they must change together with the list. Valid changes reach the component and its real
 * tags at once; updateMcpStates then rebuilds the state text from the rows.
 */
#include "modeler/details/tes_details_mcp_dialog_states.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/stored_name.h"
#include "modeler/details/tes_color_chooser.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"

#include "ui_tes_details_mcp_dialog_states.h"

#include <QGridLayout>
#include <QSet>
#include <QStandardItemModel>

namespace {
const QString kBlack = QStringLiteral("#000000");
}

TesDetailsMcpDialogStates::TesDetailsMcpDialogStates(SdcMcp* component, QWidget* parent)
    : QDialog(parent), ui(new Ui::TesDetailsMcpDialogStatesClass), sdcMcp(component) {
  ui->setupUi(this);

  previewScene = std::make_unique<TesScene>();
  previewScene->setSceneRect(-100, -100, 200, 200);
  previewView = new TesGraphicsViewZoom(this);
  previewView->setDragMode(QGraphicsView::ScrollHandDrag);
  auto* layout = new QGridLayout(ui->widget_gv);
  layout->addWidget(previewView);
  previewView->setScene(previewScene.get());

  TesEllipseItemMcp* original = sdcMcp ? sdcMcp->getTesEllipseItemMcp() : nullptr;
  // A component without an ellipse gets a preview of size zero and an empty list.
  const QRectF bounds = original ? original->boundingRect() : QRectF();
  // The preview ellipse points to this private component, so work on the preview does not go
  // through the real one.
  previewSdcMcp = std::make_unique<SdcMcp>();
  previewMcpItem = new TesEllipseItemMcp();
  previewMcpItem->setSdc(previewSdcMcp.get());
  previewMcpItem->setRect(0, 0, bounds.width(), bounds.height());
  // The scene owns the ellipse from here on and deletes it when the scene goes.
  previewScene->addItem(previewMcpItem);
  // Centres the ellipse on the scene's origin: with bounds of 60 by 40 it is placed at -30, -20.
  previewMcpItem->setPos(-bounds.width() / 2, -bounds.height() / 2);
  if (original) previewMcpItem->setBrush(original->brush());

  stateModel = new QStandardItemModel(this);
  ui->listView->setModel(stateModel);
  if (original) {
    // The list comes from the tags on the real ellipse, not from the states property.
    for (TesRectItemMcpSticky* tag : original->getListTesRectItemMcpSticky())
      appendState(tag->getStateName(), tag->getColor(), tag);
  }

  moveOnly = false;
  ui->pushButton_remove->setEnabled(false);
  // Connected last, so that filling the list above cannot run the slot.
  connect(stateModel, &QStandardItemModel::dataChanged, this, &TesDetailsMcpDialogStates::slot_modelDataChanged);
}

TesDetailsMcpDialogStates::~TesDetailsMcpDialogStates() {
  // The view goes with the dialog's children; the scene's items before the
  // preview component they point to.
  previewView->setScene(nullptr);
  previewScene.reset();
}

// The semicolon has to be refused because updateMcpStates joins the names with it: a state "P;Q"
// would look like two. Callers test for a blank name themselves.
bool TesDetailsMcpDialogStates::isAllowedStateName(const QString& name) {
  static const QString forbidden = QStringLiteral("\"<&;");
  for (const QChar c : name)
    if (forbidden.contains(c)) return false;
  return tes::db::nameTextProblem(name).isEmpty();
}

// To be called after construction, which resets the flag. Passing false does not enable the remove
// button by itself; the next selected state does.
void TesDetailsMcpDialogStates::setMoveOnly(bool value) {
  moveOnly = value;
  ui->label_relatedItemWarning->hide();
  if (moveOnly) {
    ui->pushButton_remove->setEnabled(false);
    ui->label_relatedItemWarning->show();
  }
}

// Adds the row and its preview tag and links both to the real tag. The real tag may be null when
// the component has no ellipse, and is not changed here.
void TesDetailsMcpDialogStates::appendState(const QString& name, const QColor& color,
                                            TesRectItemMcpSticky* originalTag) {
  auto* row = new QStandardItem(name);
  stateModel->appendRow(row);
  auto* previewTag = new TesRectItemMcpSticky();
  previewTag->setStateName(name);
  previewToOriginal.insert(previewTag, originalTag);
  previewMcpItem->addTesRectItemMcpSticky(previewTag, true);
  itemToPreview.insert(row, previewTag);
  previewTag->setColor(color, true);
}

bool TesDetailsMcpDialogStates::stateExists(const QString& name) const {
  const QString trimmed = name.trimmed();
  // A blank name counts as existing, which keeps the add button off for it.
  if (trimmed.isEmpty()) return true;
  // A name whose characters are composed otherwise ("é" as one character,
  // or as "e" and a combining accent) shows as the state it equals.
  const QString canonical = trimmed.normalized(QString::NormalizationForm_C);
  for (int row = 0; row < stateModel->rowCount(); ++row)
    if (stateModel->item(row)->text().normalized(QString::NormalizationForm_C) == canonical) return true;
  return false;
}

// Used after an edit in the list, when the new text is already in its row; stateExists would find
// that row itself.
bool TesDetailsMcpDialogStates::hasDuplicateStates() const {
  QSet<QString> seen;
  for (int row = 0; row < stateModel->rowCount(); ++row) {
    const QString text = stateModel->item(row)->text();
    if (seen.contains(text)) return true;
    seen.insert(text);
  }
  return false;
}

void TesDetailsMcpDialogStates::updateMcpStates() {
  QStringList names;
  // The text follows the row order: rows U and P give "U;P".
  for (int row = 0; row < stateModel->rowCount(); ++row) names << stateModel->item(row)->text();
  // Edited: removing the last state empties the list, and that is a change too.
  if (sdcMcp) sdcMcp->setEditedProperty(SdcKey::states, names.join(QLatin1Char(';')));
}

QStandardItem* TesDetailsMcpDialogStates::getSelectedStateItem() const {
  const QModelIndexList selected = ui->listView->selectionModel()->selectedIndexes();
  // Anything but exactly one selected row gives null, which callers take as nothing to act on.
  return selected.size() == 1 ? stateModel->itemFromIndex(selected.first()) : nullptr;
}

void TesDetailsMcpDialogStates::selectStateItem(QStandardItem* item) {
  ui->pushButton_remove->setEnabled(false);
  ui->pushButton_changeColor->setEnabled(false);
  ui->listView->clearSelection();
  // A row without a preview tag leaves both buttons off and nothing selected.
  if (!item || !itemToPreview.value(item)) return;
  ui->listView->setCurrentIndex(item->index());
  ui->pushButton_changeColor->setEnabled(true);
  ui->pushButton_remove->setEnabled(!moveOnly);
  resetTagOutlines();
}

void TesDetailsMcpDialogStates::clearStateSelection() {
  ui->listView->clearSelection();
  ui->pushButton_remove->setEnabled(false);
  ui->pushButton_changeColor->setEnabled(false);
}

// Draws each outline in the tag's own fill colour, so that no tag stands out.
void TesDetailsMcpDialogStates::resetTagOutlines() {
  for (TesRectItemMcpSticky* tag : previewMcpItem->getListTesRectItemMcpSticky())
    tag->setPen(QPen(tag->brush().color()));
}

void TesDetailsMcpDialogStates::selectTagColor(TesRectItemMcpSticky* previewTag) {
  const QColor previous = previewTag->brush().color();
  QColor chosen = tes::chooseColor(previous, this, QStringLiteral("Select Color for Molecule Component State Tag"));
  // A cancelled dialog answers an invalid colour, whose name is black too.
  if (chosen.name() == kBlack) chosen = previous;
  previewTag->setColor(chosen, true);
  TesRectItemMcpSticky* original = previewToOriginal.value(previewTag);
  // Without a real tag, or with its colour unchanged, there is nothing to report to the component.
  if (!original || original->getColor() == chosen) return;
  original->setColor(chosen, true);
  // A tag's colour is no property of the component: its page learns of the
  // change only when told, and saves only what it knows changed.
  if (sdcMcp) sdcMcp->notifyChanged();
}

// Nothing is stored here, since valid changes were written when they were made.
void TesDetailsMcpDialogStates::on_pushButton_goBack_clicked() { close(); }

void TesDetailsMcpDialogStates::on_pushButton_remove_clicked() {
  QStandardItem* row = getSelectedStateItem();
  if (row && itemToPreview.contains(row)) {
    TesRectItemMcpSticky* previewTag = itemToPreview.value(row);
    TesRectItemMcpSticky* originalTag = previewTag ? previewToOriginal.value(previewTag) : nullptr;
    // Only a state that also has a real tag is removed.
    if (previewTag && originalTag) {
      // Both map entries go while their keys are still alive: removeRow deletes the row item, and
      // the tags are deleted below.
      previewToOriginal.remove(previewTag);
      itemToPreview.remove(row);
      stateModel->removeRow(row->row());
      // The ellipse must let go of the tag before the tag is deleted, or it would keep a dangling
      // pointer; the same holds for the real tag below.
      previewMcpItem->removeTesRectItemMcpSticky(previewTag);
      delete previewTag;
      if (sdcMcp && sdcMcp->getTesEllipseItemMcp()) sdcMcp->getTesEllipseItemMcp()->removeTesRectItemMcpSticky(originalTag);
      delete originalTag;
      resetTagOutlines();
      clearStateSelection();
    }
  }
  updateMcpStates();
}

void TesDetailsMcpDialogStates::on_pushButton_changeColor_clicked() {
  QStandardItem* row = getSelectedStateItem();
  TesRectItemMcpSticky* previewTag = row ? itemToPreview.value(row) : nullptr;
  if (!previewTag) return;
  selectTagColor(previewTag);
  resetTagOutlines();
}

void TesDetailsMcpDialogStates::on_pushButton_add_clicked() {
  const QString text = ui->lineEdit_stateName->text();
  // Checked again here, so the slot does not depend on the button having been switched off in
  // time.
  if (text.trimmed().isEmpty() || !isAllowedStateName(text.trimmed())) {
    ui->pushButton_add->setEnabled(false);
    return;
  }
  const QString name = text.trimmed();
  TesEllipseItemMcp* original = sdcMcp ? sdcMcp->getTesEllipseItemMcp() : nullptr;
  TesRectItemMcpSticky* originalTag = nullptr;
  if (original) {
    originalTag = new TesRectItemMcpSticky();
    originalTag->setStateName(name);
    // The real ellipse gets its tag before the colour question, so the state stays whatever the
    // answer is.
    original->addTesRectItemMcpSticky(originalTag, true);
  }
  // A temporary tag supplies the default colour, which keeps the preview the same as the new real
  // tag.
  const QColor defaultColor = TesRectItemMcpSticky().getColor();
  appendState(name, defaultColor, originalTag);
  // appendState adds at the end, so the last row is the new one.
  QStandardItem* row = stateModel->item(stateModel->rowCount() - 1);
  // Clearing the field fires textChanged, which switches the add button off again.
  ui->lineEdit_stateName->clear();

  tes::Prompter::Message question;
  question.icon = tes::Prompter::Icon::Question;
  question.text = QStringLiteral("The default color is used for the new molecule state tag.");
  question.informativeText = QStringLiteral("Do you want to select/change the color?");
  question.buttons = tes::Prompter::Yes | tes::Prompter::No;
  question.defaultButton = tes::Prompter::No;
  if (tes::Prompter::current().ask(question) == tes::Prompter::Yes) selectTagColor(itemToPreview.value(row));

  selectStateItem(row);
  updateMcpStates();
}

void TesDetailsMcpDialogStates::on_lineEdit_stateName_textChanged(QString text) {
  // Surrounding blanks are dropped when the state is added.
  const QString name = text.trimmed();
  // Text of blanks only is refused as well, through stateExists.
  ui->pushButton_add->setEnabled(!text.isEmpty() && !stateExists(text) && isAllowedStateName(name));
  // What keeps a name that is no text of a name out, in the words of the
  // model file's check.
  ui->lineEdit_stateName->setToolTip(tes::db::nameTextProblem(name));
}

void TesDetailsMcpDialogStates::on_listView_clicked(QModelIndex index) {
  resetTagOutlines();
  if (!index.isValid()) return;
  selectStateItem(stateModel->itemFromIndex(index));
}

void TesDetailsMcpDialogStates::slot_modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  // Editing a name in the list changes one cell; a wider range is logged and otherwise ignored.
  if (topLeft != bottomRight) {
    TES_ERROR_AT(QString());
    return;
  }
  const QString name = stateModel->itemFromIndex(topLeft)->text();
  // A bad name stays visible in its row but is not written, and the way back is barred until it is
  // corrected. With states P and U, changing U to P leaves "P;U" stored; changing it on to Q
  // stores "P;Q" and renames both tags.
  if (!name.isEmpty() && isAllowedStateName(name) && !hasDuplicateStates()) {
    updateMcpStates();
    TesRectItemMcpSticky* previewTag = itemToPreview.value(stateModel->itemFromIndex(topLeft));
    if (previewTag) {
      previewTag->setStateName(name);
      if (TesRectItemMcpSticky* original = previewToOriginal.value(previewTag)) original->setStateName(name);
    }
    ui->pushButton_goBack->setEnabled(true);
  } else {
    ui->pushButton_goBack->setEnabled(false);
  }
}
