/*
 * Reads the project's sources from the folder compiled in as TES_PROJECT_SOURCE_DIR and searches
 * their text by pattern, without parsing C++. Files are read anew at each call, and nothing is
 * cached.
 */
#include "common/testsupport/project_sources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace tes::test {

namespace {

// Empty where the folder does not exist, which programSources checks before it builds paths from
// it.
QString projectFolder() { return QDir(QStringLiteral(TES_PROJECT_SOURCE_DIR)).canonicalPath(); }

// Compares whole parts of the path: "modeler/tests/a.cpp" is test code, "modeler/tests.cpp" is
// not.
bool isTestCode(const QString& relative) {
  const QStringList parts = relative.split(QLatin1Char('/'));
  return parts.contains(QStringLiteral("tests")) || parts.contains(QStringLiteral("testsupport"));
}

}  // namespace

QList<SourceFile> programSources() {
  const QString root = projectFolder();
  QList<SourceFile> sources;
  if (root.isEmpty()) return sources;
  for (const char* folder : {"common", "modeldb", "geometry", "tesSimulator", "modeler", "shapewright"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // The 1 skips the slash: with root "/src", "/src/common/a.h" is cut at 5 and gives
      // "common/a.h".
      const QString relative = path.mid(root.size() + 1);
      if (isTestCode(relative)) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      sources.append({relative, QString::fromUtf8(file.readAll())});
    }
  }
  return sources;
}

QString projectFile(const QString& path) {
  QFile file(projectFolder() + QLatin1Char('/') + path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int lineAt(const QString& text, int offset) { return text.leftRef(offset).count(QLatin1Char('\n')) + 1; }

QStringList enumerators(const QString& text, const QString& name) {
  // Between the name and the brace an underlying type such as ": int" may stand, but no semicolon,
  // so a forward declaration is passed over instead of taking the braces of whatever follows it.
  const QRegularExpression declaration(QStringLiteral("\\benum\\s+class\\s+") + QRegularExpression::escape(name) +
                                       QStringLiteral("\\b[^{;]*\\{([^}]*)\\}"));
  const QRegularExpressionMatch match = declaration.match(text);
  if (!match.hasMatch()) return {};
  QString body = match.captured(1);
  // Comments name words that are no enumerators.
  body.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
  body.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
  QStringList names;
  for (const QString& part : body.split(QLatin1Char(','))) {
    const QString enumerator = part.trimmed();
    // A comma after the last enumerator leaves an empty part, which is dropped: "A, B," gives A
    // and B.
    if (!enumerator.isEmpty()) names << enumerator;
  }
  return names;
}

}  // namespace tes::test
