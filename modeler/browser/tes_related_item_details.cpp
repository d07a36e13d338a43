/*
 * Fills a dialog with a plain table of database records, one row per id. The per-kind show calls
 * all lead to showDetails, which picks a column layout, reads one record per id and turns the
 * chosen fields into rows of text. showTable then puts those rows into the item model that the
 * table view displays, the first row becoming the column headers. Each call replaces the former
 * title and contents, and the database is only read.
 */
#include "modeler/browser/tes_related_item_details.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"

#include "ui_tes_related_item_details.h"

#include <QStandardItem>
#include <QStandardItemModel>

#include <vector>

namespace {

using tes::related::Kind;

// Title, header row and the record fields of each column, per kind.
struct TableLayout {
  QString title;
  QStringList header;
  // Runs parallel to header: fields[i] supplies the cell under header[i], so a column is added,
  // moved or removed in both lists at once.
  std::vector<int> fields;
};

TableLayout layoutOf(Kind kind) {
  switch (kind) {
    case Kind::mli:
      return {QStringLiteral("Related Molecule Interactions"),
              {QStringLiteral("ID"), QStringLiteral("Molecule 1 ID"), QStringLiteral("Molecule 2 ID")},
              {TesDbField::orvixId, TesDbField::mol1OrvixId, TesDbField::mol2OrvixId}};
    case Kind::cpx:
      return {QStringLiteral("Related Complex Species"),
              {QStringLiteral("ID"), QStringLiteral("Short Name"), QStringLiteral("Full Name")},
              {TesDbField::orvixId, TesDbField::shortName, TesDbField::fullName}};
    case Kind::cpa:
      return {QStringLiteral("Related Complex(es)"),
              {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Species ID"),
               QStringLiteral("Complex State(s)")},
              {TesDbField::orvixId, TesDbField::alias, TesDbField::cpxOrvixId, TesDbField::cpxState}};
    case Kind::trn:
      return {QStringLiteral("Related Complex Transformation(s)"),
              {QStringLiteral("Transformation ID"), QStringLiteral("Source Complex ID"),
               QStringLiteral("Result Complex ID")},
              {TesDbField::orvixId, TesDbField::fromCpxAliasOrvixId, TesDbField::toCpxAliasOrvixId}};
    case Kind::cxi:
      return {QStringLiteral("Related Complex Association(s)"),
              {QStringLiteral("ID"), QStringLiteral("Complex ID 1"), QStringLiteral("Complex ID 2"),
               QStringLiteral("Result Complex ID")},
              {TesDbField::orvixId, TesDbField::cpxAlias1OrvixId, TesDbField::cpxAlias2OrvixId,
               TesDbField::cpxAliasResultOrvixId}};
    case Kind::cad:
      return {QStringLiteral("Related Complex Dissociation(s)"),
              {QStringLiteral("OrvixId"), QStringLiteral("Source Complex ID"), QStringLiteral("Fragement 1 Complex ID"),
               QStringLiteral("Fragment 2 Complex ID")},
              {TesDbField::orvixId, TesDbField::cpxAliasSrcOrvixId, TesDbField::cpxAliasR1OrvixId,
               TesDbField::cpxAliasR2OrvixId}};
  }
  // Reached only for a value outside the enumeration; the empty layout then gives a table with no
  // title and no columns.
  return {};
}

}  // namespace

RelatedItemDetails::RelatedItemDetails(QWidget* parent)
    : QDialog(parent), ui(new Ui::RelatedItemDetailsClass), tableModel_(std::make_unique<QStandardItemModel>()) {
  ui->setupUi(this);
  ui->tableView->setModel(tableModel_.get());
}

// The model is a member and goes before the view, which is a child widget deleted by the base
// class; detaching first keeps the view from holding a model that is being destroyed.
RelatedItemDetails::~RelatedItemDetails() { ui->tableView->setModel(nullptr); }

void RelatedItemDetails::showTable(const QString& title, const QList<QStringList>& rows) {
  if (rows.isEmpty()) return;
  ui->label->setText(title);
  setWindowTitle(title);
  // Clearing drops the header items along with the cells, so the headers have to be set again
  // after it.
  tableModel_->clear();
  const QStringList& header = rows.first();
  for (int column = 0; column < header.size(); ++column)
    tableModel_->setHorizontalHeaderItem(column, new QStandardItem(header.at(column)));
  // Data starts at rows[1] and lands in model row 0, hence row - 1: three rows in the list make a
  // header and two table rows.
  for (int row = 1; row < rows.size(); ++row)
    for (int column = 0; column < rows.at(row).size(); ++column)
      tableModel_->setItem(row - 1, column, new QStandardItem(rows.at(row).at(column)));
  ui->tableView->resizeColumnsToContents();
}

void RelatedItemDetails::showDetails(Kind kind, const QStringList& ids) {
  const TableLayout layout = layoutOf(kind);
  // The header row is always put in, so showTable never sees an empty list from here; with no ids
  // the table shows its headers alone.
  QList<QStringList> rows{layout.header};
  for (const QString& id : ids) {
    // An id without a record gives a row of empty cells.
    const QHash<int, QString> record =
        Tes::dbModel ? tes::related::record(*Tes::dbModel, kind, id) : QHash<int, QString>();
    QStringList cells;
    // A field that the record lacks gives an empty string, which keeps the later cells under their
    // own headers.
    for (int field : layout.fields) cells << record.value(field);
    rows << cells;
  }
  showTable(layout.title, rows);
}

void RelatedItemDetails::showMliDetails(const QStringList& ids) { showDetails(Kind::mli, ids); }
void RelatedItemDetails::showCpxDetails(const QStringList& ids) { showDetails(Kind::cpx, ids); }
void RelatedItemDetails::showCpaDetails(const QStringList& ids) { showDetails(Kind::cpa, ids); }
void RelatedItemDetails::showTrnDetails(const QStringList& ids) { showDetails(Kind::trn, ids); }
void RelatedItemDetails::showCxiDetails(const QStringList& ids) { showDetails(Kind::cxi, ids); }
void RelatedItemDetails::showCadDetails(const QStringList& ids) { showDetails(Kind::cad, ids); }
