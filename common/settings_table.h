#pragma once
// A program's settings in the Qt settings store are outside input like its
// files: the user, an installation or another program may have put any text
// there. Each program declares every setting it reads in one table (its
// kind, the numbers it holds, the words of a code, what an empty text means)
// and reads them only through it. A stored value the declaration does not
// hold is named in a box (the setting and the stored text), once per text in
// a run, and the program goes on with the setting's default: the store is no
// document of the user's, so the stored text is left as it is and not used.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

class QSettings;

namespace tes {

struct SettingDeclaration {
  enum class Kind {
    text,         // any text; `emptyMeans` says what an empty one stands for
    textList,     // a list of texts (a single text is a list of one)
    wholeNumber,  // a whole number from `bottom` to `top`, in the C form
    size,         // a width and a height, each from `bottom` to `top`
  };

  QString name;
  Kind kind = Kind::text;
  int bottom = 0;
  int top = 0;
  // The meaning of each number of a code ("0" -> "none"); empty for a plain
  // number. A code holds only the numbers it has words for.
  QMap<int, QString> words;
  QVariant whenAbsent;
  QString emptyMeans;  // texts: what an empty stored text stands for
  QString meaning;     // what the setting is for, in a word or two

  // The value `stored` stands for; none where this declaration does not
  // hold it, with the reason in `why` ("is above 2: ...").
  std::optional<QVariant> valueOf(const QVariant& stored, QString* why) const;
  // The default as the box names it: "1 (the last size)".
  QString defaultText() const;
};

class SettingsTable {
 public:
  // `program` names the program in the box ("Netwright").
  SettingsTable(QString program, QList<SettingDeclaration> declarations);

  const QString& program() const { return program_; }
  const QList<SettingDeclaration>& declarations() const { return declarations_; }
  // None for a name the table does not declare.
  const SettingDeclaration* declaration(const QString& name) const;

  // The setting `name`, stored under `key` in `store`: its value where the
  // declaration holds it, its default where it is absent or refused (then
  // named in a box, once per stored text in this run). A name the table
  // does not declare is a programming error and ends the process.
  QVariant read(const QSettings& store, const QString& key, const QString& name) const;

 private:
  QString program_;
  QList<SettingDeclaration> declarations_;
};

// Forgets which refused settings were named in this run, so that they are
// named again (a fresh settings store in a test).
void forgetNamedSettingRefusals();

// The stored text as a box shows it: "7", "" for an empty text, "20 x 15".
QString storedSettingText(const QVariant& stored);

// The text of the box that names a refused setting, and its details.
struct SettingRefusal {
  QString text;
  QString informativeText;
};
SettingRefusal settingRefusal(const QString& program, const SettingDeclaration& declaration, const QVariant& stored,
                              const QString& why);

}  // namespace tes
