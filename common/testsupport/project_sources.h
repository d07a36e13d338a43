#pragma once
// The project's own source files, read by the tests of rules that hold for
// every code path: what no code may do outside one module, and the kinds a
// declaration may name, found from the code itself rather than a list.

#include <QList>
#include <QString>
#include <QStringList>

namespace tes::test {

struct SourceFile {
  QString path;  // relative to the project's folder
  QString text;
};

// Every .cpp and .h file of the programs and their libraries: the code the
// programs run, without the tests, the test support and the benches. Empty
// where the project's folder cannot be read (the caller names it).
QList<SourceFile> programSources();

// The text of a file of the project (a path relative to its folder); empty
// where it cannot be read.
QString projectFile(const QString& path);

// The line of `offset` in `text`, from 1.
int lineAt(const QString& text, int offset);

// The enumerators of the first "enum class <name>" in `text`, in order;
// empty where there is none. Each enumerator stands alone, without a value.
QStringList enumerators(const QString& text, const QString& name);

}  // namespace tes::test
