/*
 * Reads, checks and writes a program's stored settings against its declarations. Each read passes
 * through valueOrRefusal, where valueOf either turns the stored value into one of the declared
 * kind or gives a reason, and a refused value is replaced by the default. Refusals are gathered in
 * a list, worded by settingRefusal and shown in one box by the current Prompter. The text quoted
 * there comes from the settings file itself where it can be found, since QSettings hands out only
 * its own reading. The record of refusals already shown is shared by all tables, under a mutex.
 */
#include "common/settings_table.h"

#include "common/c_numbers.h"
#include "common/fatal.h"
#include "common/number_range.h"
#include "common/prompter.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <utility>

namespace tes {

namespace {

// Codes 0 and 1 with the words off and on give "0 (off), 1 (on)".
QString codeWords(const SettingDeclaration& declaration) {
  QStringList words;
  for (auto it = declaration.words.begin(); it != declaration.words.end(); ++it)
    words << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
  return words.join(QStringLiteral(", "));
}

// Why `number` is no number of the declaration; empty where it is one.
QString numberRefusal(const SettingDeclaration& declaration, const QString& quantity, int number) {
  const NumberRange range = NumberRange::between(quantity, declaration.bottom, declaration.top);
  // The codes are tested first so that the refusal lists the allowed ones instead of a range. A
  // declared code must still lie between bottom and top.
  if (!declaration.words.isEmpty() && !declaration.words.contains(number))
    return QStringLiteral("is not one of the codes of %1: %2").arg(declaration.name, codeWords(declaration));
  if (!range.holds(number)) return range.refusal(number);
  return {};
}

std::optional<int> wholeNumberOf(const QString& text) {
  // Text beyond the range of int also leaves ok false, so "99999999999" is refused and not cut to
  // fit.
  bool ok = false;
  const int number = typedNumberLocale().toInt(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return number;
}

// Boxes already shown in this run, by program, setting and stored text.
QMutex shownMutex;
// Callers hold shownMutex for as long as they use the returned set.
QSet<QString>& shownRefusals() {
  static QSet<QString> shown;
  return shown;
}

// A key or section as Qt writes it in a settings file: "\\" for "/", "%XX"
// and "%UXXXX" for other characters than letters, digits, "_", "-", ".".
QString iniUnescapedKey(const QString& escaped) {
  QString key;
  for (int i = 0; i < escaped.size(); ++i) {
    const QChar c = escaped.at(i);
    if (c == QLatin1Char('\\')) {
      key += QLatin1Char('/');
      continue;
    }
    // "%20" carries two hex digits and gives a space; "%U20AC" carries four and gives the euro
    // sign.
    const bool wide = c == QLatin1Char('%') && escaped.mid(i + 1, 1) == QLatin1String("U");
    const int digits = wide ? 4 : 2;
    bool ok = false;
    const ushort code = c == QLatin1Char('%') ? escaped.mid(i + (wide ? 2 : 1), digits).toUShort(&ok, 16) : 0;
    // ok stays false for an ordinary character and for a "%" without hex digits behind it, and
    // both are then copied as they stand.
    if (ok) {
      key += QChar(code);
      // Moves to the last character of the escape, as the loop's own step goes past it: 2 on for
      // "%20", 5 on for "%U20AC".
      i += digits + (wide ? 1 : 0);
    } else {
      key += c;
    }
  }
  return key;
}

// A key as the store compares it: without slashes at its ends or doubled.
QString normalizedKey(const QString& key) {
  // "/a//b/" becomes "a/b", so keys spelled differently but stored alike compare equal.
  return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// A value's text as the user wrote it: Qt's quotes (around a text holding
// a comma) and escapes undone, its commas and "@" forms kept as written.
QString unquotedIniValue(const QString& raw) {
  QString text;
  for (int i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (c == QLatin1Char('"')) continue;
    if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
      // Taking the escaped character here keeps a \" in the text, which the test for bare quotes
      // above would otherwise drop. A lone backslash at the end is copied as it is.
      const QChar next = raw.at(++i);
      if (next == QLatin1Char('n')) text += QLatin1Char('\n');
      else if (next == QLatin1Char('t')) text += QLatin1Char('\t');
      else if (next == QLatin1Char('r')) text += QLatin1Char('\r');
      else text += next;
      continue;
    }
    text += c;
  }
  return text;
}

// The text of `key`'s line in the store's file, after its "="; none where
// the store is no file of the form Qt writes or has no such line.
std::optional<QString> iniFileText(const QSettings& store, const QString& key) {
  if (store.format() != QSettings::NativeFormat && store.format() != QSettings::IniFormat) return std::nullopt;
  QFile file(store.fileName());
  // A native store that is no file, such as the Windows registry, ends here, and the caller falls
  // back on the value as QSettings reads it.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString wanted = normalizedKey(key);
  QString section;
  // The search runs to the end of the file, so the last of several lines with the same key wins.
  std::optional<QString> found;
  for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2);
      // "[General]" holds the keys outside any group; a group of that name is "[%General]".
      section = name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString()
                : name == QLatin1String("%General")                             ? name.mid(1)
                                                                                : iniUnescapedKey(name);
      continue;
    }
    // Qt writes an "=" inside a key as "%3D", so the first plain one ends the name; later ones
    // belong to the value.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString name = iniUnescapedKey(line.left(equals).trimmed());
    if (normalizedKey(section.isEmpty() ? name : section + QLatin1Char('/') + name) == wanted)
      found = unquotedIniValue(line.mid(equals + 1).trimmed());
  }
  return found;
}

}  // namespace

