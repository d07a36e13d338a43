#include "common/c_numbers.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace tes {

namespace {
// The C locale as an object of its own: the functions below use it for one
// call, in their own thread, without touching the process's locale.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// The calling thread reads and writes C numbers while this lives.
class CLocaleInThisThread {
 public:
  CLocaleInThisThread() : previous_(uselocale(cLocale())) {}
  CLocaleInThisThread(const CLocaleInThisThread&) = delete;
  CLocaleInThisThread& operator=(const CLocaleInThisThread&) = delete;
  ~CLocaleInThisThread() { uselocale(previous_); }

 private:
  locale_t previous_;
};
}  // namespace

QLocale typedNumberLocale() {
  QLocale locale = QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

std::optional<double> finiteCNumber(const QString& text) {
  bool ok = false;
  const double value = typedNumberLocale().toDouble(text, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void useCNumbers() {
  std::setlocale(LC_NUMERIC, "C");
  // Nor does Qt's default read a comma as a group separator: "1,5" is no 15.
  QLocale::setDefault(typedNumberLocale());
}

std::string cFormat(const char* format, ...) {
  const CLocaleInThisThread numbers;
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

double cStrtod(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

std::optional<double> wholeCNumber(const char* text) {
  char* end = nullptr;
  const double value = cStrtod(text, &end);
  if (end == text || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace tes
