/*
 * Turns the texts stored in a model database into the int codes, rates and positions that the
 * in-memory records hold. The word lookups compare against fixed words or the shared tables of the
 * database layer, while numbers and state entries are handed to that layer's own readers and only
 * get a fallback here. Molecule maps take the most care: they are split, read entry by entry and
 * fitted to the sizes of the two complexes. The functions keep no state, so they can be called in
 * any order.
 */
#include "modeldb/model/model_text_codes.h"

#include "common/diagnostics.h"
#include "modeldb/db/stored_codes.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/model/model_records.h"
#include "modeldb/share/tes_model_xml.h"

#include <QStringList>

#include <iterator>

namespace tes::model {

namespace {

const QString kLoaderSignature = QStringLiteral("void TesModel::loadDataFromSqlite()");

}  // namespace

int categoryCode(const QString& text) {
  const auto& categories = tes::db::kMoleculeCategories;
  // The code is the word's index in the table, so reordering kMoleculeCategories would change the
  // codes. An unknown text falls through to 0, the same code as the first category.
  for (std::size_t code = 0; code < categories.size(); ++code)
    if (text == QLatin1String(categories[code])) return static_cast<int>(code);
  return 0;
}

int memAssocStatusCode(const QString& text, const QString& category) {
  return tes::db::isMembraneAssociated(text, category) ? ModelCode::MembraneAssociated : ModelCode::FreelyDiffusing;
}

int locationCode(const QString& text) {
  static const int codes[] = {ModelCode::LocationOutsideMembrane, ModelCode::LocationInsideMembrane,
                              ModelCode::LocationInMembrane};
  // Codes and words are paired by index. This catches a location added or removed on one side
  // only, but not a changed order.
  static_assert(std::size(codes) == tes::db::kLocations.size());
  for (std::size_t i = 0; i < tes::db::kLocations.size(); ++i)
    if (text == QLatin1String(tes::db::kLocations[i])) return codes[i];
  return ModelCode::LocationNotStated;
}

int bindingOrientationCode(const QString& text) {
  if (text.isEmpty() || text == QLatin1String("no")) return ModelCode::OrientationNone;
  if (text == QLatin1String("cis")) return ModelCode::OrientationCis;
  if (text == QLatin1String("trans")) return ModelCode::OrientationTrans;
  tes::diag::line(QStringLiteral("Error found void TesModel::loadDataFromSqlite() for orientation \"%1\"").arg(text));
  return ModelCode::OrientationUnknown;
}

// Unlike bindingOrientationCode, an unknown text is taken as no orientation without a diagnostic
// line.
int ruleOrientationCode(const QString& text) {
  if (text == QLatin1String("cis")) return ModelCode::OrientationCis;
  if (text == QLatin1String("trans")) return ModelCode::OrientationTrans;
  return ModelCode::OrientationNone;
}

std::optional<int> assocTypeCode(const QString& text) {
  if (text == QLatin1String("2D")) return ModelCode::Assoc2D;
  if (text == QLatin1String("3D")) return ModelCode::Assoc3D;
  if (text == QLatin1String("Intra Complex")) return ModelCode::IntraComplex;
  tes::diag::line(QStringLiteral("Error found in TesModel::loadDataFromSqlite while handling association rate unit"));
  return std::nullopt;
}

int dissocTypeCode(const QString& text) {
  return text == QLatin1String("Intra Complex") ? ModelCode::IntraComplex : ModelCode::DissocBetweenComplexes;
}

// The records hold an alias's state values as the one reader of state
// lists gives them.
static_assert(ModelCode::StateDontCare == TesModelXml::kDontCare && ModelCode::StateOn == TesModelXml::kActive &&
              ModelCode::StateOff == TesModelXml::kInactive);

// Passed on untranslated, which holds only while the static_assert above does.
int stateEntryCode(const QString& entry) { return TesModelXml::stateEntryValue(entry); }

// The fallback makes an unreadable text indistinguishable from a stored zero.
double storedNumber(const QString& text, tes::db::RateColumn column) {
  return tes::db::storedRate(text, column).value_or(0.0);
}

int storedPosition(const QString& text) { return tes::db::storedPositionNumber(text).value_or(-1); }

// With fromCount 3 and toCount 4, "1;;5" gives 1, 0, 0: the empty entry prints nonNumericLine and
// 5 is reported as out of range. An empty code still splits into one empty part, so with an
// unknown fromCount it gives a single 0.
QVector<int> molMapEntries(const QString& code, int fromCount, int toCount, const QString& nonNumericLine) {
  const QStringList parts = code.split(QLatin1Char(';'), Qt::KeepEmptyParts);
  if (fromCount < 0) fromCount = parts.size();  // the complex is unknown: take the code as it stands
  if (parts.size() != fromCount)
    tes::diag::line(QStringLiteral("Error found at %1: molecule map \"%2\" has %3 entries for %4 molecules")
                        .arg(kLoaderSignature, code)
                        .arg(parts.size())
                        .arg(fromCount));
  // Sized by the complex rather than by the code and zeroed first, so entries that are missing or
  // skipped below already hold their 0.
  QVector<int> entries(fromCount, 0);
  for (int i = 0; i < entries.size() && i < parts.size(); ++i) {
    // Read as every stored position is: "1.0" is 1; an empty entry gives no position here.
    const std::optional<int> read =
        parts[i].isEmpty() ? std::nullopt : tes::db::storedPositionNumber(parts[i]);
    if (!read) {
      tes::diag::line(nonNumericLine);
      continue;
    }
    const int position = *read;
    // A negative toCount switches the range check off, and a toCount of 0 rejects every position.
    if (toCount >= 0 && (position < 0 || position >= toCount)) {
      tes::diag::line(QStringLiteral("Error found at %1: molecule map \"%2\" names position %3 of a complex of %4 "
                                     "molecules")
                          .arg(kLoaderSignature, code)
                          .arg(position)
                          .arg(toCount));
      continue;
    }
    entries[i] = position;
  }
  return entries;
}

}  // namespace tes::model
