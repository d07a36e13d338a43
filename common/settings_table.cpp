#include "common/settings_table.h"

#include "common/c_numbers.h"
#include "common/fatal.h"
#include "common/number_range.h"
#include "common/prompter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <utility>

namespace tes {

namespace {

QString codeWords(const SettingDeclaration& declaration) {
  QStringList words;
  for (auto it = declaration.words.begin(); it != declaration.words.end(); ++it)
    words << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
  return words.join(QStringLiteral(", "));
}

// Why `number` is no number of the declaration; empty where it is one.
QString numberRefusal(const SettingDeclaration& declaration, const QString& quantity, int number) {
  const NumberRange range = NumberRange::between(quantity, declaration.bottom, declaration.top);
  if (!declaration.words.isEmpty() && !declaration.words.contains(number))
    return QStringLiteral("is not one of the codes of %1: %2").arg(declaration.name, codeWords(declaration));
  if (!range.holds(number)) return range.refusal(number);
  return {};
}

std::optional<int> wholeNumberOf(const QString& text) {
  bool ok = false;
  const int number = typedNumberLocale().toInt(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return number;
}

// Boxes already shown in this run, by program, setting and stored text.
QMutex shownMutex;
QSet<QString>& shownRefusals() {
  static QSet<QString> shown;
  return shown;
}

}  // namespace

std::optional<QVariant> SettingDeclaration::valueOf(const QVariant& stored, QString* why) const {
  QString reason;
  std::optional<QVariant> value;
  switch (kind) {
    case Kind::text:
      if (stored.canConvert<QString>() && stored.userType() != QMetaType::QStringList)
        value = stored.toString();
      else
        reason = QStringLiteral("is no text");
      break;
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
      const bool textual = stored.canConvert<QString>() && stored.userType() != QMetaType::QStringList;
      const std::optional<int> number = textual ? wholeNumberOf(stored.toString()) : std::nullopt;
      if (!number)
        reason = QStringLiteral("is no whole number: %1 holds a whole number in the C form, as \"%2\"")
                     .arg(name)
                     .arg(whenAbsent.toInt());
      else if ((reason = numberRefusal(*this, name, *number)).isEmpty())
        value = *number;
      break;
    }
    case Kind::size: {
      if (stored.userType() != QMetaType::QSize) {
        reason = QStringLiteral("is no size: %1 holds a width and a height").arg(name);
        break;
      }
      const QSize size = stored.toSize();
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

const SettingDeclaration* SettingsTable::declaration(const QString& name) const {
  for (const SettingDeclaration& declaration : declarations_)
    if (declaration.name == name) return &declaration;
  return nullptr;
}

QVariant SettingsTable::read(const QSettings& store, const QString& key, const QString& name) const {
  const SettingDeclaration* declared = declaration(name);
  if (!declared) fatalExit(QStringLiteral("Error found at the settings of ") + program_ + QStringLiteral(": ") + name +
                               QStringLiteral(" is read without a declaration"),
                           1);
  if (!store.contains(key)) return declared->whenAbsent;
  const QVariant stored = store.value(key);
  QString why;
  if (const std::optional<QVariant> value = declared->valueOf(stored, &why)) return *value;
  const QString shownKey = program_ + QLatin1Char('\n') + name + QLatin1Char('\n') + storedSettingText(stored);
  bool first = false;
  {
    QMutexLocker lock(&shownMutex);
    if (!shownRefusals().contains(shownKey)) {
      shownRefusals().insert(shownKey);
      first = true;
    }
  }
  if (first) {
    const SettingRefusal refusal = settingRefusal(program_, *declared, stored, why);
    Prompter::Message message;
    message.icon = Prompter::Icon::Warning;
    message.title = program_;
    message.text = refusal.text;
    message.informativeText = refusal.informativeText;
    message.plainText = true;
    Prompter::current().ask(message);
  }
  return declared->whenAbsent;
}

void forgetNamedSettingRefusals() {
  QMutexLocker lock(&shownMutex);
  shownRefusals().clear();
}

QString storedSettingText(const QVariant& stored) {
  if (stored.userType() == QMetaType::QSize)
    return QStringLiteral("%1 x %2").arg(stored.toSize().width()).arg(stored.toSize().height());
  if (stored.userType() == QMetaType::QStringList) return stored.toStringList().join(QStringLiteral(", "));
  return stored.toString();
}

SettingRefusal settingRefusal(const QString& program, const SettingDeclaration& declaration, const QVariant& stored,
                              const QString& why) {
  SettingRefusal refusal;
  refusal.text = QStringLiteral("%1 did not use its setting %2: \"%3\" %4.")
                     .arg(program, declaration.name, storedSettingText(stored), why);
  refusal.informativeText = QStringLiteral("%1 goes on with the setting's default, %2, and leaves the stored "
                                           "text as it is until the setting is stored anew.")
                                .arg(program, declaration.defaultText());
  return refusal;
}

}  // namespace tes
