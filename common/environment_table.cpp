/*
 * Declares the environment variables the programs use in one table and looks names up there before
 * reading or changing them. A read goes to the live environment each time and gives nothing for a
 * variable that is unset or whose text its declaration refuses; environmentRefused() tells these
 * two apart. environmentRefusal() gathers the messages on one program's refused settings. A name
 * without a declaration ends the process.
 */
#include "common/environment_table.h"

#include "common/c_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// POSIX leaves this declaration to the program. It stands outside the namespace because inside it
// would name another variable, tes::environ.
extern char** environ;

namespace tes {

namespace {

// Filled during static initialisation, so the table must not be first asked for by another file's
// static initialiser, which may run earlier.
const std::vector<std::string> kAllPrograms{"Netwright", "Shapewright", "Runwright"};

// An entry with an empty list of programs is passed over by the check of each program, but can
// still be read and set by name.
std::vector<EnvironmentSetting> declarations() {
  using Kind = EnvironmentSetting::Kind;
  return {
      {"TES_MEMORY_LIMIT_MB", Kind::positiveNumber,
       "the memory Runwright may use, its windows as well as the run, in megabytes of 1,000,000 bytes", "8000", "",
       {"Runwright"}},
      {"TES_RESULTS_LIMIT_MB", Kind::positiveNumber,
       "the memory the observed values of a run may take, in megabytes of 1,000,000 bytes", "500", "",
       {"Runwright"}},
      // Lowered by every program to the threads its process limit leaves
      // (common/process_threads.cpp), for the GL driver and VTK to read.
      {"LP_NUM_THREADS", Kind::wholeNumber, "the render threads of the GL driver's pools", "4",
       "the GL driver's own count", kAllPrograms},
      {"VTK_SMP_MAX_THREADS", Kind::wholeNumber, "the threads of VTK's pool", "4", "VTK's own count", kAllPrograms},
      // Read where a refused start decides whether a box can be shown.
      {"QT_QPA_PLATFORM", Kind::text, "the platform Qt shows windows on", "", "Qt's default platform",
       kAllPrograms},
      // libdbus takes an empty address as none, as it takes an unset one.
      {"DBUS_SESSION_BUS_ADDRESS", Kind::text, "the address of the desktop's session bus", "",
       "the bus libdbus finds without one (the socket \"bus\" in XDG_RUNTIME_DIR)", kAllPrograms},
      {"XDG_RUNTIME_DIR", Kind::text,
       "the user's folder of files that last as long as the login, where the session bus is found when no address "
       "is set",
       "", "no such folder", kAllPrograms},
      // Where Netwright keeps its list of the model files open; a folder
      // that does not exist is named when a model is opened.
      {"TMPDIR", Kind::text, "the temporary folder, where Netwright keeps its list of the model files open", "",
       "/tmp", {"Netwright"}},
      // Set for the box of a refused start, which needs no OpenGL.
      {"QT_XCB_GL_INTEGRATION", Kind::text, "the OpenGL of Qt's X11 platform", "", "Qt's default", {}},
  };
}

// Signs and blanks are refused too, and the largest number accepted, 999999999, fits an int.
bool isWholeNumber(const std::string& text) {
  // Beyond nine digits no count of threads is meant.
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string EnvironmentSetting::refusal(const std::string& text) const {
  // Comes before the kind, so an empty LP_NUM_THREADS is accepted although it is no number.
  if (text.empty() && !emptyMeans.empty()) return std::string();
  switch (kind) {
    case Kind::positiveNumber: {
      const std::optional<double> number = wholeCNumber(text.c_str());
      if (number && std::isfinite(*number) && *number > 0) return std::string();
      return "is not a positive number";
    }
    case Kind::wholeNumber:
      return isWholeNumber(text) ? std::string() : "is not a whole number, 0 or more";
    case Kind::text:
      return text.empty() ? "is empty, which names nothing" : std::string();
  }
  return std::string();
}

const std::vector<EnvironmentSetting>& environmentTable() {
  // Built at the first call and kept until the program ends, so references to its entries stay
  // valid.
  static const std::vector<EnvironmentSetting> table = declarations();
  return table;
}

const EnvironmentSetting& environmentSetting(const char* name) {
  for (const EnvironmentSetting& setting : environmentTable())
    if (std::string(setting.name) == name) return setting;
  std::fprintf(stderr, "Error found at the environment table: %s is used without a declaration\n", name);
  std::fflush(stderr);
  // quick_exit runs no static destructors or atexit functions and need not flush streams, hence
  // the fflush before it.
  std::quick_exit(1);
}

std::optional<std::string> environmentText(const char* name) {
  const EnvironmentSetting& setting = environmentSetting(name);
  const char* text = std::getenv(setting.name);
  if (text == nullptr || !setting.refusal(text).empty()) return std::nullopt;
  // A copy, because a later setenv or unsetenv may invalidate what getenv returned.
  return std::string(text);
}

bool environmentRefused(const char* name) {
  const EnvironmentSetting& setting = environmentSetting(name);
  const char* text = std::getenv(setting.name);
  return text != nullptr && !setting.refusal(text).empty();
}

std::optional<double> environmentNumber(const char* name) {
  const std::optional<std::string> text = environmentText(name);
  // An accepted empty text stands for the default, so it gives no number, like an unset variable.
  if (!text || text->empty()) return std::nullopt;
  return wholeCNumber(text->c_str());
}

// The value is not checked against the declaration: a refused one is set all the same, and
// environmentText() then gives nothing for it. No other thread may be using the environment
// meanwhile.
void setEnvironment(const char* name, const std::string& value) {
  ::setenv(environmentSetting(name).name, value.c_str(), 1);
}

void unsetEnvironment(const char* name) { ::unsetenv(environmentSetting(name).name); }

// Setting a variable may move this array, so take the pointer again after setEnvironment().
char* const* environmentForPrograms() { return environ; }

std::string environmentRefusal(const EnvironmentSetting& setting, const std::string& text) {
  const std::string why = setting.refusal(text);
  if (why.empty()) return std::string();
  // The closing words speak of a number: each text entry of the table accepts an empty text, so
  // only number entries can be refused. A text entry without `emptyMeans` would need other words.
  return "The setting " + std::string(setting.name) + " is \"" + text + "\", which " + why + ": it gives " +
         setting.meaning + " (for example " + setting.name + "=" + setting.example +
         "). Set it to such a number, or unset it.";
}

// One line for each refused setting the program reads; empty when there is none or no entry names
// the program.
std::string environmentRefusal(const std::string& program) {
  std::string refusals;
  for (const EnvironmentSetting& setting : environmentTable()) {
    if (std::find(setting.readBy.begin(), setting.readBy.end(), program) == setting.readBy.end()) continue;
    const char* text = std::getenv(setting.name);
    if (text == nullptr) continue;
    const std::string refusal = environmentRefusal(setting, text);
    if (refusal.empty()) continue;
    if (!refusals.empty()) refusals += '\n';
    refusals += refusal;
  }
  return refusals;
}

}  // namespace tes
