/*
 * Shows what depends on one entity as a two-level tree and lets the user pick an entry. The
 * constructor loads the tree at once: loadData chooses the title and name by item kind, and
 * loadRelatedItems runs one query per dependent kind, adding a category row and its entries. The
 * category pointers and the id map filled there are what the double-click handler later uses to
 * turn a row back into an id and a kind for the caller.
 */
#include "modeler/browser/tes_related_item_details_tree_dialog.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"

#include "ui_tes_related_item_details_tree_dialog.h"

#include <QHeaderView>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

using tes::related::Kind;

QString categoryWord(Kind kind) {
  switch (kind) {
    case Kind::mli: return QStringLiteral("Molecule Interaction");
    case Kind::cpx: return QStringLiteral("Complex Species");
    case Kind::cpa: return QStringLiteral("Complex");
    case Kind::trn: return QStringLiteral("Transformation");
    case Kind::cxi: return QStringLiteral("Association");
    case Kind::cad: return QStringLiteral("Dissociation");
  }
  return {};
}

}  // namespace

RelatedItemDetailsTreeDialog::RelatedItemDetailsTreeDialog(const QString& itemId, int itemKind, QString* selectedId,
                                                           QWidget* parent)
    : QDialog(parent),
      ui(new Ui::RelatedItemDetailsTreeDialogClass),
      itemId(itemId),
      itemKind(itemKind),
      selectedId(selectedId),
      treeModel_(std::make_unique<QStandardItemModel>()) {
  ui->setupUi(this);
  ui->treeView->setModel(treeModel_.get());
  // Comes last because loading sets widget texts and collapses rows, which needs the widgets built
  // and the model attached to the view.
  loadData();
}

RelatedItemDetailsTreeDialog::~RelatedItemDetailsTreeDialog() { ui->treeView->setModel(nullptr); }

void RelatedItemDetailsTreeDialog::loadData() {
  // With no open database the dialog still comes up, but without title, name or rows.
  if (!Tes::dbModel) return;
  TesDbSqliteModel& db = *Tes::dbModel;
  switch (itemKind) {
    case tes::related::molecule:
      loadRelatedItems(QStringLiteral("Molecule Related Item(s)"),
                       db.molHashInfo(itemId).value(TesDbField::shortName));
      break;
    case tes::related::interaction:
      loadRelatedItems(QStringLiteral("Molecule Interaction Related Item(s)"),
                       db.mliHashInfo(itemId).value(TesDbField::shortName));
      break;
    case tes::related::complexSpecies:
      loadRelatedItems(QStringLiteral("Complex Species Related Item(s)"),
                       db.cpxHashInfo(itemId).value(TesDbField::shortName));
      break;
    case tes::related::complexAlias:
      loadRelatedItems(QStringLiteral("Complex Related Item(s)"), db.cpaHashInfo(itemId).value(TesDbField::alias));
      break;
    default:
      tes::diag::line(QStringLiteral("Error found at void RelatedItemDetailsTreeDialog::loadData()"));
  }
}

// Returns a reference to the member pointer, so loading can assign the row through it while the
// other callers just read it.
QStandardItem*& RelatedItemDetailsTreeDialog::categoryRoot(Kind kind) {
  switch (kind) {
    case Kind::mli: return mliRoot;
    case Kind::cpx: return cpxRoot;
    case Kind::cpa: return cpaRoot;
    case Kind::trn: return trnRoot;
    case Kind::cxi: return caiRoot;
    case Kind::cad: break;
  }
  return cadRoot;
}

void RelatedItemDetailsTreeDialog::loadRelatedItems(const QString& title, const QString& name) {
  setWindowTitle(title);
  TesDbSqliteModel& db = *Tes::dbModel;
  for (Kind kind : tes::related::kAllKinds) {
    const tes::related::IdQuery query = tes::related::idQuery(itemKind, kind);
    // A kind without a query gets no category row and its pointer stays null; a kind whose query
    // finds nothing still gets a row, ending in [num: 0].
    if (!query) continue;
    const QStringList ids = (db.*query)(itemId);
    auto* root = new QStandardItem(categoryWord(kind) + QStringLiteral(" [num: ") + QString::number(ids.size()) +
                                   QStringLiteral("]"));
    categoryRoot(kind) = root;
    treeModel_->appendRow(root);
    for (const QString& id : ids) {
      auto* row = new QStandardItem(QStringLiteral("Name: ") + tes::related::displayName(db, kind, id) +
                                    QStringLiteral(" (TessID: ") + id + QStringLiteral(")"));
      itemById.insert(id, row);
      root->appendRow(row);
    }
  }
  ui->lineEdit_id->setText(itemId);
  ui->lineEdit_name->setText(name);
  // Called directly as a plain function so that the tree starts with its categories collapsed.
  on_pushButton_showSummary_clicked();
}

void RelatedItemDetailsTreeDialog::on_pushButton_showAll_clicked() {
  ui->treeView->expandAll();
  ui->treeView->resizeColumnToContents(0);
}

void RelatedItemDetailsTreeDialog::on_pushButton_showSummary_clicked() {
  ui->treeView->expandAll();
  for (Kind kind : tes::related::kAllKinds)
    if (QStandardItem* root = categoryRoot(kind)) ui->treeView->collapse(root->index());
  ui->treeView->resizeColumnToContents(0);
  ui->treeView->header()->setStretchLastSection(true);
}

void RelatedItemDetailsTreeDialog::on_treeView_doubleClicked(QModelIndex index) {
  QStandardItem* row = treeModel_->itemFromIndex(index);
  if (!row) return;
  // The view does not expand on a double click by itself.
  ui->treeView->expand(index);
  ui->treeView->resizeColumnToContents(0);
  // A reverse lookup that scans the map by value; category rows were never inserted, so they give
  // an empty id.
  const QString id = itemById.key(row);
  if (id.isEmpty()) return;  // a category row
  for (Kind kind : tes::related::kAllKinds) {
    // The kind is not stored with the entry; it follows from which category row is its parent.
    if (categoryRoot(kind) != row->parent()) continue;
    if (selectedId) selectedId->append(id);
    // The offset keeps a choice apart from the 0 of a cancelled dialog: an entry under the complex
    // alias category has type code 13 and ends the dialog with 113.
    done(100 + tes::related::typeCode(kind));
    return;
  }
}
