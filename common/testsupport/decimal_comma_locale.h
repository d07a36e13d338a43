#pragma once
// The C library's locale as Qt's application object sets it for a user whose
// environment names de_DE.UTF-8, where numbers have a decimal comma, for as
// long as the object lives (the test main has set numbers back to the C
// form, as the programs do). Tests of code that must read and write the C
// form whatever the locale run it under this.

#include <clocale>
#include <locale.h>
#include <string>

namespace tes::test {

class DecimalCommaLocale {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";
  static constexpr const char* kMissing = "the locale de_DE.UTF-8 is not installed here ('./dev deps' makes it)";

  DecimalCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, kName) != nullptr && std::string(std::localeconv()->decimal_point) == ",";
    if (!active_) std::setlocale(LC_ALL, previous_.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  ~DecimalCommaLocale() {
    if (active_) std::setlocale(LC_ALL, previous_.c_str());
  }

  bool isActive() const { return active_; }

  // French users type a comma into number fields by habit: the programs'
  // own tests of typed numbers start them under this locale.
  static constexpr const char* kFrenchName = "fr_FR.UTF-8";
  static constexpr const char* kFrenchMissing = "the locale fr_FR.UTF-8 is not installed here ('./dev deps' makes it)";

  // Whether a program started with LANG and LC_ALL set to the name gets it.
  static bool isInstalled(const char* name = kName) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
  }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace tes::test
