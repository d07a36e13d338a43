#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Process-wide help mode shared by all of Runwright's windows: while it is on,
// the next mouse press on a control shows that control's help page. Set and
// cleared through HelpMode (help_mode.h).
extern bool helpMode;

// Starts the help viewer (Qt Assistant) as a child process on the first
// request and drives it through its remote-control commands on standard input.
class AssistantLauncher {
 public:
  // The viewer of the Qt installation.
  static QString defaultProgram();
  // The help collection in the folder "Help_Files" beside the program, so
  // that help is found whatever folder the program was started from.
  static QString collectionFile();
  static QStringList arguments();
  // The command that shows a page: "SetSource qthelp://.../<page>" and a zero byte.
  static QByteArray pageCommand(const QString& page);

  explicit AssistantLauncher(QString program = defaultProgram());
  ~AssistantLauncher();
  AssistantLauncher(const AssistantLauncher&) = delete;
  AssistantLauncher& operator=(const AssistantLauncher&) = delete;

  // True when the viewer is running afterwards; shows a message when it
  // cannot start, or where the user's process limit leaves it too few threads.
  bool launch();
  void showPage(const QString& page);

  // Tests run a stand-in viewer.
  void setProgram(const QString& program) { program_ = program; }
  const QString& program() const { return program_; }
  QProcess* process() const { return process_.get(); }

 private:
  // Running, and it never said that a thread of its own could not start.
  bool viewerUsable();
  void endProcess();

  QString program_;
  std::unique_ptr<QProcess> process_;
};

// The one launcher of the process, made on first use.
AssistantLauncher& assistantLauncher();

// Shows a help page, starting the viewer first when it is not running. GUI thread only.
void showHelpPage(const QString& page);
