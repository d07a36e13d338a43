// The environment variables the programs read or set: one declared table,
// read and set only through it, and a value outside a declaration refused in
// one sentence per variable.
#include "common/environment_table.h"
#include "common/testsupport/project_sources.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tes {
namespace {

// What `source` does with the environment outside the table's own module:
// the C library's and Qt's readers and writers, with their lines.
QStringList environmentUses(const QString& source) {
  static const QRegularExpression use(QStringLiteral(
      "\\b(getenv|secure_getenv|setenv|unsetenv|putenv|clearenv|qgetenv|qputenv|qunsetenv|"
      "qEnvironmentVariable\\w*|QProcessEnvironment|environ)\\b"));
  QStringList found;
  for (auto match = use.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    found << QStringLiteral("%1: %2").arg(test::lineAt(source, m.capturedStart())).arg(m.captured(1));
  }
  return found;
}

// The names `source` hands to the table's readers and writers.
QStringList namesHandedToTheTable(const QString& source) {
  static const QRegularExpression call(QStringLiteral(
      "\\b(?:environmentText|environmentNumber|environmentRefused|environmentSetting|setEnvironment|"
      "unsetEnvironment)\\s*\\(\\s*\"([^\"]*)\""));
  QStringList names;
  for (auto match = call.globalMatch(source); match.hasNext();) names << match.next().captured(1);
  return names;
}

TEST(EnvironmentTable, TheScanFindsEveryReaderAndWriterOfTheEnvironment) {
  const struct {
    const char* source;
    int uses;
  } cases[] = {
      {"const char* t = std::getenv(\"X\");", 1},
      {"if (qEnvironmentVariableIsSet(\"X\")) name = qgetenv(\"X\");", 2},
      {"::setenv(\"X\", \"1\", 1); unsetenv(\"X\"); qputenv(\"Y\", \"z\");", 3},
      {"QProcessEnvironment::systemEnvironment()", 1},
      {"environmentText(\"X\"); // the table's own reader", 0},
      {"setEnvironment(\"X\", \"1\"); capSettings(x);", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(environmentUses(QString::fromLatin1(c.source)).size(), c.uses) << c.source;
  EXPECT_EQ(namesHandedToTheTable(QStringLiteral("environmentText(\"A_B\"); setEnvironment( \"C\", v); x(\"D\");")),
            (QStringList{"A_B", "C"}));
}

// Every variable a program reads or sets goes through the table, by a name
// the table declares; the code's own calls are found in its sources.
TEST(EnvironmentTable, NoCodeReadsOrSetsTheEnvironmentAroundItsTable) {
  const QList<test::SourceFile> sources = test::programSources();
  ASSERT_GT(sources.size(), 100) << "the project's sources were not found";
  QStringList around, undeclared, handed;
  for (const test::SourceFile& file : sources) {
    const QStringList names = namesHandedToTheTable(file.text);
    handed += names;
    for (const QString& name : names) {
      const bool declared = std::any_of(environmentTable().begin(), environmentTable().end(),
                                        [&name](const EnvironmentSetting& s) { return name == QLatin1String(s.name); });
      if (!declared) undeclared << file.path + QStringLiteral(": ") + name;
    }
    if (file.path == QLatin1String("common/environment_table.cpp")) continue;
    for (const QString& use : environmentUses(file.text)) around << file.path + QLatin1Char(':') + use;
  }
  EXPECT_TRUE(around.isEmpty()) << "read or set the environment through common/environment_table.h:\n"
                                << around.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(QLatin1Char('\n')).toStdString();
  // Nothing is declared that no code reads or sets.
  for (const EnvironmentSetting& setting : environmentTable())
    EXPECT_TRUE(handed.contains(QLatin1String(setting.name))) << setting.name << " is declared but not used";
}

// Sets variables for one test and puts back what was there.
class EnvironmentOfTheTest {
 public:
  void set(const char* name, const char* value) {
    if (saved_.find(name) == saved_.end()) {
      const char* before = std::getenv(name);
      saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvironmentOfTheTest() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A value outside its declaration: refused in the same sentence for each
// program that reads the variable, one line per variable, and never read
// as another value.
TEST(EnvironmentTable, AValueOutsideItsDeclarationIsRefusedByEachProgramThatReadsIt) {
  EnvironmentOfTheTest environment;
  for (const EnvironmentSetting& setting : environmentTable()) environment.set(setting.name, nullptr);
  for (const char* program : {"Netwright", "Shapewright", "Runwright"}) EXPECT_EQ(environmentRefusal(program), "");

  environment.set("TES_RESULTS_LIMIT_MB", "1,5");
  environment.set("LP_NUM_THREADS", "4abc");
  environment.set("QT_QPA_PLATFORM", "");
  const std::string results =
      "The setting TES_RESULTS_LIMIT_MB is \"1,5\", which is not a positive number: it gives the memory the observed "
      "values of a run may take, in megabytes of 1,000,000 bytes (for example TES_RESULTS_LIMIT_MB=500). Set it to "
      "such a number, or unset it.";
  const std::string threads =
      "The setting LP_NUM_THREADS is \"4abc\", which is not a whole number, 0 or more: it gives the render threads of "
      "the GL driver's pools (for example LP_NUM_THREADS=4). Set it to such a number, or unset it.";
  EXPECT_EQ(environmentRefusal("Netwright"), threads);
  EXPECT_EQ(environmentRefusal("Shapewright"), threads);
  EXPECT_EQ(environmentRefusal("Runwright"), results + "\n" + threads);
  // Refused values are no values; an empty one is what its declaration says.
  EXPECT_EQ(environmentNumber("TES_RESULTS_LIMIT_MB"), std::nullopt);
  EXPECT_EQ(environmentText("LP_NUM_THREADS"), std::nullopt);
  EXPECT_TRUE(environmentRefused("LP_NUM_THREADS"));
  EXPECT_EQ(environmentText("QT_QPA_PLATFORM"), std::optional<std::string>(""));

  environment.set("TES_RESULTS_LIMIT_MB", "50.5");
  environment.set("LP_NUM_THREADS", "0");
  for (const char* program : {"Netwright", "Shapewright", "Runwright"}) EXPECT_EQ(environmentRefusal(program), "");
  EXPECT_EQ(environmentNumber("TES_RESULTS_LIMIT_MB"), 50.5);
  EXPECT_EQ(environmentNumber("LP_NUM_THREADS"), 0.0);
}

}  // namespace
}  // namespace tes
