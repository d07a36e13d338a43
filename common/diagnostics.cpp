/*
 * Sends the diagnostic lines to Qt's message output, errors and plain lines as debug messages and
 * warnings as warning messages; noquote() keeps quotes and escapes out of the text.
 */
#include "common/diagnostics.h"

#include <QDebug>

namespace tes::diag {

void errorAt(const char* signature, const QString& detail) {
  qDebug().noquote() << QStringLiteral("Error found at %1: %2").arg(QString::fromUtf8(signature), detail);
}

void warningAt(const char* signature, const QString& detail) {
  qWarning().noquote() << QStringLiteral("Warning at %1: %2").arg(QString::fromUtf8(signature), detail);
}

void queryError(const QString& statement, const QString& driverError) {
  qDebug().noquote() << QStringLiteral("Error during query: ") + statement;
  // A message of its own: a handler is called twice per failed query.
  qDebug().noquote() << driverError;
}

void line(const QString& text) { qDebug().noquote() << text; }

void warningLine(const QString& text) { qWarning().noquote() << text; }

}  // namespace tes::diag
