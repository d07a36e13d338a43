#pragma once

#include <QString>

// The diagnostic lines that every layer prints. They go through Qt's message
// output so that programs see them on the console and tests can capture them.
//
//   errorAt(Q_FUNC_INFO, "detail")   -> "Error found at <signature>: detail"
//   warningAt(Q_FUNC_INFO, "detail") -> "Warning at <signature>: detail"   (warning output)
//   queryError(statement, driver)    -> "Error during query: <statement>" and "<driver error>"
namespace tes::diag {

void errorAt(const char* signature, const QString& detail);
void warningAt(const char* signature, const QString& detail);
void queryError(const QString& statement, const QString& driverError);
// A plain debug line, for the texts that follow no prefix convention.
void line(const QString& text);
// A plain line on the warning output.
void warningLine(const QString& text);

}  // namespace tes::diag

#define TES_ERROR_AT(detail) ::tes::diag::errorAt(Q_FUNC_INFO, (detail))
#define TES_WARNING_AT(detail) ::tes::diag::warningAt(Q_FUNC_INFO, (detail))
