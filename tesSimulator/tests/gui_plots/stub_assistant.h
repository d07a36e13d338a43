#pragma once
// The stand-in help viewer, shared by the tests of every window with help pages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tes::test {

QByteArray readBytes(const QString& path);

// Points the process's help launcher at the stand-in viewer, which logs its
// starts and the bytes it receives. Ending the fixture closes the viewer's
// input, waits for it to finish and restores the real viewer.
class StubAssistant {
 public:
  explicit StubAssistant(const QString& program = QStringLiteral(TES_ASSISTANT_STUB));
  ~StubAssistant();
  StubAssistant(const StubAssistant&) = delete;
  StubAssistant& operator=(const StubAssistant&) = delete;

  // Closes the running viewer's input and waits until it has written everything.
  void finishViewer();
  // One entry per start: the arguments joined by '|'.
  QStringList starts() const;
  QByteArray received() const;
  // The pages asked for so far, in order; ends the running viewer first so
  // that everything sent has arrived.
  QStringList shownPages();

 private:
  QTemporaryDir dir_;
  QString log_;
};

}  // namespace tes::test