// Returns a value exactly when the reason is empty. `why` may be null; otherwise it is written on
// success too, with an empty text.
std::optional<QVariant> SettingDeclaration::valueOf(const QVariant& stored, QString* why) const {
  QString reason;
  std::optional<QVariant> value;
  switch (kind) {
    // A list also claims to convert to QString, so it is ruled out by its type. Qt reads an
    // unquoted text with a comma as such a list.
    case Kind::text:
      if (stored.canConvert<QString>() && stored.userType() != QMetaType::QStringList)
        value = stored.toString();
      else
        reason = QStringLiteral("is no text");
      break;
    // A single text is accepted as well, since Qt reads a list of one entry back as a plain text;
    // toStringList makes it a list again.
    case Kind::textList:
      // The store writes an empty list as no value at all ("@Invalid()").
      if (!stored.isValid())
        value = QStringList();
      else if (stored.userType() == QMetaType::QStringList || stored.canConvert<QString>())
        value = stored.toStringList();
      else
        reason = QStringLiteral("is no list of texts");
      break;
    case Kind::wholeNumber: {
      // A settings file gives numbers back as text, so a number is judged by its text form. "1,5"
      // arrives as a list and is refused.
      const bool textual = stored.canConvert<QString>() && stored.userType() != QMetaType::QStringList;
      const std::optional<int> number = textual ? wholeNumberOf(stored.toString()) : std::nullopt;
      // The last branch stores numberRefusal's answer in `reason` and tests it at once: an empty
      // answer accepts the number, any other is left as the reason.
      if (!number)
        reason = QStringLiteral("is no whole number: %1 holds a whole number in the C form, as \"%2\"")
                     .arg(name)
                     .arg(whenAbsent.toInt());
      else if ((reason = numberRefusal(*this, name, *number)).isEmpty())
        value = *number;
      break;
    }
    case Kind::size: {
      // Only a value Qt has already decoded as a QSize passes; a text such as "800x600" is not
      // parsed.
      if (stored.userType() != QMetaType::QSize) {
        reason = QStringLiteral("is no size: %1 holds a width and a height").arg(name);
        break;
      }
      const QSize size = stored.toSize();
      // Width and height share the declaration's one range. The height is checked only if the
      // width passes, so the reason names one of them.
      reason = numberRefusal(*this, QStringLiteral("its width"), size.width());
      if (reason.isEmpty()) reason = numberRefusal(*this, QStringLiteral("its height"), size.height());
      if (reason.isEmpty()) value = size;
      break;
    }
  }
  if (why) *why = reason;
  return value;
}

QString SettingDeclaration::defaultText() const {
  const QString text = storedSettingText(whenAbsent);
  if (kind == Kind::wholeNumber && words.contains(whenAbsent.toInt()))
    return QStringLiteral("%1 (%2)").arg(text, words.value(whenAbsent.toInt()));
  if (text.isEmpty() && !emptyMeans.isEmpty()) return emptyMeans;
  return text;
}

SettingsTable::SettingsTable(QString program, QList<SettingDeclaration> declarations)
    : program_(std::move(program)), declarations_(std::move(declarations)) {}

// The pointer leads into the table's own list, and refused settings carry it on, so it is good
// only while the table lives. Null means the name is not declared.
const SettingDeclaration* SettingsTable::declaration(const QString& name) const {
  for (const SettingDeclaration& declaration : declarations_)
    if (declaration.name == name) return &declaration;
  return nullptr;
}

const SettingDeclaration& SettingsTable::declared(const QString& name) const {
  const SettingDeclaration* found = declaration(name);
  // An undeclared name is an error in the program, not in the user's file, so it ends the run with
  // code 1. The line below relies on fatalExit not returning.
  if (!found) fatalExit(QStringLiteral("Error found at the settings of ") + program_ + QStringLiteral(": ") + name +
                            QStringLiteral(" is used without a declaration"),
                        1);
  return *found;
}

