#pragma once
// A program's settings in the Qt settings store are outside input like its
// files: the user, an installation or another program may have put any text
// there. Each program declares every setting it reads or writes in one table
// (its kind, the numbers it holds, the words of a code, what an empty text
// means) and reads, writes and removes them only through it. A stored value
// the declaration does not hold is named in a box (the setting and the text
// the store's file holds), once per text in a run, and the program goes on
// with the setting's default: the store is no document of the user's, so the
// stored text is left as it is and not used.

#include <QList>
#include <QMap>
#include <QPair>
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

// One refused setting: its declaration, the text its store holds and why
// the declaration does not hold it.
struct RefusedSetting {
  const SettingDeclaration* declaration = nullptr;
  QString storedText;
  QString why;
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
  // Reads each setting (its key and name) once and names those refused, and
  // not named before in this run, in one box.
  void nameRefused(const QSettings& store, const QList<QPair<QString, QString>>& keysAndNames) const;
  // Stores `value` as the setting `name` under `key`, as given. A name the
  // table does not declare ends the process.
  void write(QSettings& store, const QString& key, const QString& name, const QVariant& value) const;
  // Removes the setting `name` stored under `key`, which then reads as its
  // default. A name the table does not declare ends the process.
  void remove(QSettings& store, const QString& key, const QString& name) const;

 private:
  const SettingDeclaration& declared(const QString& name) const;
  // The value of the setting, or its refusal where it is not named yet in
  // this run (the caller names it); the default in both cases.
  QVariant valueOrRefusal(const QSettings& store, const QString& key, const SettingDeclaration& declaration,
                          QList<RefusedSetting>* refused) const;
  void show(const QList<RefusedSetting>& refused) const;

  QString program_;
  QList<SettingDeclaration> declarations_;
};

// Forgets which refused settings were named in this run, so that they are
// named again (a fresh settings store in a test).
void forgetNamedSettingRefusals();

// The value as Qt reads it, in words: "7", "" for an empty text, "20 x 15".
QString storedSettingText(const QVariant& stored);
// The text the store's file holds for `key` as it is written there ("@Size(a
// b)", "1,5"), which Qt's reading may have changed (to "0 x 0", to a list of
// two); Qt's reading in words where the store is no file of the form Qt
// writes or holds the key in no line of its own.
QString storedSettingText(const QSettings& store, const QString& key);

// The text of the box that names refused settings, and its details.
struct SettingRefusal {
  QString text;
  QString informativeText;
};
SettingRefusal settingRefusal(const QString& program, const QList<RefusedSetting>& refused);

}  // namespace tes
