/*
 * Builds the texts and codes a summary row shows for one entity, and reads from the model database
 * only the few columns they need. An entity is named by its kind code and orvix id. For a rule,
 * rateRecord fetches the rate columns keyed by field, and rateText turns that hash into a rate
 * with its unit. rowText joins name, id, rate and suffix into the visible line, while rowData
 * joins kind and id into the text the row carries. The functions keep no state apart from one
 * constant table, and a kind they don't know gives an empty or undefined answer.
 */
#include "modeler/summary/summary_row.h"

#include "modeler/browser/long_text.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeler/entities/sdc.h"

#include <QLocale>

namespace summary_row {

bool isRule(const QString& kind) {
  return kind == QLatin1String("trn") || kind == QLatin1String("cai") || kind == QLatin1String("cad");
}

QString rateText(const QString& kind, const QHash<int, QString>& record) {
  if (kind == QLatin1String("trn"))
    return record.value(TesDbField::transformationRate) + TesShare::getUnit(TesShare::FirstOrderRateUnit);
  if (kind == QLatin1String("cad"))
    return record.value(TesDbField::dissocRate) + TesShare::getUnit(TesShare::FirstOrderRateUnit);
  if (kind == QLatin1String("cai")) {
    // The type picks the unit, so both fields must be in the record. A rate of 4.5 with type "3D"
    // gives "4.5", a space and the second order unit; a type other than "2D" and "3D" falls
    // through to the first order unit, appended without a space.
    const QString rate = record.value(TesDbField::assocRate);
    const QString type = record.value(TesDbField::assocType);
    if (type == QLatin1String("2D")) return rate + QLatin1Char(' ') + TesShare::getUnit(TesShare::DiffusionCoefficientUnit);
    if (type == QLatin1String("3D")) return rate + QLatin1Char(' ') + TesShare::getUnit(TesShare::SecondOrderRateUnit);
    return rate + TesShare::getUnit(TesShare::FirstOrderRateUnit);
  }
  return QString();
}

QString rowText(const QString& name, const QString& orvixId, const QString& rate, const QString& suffix) {
  // With no rate and no suffix, the name A and the id mol-000001 give "A (TessID:mol-000001)".
  QString text = name + QStringLiteral(" (TessID:") + orvixId;
  if (!rate.isEmpty()) text += QStringLiteral(", rate:") + rate;
  text += QLatin1Char(')');
  if (!suffix.isEmpty()) text += QStringLiteral(" [") + suffix + QLatin1Char(']');
  return text;
}

QHash<int, QString> rateRecord(TesDbSqliteModel& db, const QString& kind, const QString& orvixId) {
  // The keys stand in the order of the selected columns, and rateText looks the values up by the
  // same keys, so query, key list and rateText change together.
  const auto read = [&](const QString& sql, const QVector<int>& keys) {
    tes::db::Statement select = db.statement(sql);
    return select.bind(orvixId).record(keys);
  };
  if (kind == QLatin1String("trn"))
    return read(QStringLiteral("select transformationRate from trn where orvixId = ?"),
                {TesDbField::transformationRate});
  if (kind == QLatin1String("cai"))
    return read(QStringLiteral("select assocRate, assocType from cxi where orvixId = ?"),
                {TesDbField::assocRate, TesDbField::assocType});
  if (kind == QLatin1String("cad"))
    return read(QStringLiteral("select dissocRate from cad where orvixId = ?"), {TesDbField::dissocRate});
  return {};
}

tes::db::ListedName listedName(TesDbSqliteModel& db, const QString& kind, const QString& orvixId) {
  // Kind code and table name differ for "cpa", kept in cpxAlias, and "cai", kept in cxi. A kind
  // left out here gets an empty name without a query.
  static const QHash<QString, QString> tables{{QStringLiteral("mol"), QStringLiteral("mol")},
                                              {QStringLiteral("mli"), QStringLiteral("mli")},
                                              {QStringLiteral("cpx"), QStringLiteral("cpx")},
                                              {QStringLiteral("cpa"), QStringLiteral("cpxAlias")},
                                              {QStringLiteral("trn"), QStringLiteral("trn")},
                                              {QStringLiteral("cai"), QStringLiteral("cxi")},
                                              {QStringLiteral("cad"), QStringLiteral("cad")}};
  const auto table = tables.constFind(kind);
  if (table == tables.constEnd()) return {};
  return tes::db::listedNameOf(db, table.value(), orvixId, tes::long_text::kListedNameLength);
}

int iconType(const QString& kind) {
  if (kind == QLatin1String("mol")) return tesSdcType::mol;
  if (kind == QLatin1String("cpx")) return tesSdcType::cpx;
  if (kind == QLatin1String("cpa")) return tesSdcType::cpxAlias;
  // Interactions and rules end here as well as unknown kinds.
  return tesSdcType::undefined;
}

QString shortenedNameNote(int length) {
  // The editor pages hold what a line edit holds; a longer name is shortened there too.
  const QString where = length > tes::long_text::kEditableNameLength ? QStringLiteral("here and in its editor page")
                                                                      : QStringLiteral("here and whole in its editor page");
  return QStringLiteral("The name has %1 characters; it is shown shortened %2.")
      .arg(QLocale(QLocale::English).toString(length), where);
}

QString rowData(const QString& kind, const QString& orvixId) { return kind + QLatin1Char(';') + orvixId; }

}  // namespace summary_row
