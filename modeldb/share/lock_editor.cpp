#include "modeldb/share/lock_editor.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tes::lock {
namespace {

QString currentBoot() {
  const QString boot = QString::fromLatin1(QSysInfo::bootUniqueId()).trimmed();
  return boot.isEmpty() ? QStringLiteral("-") : boot;
}

QString currentMachine() { return QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed(); }

// A lock names its host always: where the system has no name for it, as
// the kernel calls it then.
QString currentHost() {
  const QString host = QSysInfo::machineHostName();
  return host.isEmpty() ? QStringLiteral("(none)") : host;
}

QString accountName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return QString();
  return QFile::decodeName(found->pw_name);
}

// The start of a running process; none when no such process runs (one that
// ended and waits to be reaped by its parent included: it holds no file).
std::optional<QString> startOfProcess(const QString& pid) {
  std::ifstream file("/proc/" + pid.toStdString() + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which may hold blanks and
  // parentheses: the state (field 3) and, 19 further, the start (field 22).
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  const QStringList fields =
      QString::fromStdString(stat.substr(nameEnd + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() < 20) return std::nullopt;
  if (fields.at(0) == QLatin1String("Z") || fields.at(0) == QLatin1String("X")) return std::nullopt;
  return fields.at(19);
}

bool isWholeNumber(const QString& text) {
  return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

// The keys of the fields, in the order they are written.
const QStringList& keys() {
  static const QStringList names{QStringLiteral("pid"),  QStringLiteral("start"), QStringLiteral("boot"),
                                 QStringLiteral("machine"), QStringLiteral("host"), QStringLiteral("uid"),
                                 QStringLiteral("user")};
  return names;
}

}  // namespace

Editor Editor::thisProcess() {
  const QString pid = QString::number(::getpid());
  return Editor{pid,
                startOfProcess(pid).value_or(QString()),
                currentBoot(),
                currentMachine(),
                currentHost(),
                QString::number(::getuid()),
                accountName(::getuid())};
}

QStringList Editor::fields() const {
  const QStringList values{pid, start, boot, machine, host, uid, user};
  QStringList fields;
  for (int i = 0; i < keys().size(); ++i) fields << keys().at(i) + QLatin1Char('=') + values.at(i);
  return fields;
}

bool Editor::isField(const QString& field) {
  const int equals = field.indexOf(QLatin1Char('='));
  return equals > 0 && keys().contains(field.left(equals));
}

std::optional<Editor> Editor::fromFields(const QStringList& fields) {
  Editor editor;
  QString* values[] = {&editor.pid, &editor.start, &editor.boot, &editor.machine,
                       &editor.host, &editor.uid,   &editor.user};
  for (const QString& field : fields) {
    const int equals = field.indexOf(QLatin1Char('='));
    const int key = equals > 0 ? static_cast<int>(keys().indexOf(field.left(equals))) : -1;
    if (key >= 0) *values[key] = field.mid(equals + 1);
  }
  if (!isWholeNumber(editor.pid) || editor.host.isEmpty()) return std::nullopt;
  if (editor.boot.isEmpty()) editor.boot = QStringLiteral("-");
  return editor;
}

std::optional<Editor> Editor::fromEarlierFields(const QString& pid, const QString& start, const QString& boot) {
  if (!isWholeNumber(pid) || !isWholeNumber(start) || boot.isEmpty()) return std::nullopt;
  Editor editor;
  editor.pid = pid;
  editor.start = start;
  editor.boot = boot;
  return editor;
}

bool Editor::isOnThisMachine() const {
  const bool thisBoot = boot != QLatin1String("-") && boot == currentBoot();
  if (host.isEmpty()) return thisBoot;
  // A copied system may share this machine's id, and another machine its
  // host name (containers, copies of one system): the ids must match where
  // both are known. No other machine runs in this boot, so an editor of
  // this boot runs here, whatever the host was called when its lock was
  // written (a host renamed since); in another boot the host name must
  // match as well.
  const QString here = currentMachine();
  if (!machine.isEmpty() && !here.isEmpty() && machine != here) return false;
  return thisBoot || host == currentHost();
}

bool Editor::isRunning() const {
  if (!isOnThisMachine() || boot != currentBoot() || start.isEmpty()) return false;
  return startOfProcess(pid) == start;
}

QString userDescription(uid_t uid) {
  const QString name = accountName(uid);
  return name.isEmpty() ? QStringLiteral("the user with id ") + QString::number(uid)
                        : QStringLiteral("user \"") + name + QLatin1Char('"');
}

QString Editor::description() const {
  QString text = QStringLiteral("process ") + pid;
  if (!user.isEmpty())
    text += QStringLiteral(" of user \"") + user + QLatin1Char('"');
  else if (!uid.isEmpty())
    text += QStringLiteral(" of the user with id ") + uid;
  if (!host.isEmpty()) text += QStringLiteral(" on host \"") + host + QLatin1Char('"');
  return text;
}

}  // namespace tes::lock
