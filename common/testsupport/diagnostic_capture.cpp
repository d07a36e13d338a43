/*
 * Diverts Qt's messages into the innermost living capture, found through a file-wide pointer that
 * a mutex guards because messages may come from several threads. Construction saves the outer
 * capture and the previous handler and destruction restores them, so captures must end in the
 * reverse order of their making.
 */
#include "common/testsupport/diagnostic_capture.h"

#include <QMutex>

namespace tes::test {
namespace {
DiagnosticCapture* active = nullptr;
QMutex activeMutex;
}  // namespace

DiagnosticCapture::DiagnosticCapture() {
  QMutexLocker lock(&activeMutex);
  outer_ = active;
  active = this;
  previous_ = qInstallMessageHandler(&DiagnosticCapture::handler);
}

DiagnosticCapture::~DiagnosticCapture() {
  QMutexLocker lock(&activeMutex);
  active = outer_;
  qInstallMessageHandler(previous_);
}

QStringList DiagnosticCapture::lines(QtMsgType type) const {
  QStringList result;
  // Index i in lines_ and types_ is the same message, so both lists must grow and empty together.
  for (int i = 0; i < lines_.size(); ++i)
    if (types_.at(i) == type) result << lines_.at(i);
  return result;
}

bool DiagnosticCapture::containsPrefix(const QString& prefix) const {
  for (const QString& line : lines_)
    if (line.startsWith(prefix)) return true;
  return false;
}

void DiagnosticCapture::clear() {
  lines_.clear();
  types_.clear();
}

void DiagnosticCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  QMutexLocker lock(&activeMutex);
  if (!active) return;
  active->lines_ << message;
  active->types_ << type;
}

}  // namespace tes::test