QVariant SettingsTable::valueOrRefusal(const QSettings& store, const QString& key,
                                       const SettingDeclaration& declaration, QList<RefusedSetting>* refused) const {
  // An absent key is the normal first-run case and gives the default without a refusal. `key` is
  // the place in the store and `name` the declaration, so several keys may share one declaration.
  if (!store.contains(key)) return declaration.whenAbsent;
  QString why;
  const QVariant stored = store.value(key);
  if (const std::optional<QVariant> value = declaration.valueOf(stored, &why)) return *value;
  // Named once per value as Qt reads it: Qt writes the whole file again in
  // its reading at the next write of any setting ("@Size(a b)" becomes
  // "@Size(0 0)"), which is the same value to the program.
  const QString shownKey = program_ + QLatin1Char('\n') + declaration.name + QLatin1Char('\n') + storedSettingText(stored);
  // The lock covers both the lookup and the insertion, so two threads cannot both report the same
  // value. It ends with this function, before the caller shows the box; a read made while the box
  // is open would otherwise wait on it.
  QMutexLocker lock(&shownMutex);
  if (!shownRefusals().contains(shownKey)) {
    shownRefusals().insert(shownKey);
    // The box quotes the line as the user wrote it, while the record above uses Qt's reading of
    // it.
    refused->append({&declaration, storedSettingText(store, key), why});
  }
  return declaration.whenAbsent;
}

void SettingsTable::show(const QList<RefusedSetting>& refused) const {
  if (refused.isEmpty()) return;
  const SettingRefusal refusal = settingRefusal(program_, refused);
  Prompter::Message message;
  message.icon = Prompter::Icon::Warning;
  message.title = program_;
  message.text = refusal.text;
  message.informativeText = refusal.informativeText;
  // Stored texts come from a file and may hold "<" or "&", which must appear as typed.
  message.plainText = true;
  Prompter::current().ask(message);
}

QVariant SettingsTable::read(const QSettings& store, const QString& key, const QString& name) const {
  QList<RefusedSetting> refused;
  const QVariant value = valueOrRefusal(store, key, declared(name), &refused);
  show(refused);
  return value;
}

// Reads each setting only to collect its refusal and drops the value, so that one box covers them
// all. A later read of the same refused value then stays silent but still gives the default.
void SettingsTable::nameRefused(const QSettings& store, const QList<QPair<QString, QString>>& keysAndNames) const {
  QList<RefusedSetting> refused;
  for (const auto& [key, name] : keysAndNames) valueOrRefusal(store, key, declared(name), &refused);
  show(refused);
}

void SettingsTable::write(QSettings& store, const QString& key, const QString& name, const QVariant& value) const {
  // Called only for its check of the name. The value is stored as given and is judged at the next
  // read.
  declared(name);
  store.setValue(key, value);
}

void SettingsTable::remove(QSettings& store, const QString& key, const QString& name) const {
  declared(name);
  store.remove(key);
}

// After this, a value refused earlier is named again at its next read.
void forgetNamedSettingRefusals() {
  QMutexLocker lock(&shownMutex);
  shownRefusals().clear();
}

QString storedSettingText(const QVariant& stored) {
  // A QSize has no text form in QVariant, so 800 by 600 is spelled "800 x 600" here.
  if (stored.userType() == QMetaType::QSize)
    return QStringLiteral("%1 x %2").arg(stored.toSize().width()).arg(stored.toSize().height());
  if (stored.userType() == QMetaType::QStringList) return stored.toStringList().join(QStringLiteral(", "));
  return stored.toString();
}

QString storedSettingText(const QSettings& store, const QString& key) {
  if (const std::optional<QString> text = iniFileText(store, key)) return *text;
  return storedSettingText(store.value(key));
}

SettingRefusal settingRefusal(const QString& program, const QList<RefusedSetting>& refused) {
  SettingRefusal refusal;
  // Expects at least one entry, which show ensures by returning early on an empty list.
  if (refused.size() == 1) {
    const RefusedSetting& one = refused.first();
    // Passing all texts in one arg call fills the places in a single pass, so a "%1" inside a
    // stored text is not taken for a place to fill.
    refusal.text = QStringLiteral("%1 did not use its setting %2: \"%3\" %4.")
                       .arg(program, one.declaration->name, one.storedText, one.why);
    refusal.informativeText = QStringLiteral("%1 goes on with the setting's default, %2, and leaves the stored "
                                             "text as it is until the setting is stored anew.")
                                  .arg(program, one.declaration->defaultText());
    return refusal;
  }
  QStringList names, lines, defaults;
  for (const RefusedSetting& one : refused) {
    names << one.declaration->name;
    lines << QStringLiteral("%1: \"%2\" %3.").arg(one.declaration->name, one.storedText, one.why);
    defaults << QStringLiteral("%1 %2").arg(one.declaration->name, one.declaration->defaultText());
  }
  // Here the calls are chained, and the lines with the stored texts go in last so that no later
  // arg can replace a "%" sequence in them.
  refusal.text = QStringLiteral("%1 did not use %2 of its settings:\n%3")
                     .arg(program)
                     .arg(refused.size())
                     .arg(lines.join(QLatin1Char('\n')));
  refusal.informativeText = QStringLiteral("%1 goes on with each setting's default (%2) and leaves the stored texts "
                                           "as they are until each setting is stored anew.")
                                .arg(program, defaults.join(QStringLiteral(", ")));
  return refusal;
}

}  // namespace tes
