#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tes::test {

// Collects the lines written through Qt's message output while it lives, so
// that tests can assert on diagnostics ("Error found at ...") exactly.
// Captures nest: the innermost one receives the lines.
class DiagnosticCapture {
 public:
  DiagnosticCapture();
  ~DiagnosticCapture();
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

  // Every line in order of arrival.
  const QStringList& lines() const { return lines_; }
  // Lines of one message type (QtDebugMsg, QtWarningMsg, ...).
  QStringList lines(QtMsgType type) const;
  bool contains(const QString& exactLine) const { return lines_.contains(exactLine); }
  bool containsPrefix(const QString& prefix) const;
  int count(const QString& exactLine) const { return lines_.count(exactLine); }
  void clear();
  // All lines joined by newlines, for readable failure messages.
  QString text() const { return lines_.join(QLatin1Char('\n')); }

 private:
  static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QStringList lines_;
  QList<QtMsgType> types_;
  QtMessageHandler previous_ = nullptr;
  DiagnosticCapture* outer_ = nullptr;
};

}  // namespace tes::test
