// Qt finds a connection to remove only when the disconnect names it the way
// it was made: a SIGNAL()/SLOT() text never matches a connection made with
// member pointers, returns false without a word, and the connection stays.
// The project therefore disconnects only with member pointers, wildcards
// (nullptr) or a kept QMetaObject::Connection; this test reads every source
// file and refuses a disconnect that names a signal or slot as text.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The argument text of every disconnect call in `source` (up to its closing
// parenthesis) that names a signal or slot as text, with its line number.
QStringList textualDisconnects(const QString& source) {
  static const QRegularExpression call(QStringLiteral("\\bdisconnect\\s*\\("));
  static const QRegularExpression textual(QStringLiteral("\\b(SIGNAL|SLOT)\\s*\\("));
  QStringList found;
  for (auto match = call.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    int depth = 1;
    int end = m.capturedEnd();
    for (; end < source.size() && depth > 0; ++end) {
      if (source[end] == QLatin1Char('(')) ++depth;
      else if (source[end] == QLatin1Char(')')) --depth;
    }
    const QString arguments = source.mid(m.capturedStart(), end - m.capturedStart());
    if (arguments.contains(textual)) {
      const int line = source.leftRef(m.capturedStart()).count(QLatin1Char('\n')) + 1;
      found << QStringLiteral("%1: %2").arg(line).arg(arguments.simplified());
    }
  }
  return found;
}

TEST(SignalDisconnectRule, FindsOnlyDisconnectsThatNameASignalOrSlotAsText) {
  struct Case {
    const char* source;
    int found;
  };
  const Case cases[] = {
      {"disconnect(list, nullptr, this, SLOT(changed(QListWidgetItem*, QListWidgetItem*)));", 1},
      {"QObject::disconnect(a, SIGNAL(done()), b, SLOT(next()));", 1},
      {"x->disconnect(\n    SIGNAL(done()));", 1},
      {"disconnect(list, &QListWidget::currentItemChanged, this, &Window::changed);", 0},
      {"disconnect(a, nullptr, this, nullptr); control->disconnect(this);", 0},
      {"disconnect(connection); connect(a, SIGNAL(done()), b, SLOT(next()));", 0},
      {"grid.disconnectNeighbours(a, b); // SLOT(x)", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(textualDisconnects(QString::fromLatin1(c.source)).size(), c.found) << c.source;
}

TEST(SignalDisconnectRule, NoSourceFileDisconnectsBySignalOrSlotText) {
  const QString root = QFileInfo(QStringLiteral(TES_PROJECT_SOURCE_DIR)).canonicalFilePath();
  // Its cases above are offences on purpose.
  const QString thisFile = root + QStringLiteral("/common/tests/") + QFileInfo(QStringLiteral(__FILE__)).fileName();
  int files = 0;
  QStringList offences;
  for (const char* folder : {"common", "modeldb", "geometry", "tesSimulator", "modeler", "shapewright", "bench"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = QFileInfo(it.next()).canonicalFilePath();
      if (path == thisFile) continue;
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      ++files;
      for (const QString& offence : textualDisconnects(QString::fromUtf8(file.readAll())))
        offences << path.mid(root.size() + 1) + QLatin1Char(':') + offence;
    }
  }
  EXPECT_GT(files, 100) << "the sources were not found under " << root.toStdString();
  EXPECT_TRUE(offences.isEmpty()) << "disconnect with member pointers, nullptr or a kept connection:\n"
                                  << offences.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
