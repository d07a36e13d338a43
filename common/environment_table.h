#pragma once
// The environment variables the programs read or set are outside input like
// their files: one table declares each (the kind of its value, what an empty
// value means, which programs read it, what it is for), and the programs
// read and set them only through it. A program refuses to start while a
// variable it reads holds a value its declaration does not take, naming the
// variable, the value and what it is for, in the same words in each program.

#include <optional>
#include <string>
#include <vector>

namespace tes {

struct EnvironmentSetting {
  enum class Kind {
    positiveNumber,  // a finite number above 0 in the C form ("50.5", "8000")
    wholeNumber,     // a whole number, 0 or more, in decimal digits
    text,            // any text; `emptyMeans` says what an empty one stands for
  };

  const char* name;
  Kind kind;
  // What it gives, to follow "it gives": "the memory Runwright may use, ...".
  std::string meaning;
  // A value the refusal shows as an example ("8000"); none for a text.
  std::string example;
  // What an empty value stands for; empty where an empty value is refused.
  std::string emptyMeans;
  // The programs that read it ("Netwright", "Shapewright", "Runwright");
  // none for a variable the programs only set, for a library to read.
  std::vector<std::string> readBy;

  // Why `text` is no value of this setting, to follow the quoted text
  // ("is not a positive number"); empty when it is one.
  std::string refusal(const std::string& text) const;
};

// Every variable the programs read or set.
const std::vector<EnvironmentSetting>& environmentTable();
// The declaration of `name`; a name without one is the program's own fault
// and ends the process.
const EnvironmentSetting& environmentSetting(const char* name);

// The value of a declared variable: none where it is unset or holds a value
// its declaration does not take (which the program's start has refused).
std::optional<std::string> environmentText(const char* name);
// Whether a declared variable is set to a value its declaration does not take.
bool environmentRefused(const char* name);
// A number variable's value; none where it is unset, empty or refused.
std::optional<double> environmentNumber(const char* name);
// Sets or removes a declared variable, for the libraries that read it after.
void setEnvironment(const char* name, const std::string& value);
void unsetEnvironment(const char* name);
// The whole environment as it is, for a program the process starts as the
// libraries it stands in for would (a session bus's).
char* const* environmentForPrograms();

// Why `program` cannot start with its environment: one sentence for each
// variable it reads that holds a value its declaration does not take, each
// on a line of its own; empty when every one holds. "The setting
// TES_MEMORY_LIMIT_MB is "abc", which is not a positive number: it gives
// ... (for example TES_MEMORY_LIMIT_MB=8000). Set it to such a number, or
// unset it."
std::string environmentRefusal(const std::string& program);
// The sentence of one variable holding `text`; empty when it holds.
std::string environmentRefusal(const EnvironmentSetting& setting, const std::string& text);

}  // namespace tes
