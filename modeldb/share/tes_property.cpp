/*
 * Looks up settings in a text resource, by key name or by number. A number is first turned into
 * its key name through the table, and from there both ways share one path: open the resource, scan
 * its lines, return the trimmed value. Lists are the same value split afterwards. Failures come
 * back as empty results, so a caller cannot tell a missing key from an empty value.
 */
#include "modeldb/share/tes_property.h"

#include "common/diagnostics.h"

#include <QFile>
#include <QTextStream>

#include <array>

namespace tes {
namespace {

// Key names by property id: index 0 holds id 1.
constexpr std::array<const char*, kLastPropertyId> kPropertyKeys = {
    "model_tag_current",
    "model_tag_reference",
    "model_tag_no",
    "model_tag_all",
    "mol_tag_orvix",
    "mcp_tag_orvix",
    "molecule_types",
    "molecule_categories",
    "molecule_categories_freelyDiff",
    "mol_name_tag_molecule",
    "mol_name_tag_moleculeComponent",
    "mol_name_tag_bindingSite",
    "mol_window_title_molecule",
    "mol_window_title_moleculeComponent",
    "mol_window_title_bindingSite",
    "mcp_locations",
    "mol_binding_tag_orvix",
    "bst_tag_orvix",
    "mli_tag_orvix",
    "bdi_tag_orvix",
    "cpx_tag_orvix",
    "cxi_tag_orvix",
    "cbi_tag_orvix",
    "trn_tag_orvix",
    "cel_tag_orvix",
    "autosave_timer_interval",
    "cpx_alias_tag_orvix",
    "cad_tag_orvix",
    "msg1",
    "msg2",
    "msg3",
    "msg4",
    "msg5",
    "msg6",
    "msg7",
    "data_dir",
    "data_dir_system",
    "data_dir_user",
    "data_dir_temp",
    "data_file_predefined_db",
    "data_file_default_db",
    "data_file_predefined_dbName",
    "data_file_default_dbName",
    "data_file_temp_db",
    "data_file_failure_bak_db",
    "data_log_dir",
    "data_log_db_history",
    "data_log_error",
    "data_log_debug",
    "application_name",
    "organization_name",
    "organization_domain",
    "version",
    "diffCoffDefaultMemAssoc",
    "diffCoffDefaultReceptor",
    "diffCoffDefaultFreelyDiff",
    "mliAssocRateDefault",
    "mliDissocRateDefault",
    "recentFileList",
    "defaultDataFolder",
    "defaultDataFileFilter",
    "defaultScreenSize",
    "defaultScreenWidth",
    "defaultScreenHeight",
    "screenSizeSet",
    "lastScreenSize",
    "startScreenSize",
    "startPage",
    "lastModel",
    "lastPage",
};

}  // namespace

QString propertyResourcePath() { return QStringLiteral(":/property/tes.property"); }

QString getProperty(const QString& key) {
  if (key.isEmpty()) return QString();
  QFile resource(propertyResourcePath());
  if (!resource.open(QIODevice::ReadOnly | QIODevice::Text)) {
    // The debug line is the only sign of an unreadable resource; the caller just gets an empty
    // value.
    diag::line(QStringLiteral("Can't read file ") + propertyResourcePath());
    return QString();
  }
  return detail::findPropertyValue(resource, key);
}

QString getProperty(int propertyId) {
  const QString key = getPropertyTag(propertyId);
  // An id out of range ends here, without the resource being opened.
  return key.isEmpty() ? QString() : getProperty(key);
}

QString getPropertyTag(int propertyId) {
  // This test keeps the table index below within bounds, from 0 for id 1 to 69 for id 70.
  if (propertyId < kFirstPropertyId || propertyId > kLastPropertyId) {
    diag::line(QStringLiteral("Error found QString tes::getPropertyTag(int enumId), exception cought"));
    return QString();
  }
  // The table must keep the order of the ids: 48 (DataLogError) reads index 47, "data_log_error".
  // A name too many does not compile, but one too few would leave a null pointer at the end, and a
  // swapped pair would answer with the wrong setting.
  return QString::fromLatin1(kPropertyKeys[static_cast<std::size_t>(propertyId - kFirstPropertyId)]);
}

QStringList getPropertyList(const QString& key) { return detail::splitPropertyList(getProperty(key)); }

QStringList getPropertyList(int propertyId) {
  const QString key = getPropertyTag(propertyId);
  return key.isEmpty() ? QStringList() : getPropertyList(key);
}

namespace detail {

// The device must already be open for reading, and the scan starts where it stands. It stops at
// the first match, so of two lines with the same key the later one has no effect.
QString findPropertyValue(QIODevice& device, const QString& key) {
  QTextStream in(&device);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // Only a line that begins with the sign is a comment; after a value it is part of the value.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList pieces = line.split(QLatin1Char('='));
    // A line without an equals sign names no value: it never matches.
    if (pieces.size() < 2) continue;
    // Both sides are trimmed, so spaces around the equals sign do not matter; the case of the key
    // does.
    if (pieces.at(0).trimmed() == key) return pieces.at(1).trimmed();
  }
  return QString();
}

// "a, b,,c" gives a, b and c. An empty value splits into one empty piece, which is dropped, so the
// list is empty.
QStringList splitPropertyList(const QString& value) {
  QStringList items;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    const QString item = piece.trimmed();
    if (!item.isEmpty()) items << item;
  }
  return items;
}

}  // namespace detail
}  // namespace tes
