// The calls the pages make to each other by name: every entry of the table
// names an operation that its class offers, and no page calls another by a
// name outside the table.
#include "common/testsupport/diagnostic_capture.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/summary/model_summary.h"
#include "modeler/transformation/trn_edit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The classes the table sends calls to.
const QHash<QString, const QMetaObject*>& pageClasses() {
  static const QHash<QString, const QMetaObject*> classes{
      {QStringLiteral("CaiEdit"), &CaiEdit::staticMetaObject},
      {QStringLiteral("TRN_Edit"), &TRN_Edit::staticMetaObject},
      {QStringLiteral("CadEdit"), &CadEdit::staticMetaObject},
      {QStringLiteral("ModelSummary"), &ModelSummary::staticMetaObject},
  };
  return classes;
}

TEST(PageCalls, EveryEntryNamesAnOperationItsClassOffers) {
  for (const TesPageCall& call : tes::pageCalls::all) {
    SCOPED_TRACE(std::string(call.pageClass) + "::" + call.signature);
    const QMetaObject* meta = pageClasses().value(QString::fromLatin1(call.pageClass));
    ASSERT_NE(meta, nullptr) << "no meta-object for the class in this test";
    ASSERT_EQ(QString::fromLatin1(meta->className()), QString::fromLatin1(call.pageClass));
    // The table holds normalized signatures, the form the meta-object looks up.
    EXPECT_EQ(QMetaObject::normalizedSignature(call.signature), QByteArray(call.signature));
    const int index = meta->indexOfMethod(call.signature);
    EXPECT_GE(index, 0) << "renamed, or no longer a slot or Q_INVOKABLE";
    if (index >= 0) {
      EXPECT_EQ(meta->method(index).access(), QMetaMethod::Public);
    }
  }
}

// Stands for a page of the call's class.
class ProbePage : public QObject {
  Q_OBJECT

 public:
  QStringList received;

 public slots:
  void load(const QString& id) { received << id; }
};

TEST(PageCalls, CallsAPageThatHasTheOperationAndNamesOneThatLacksIt) {
  ProbePage page;
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_TRUE(tes::callPage(&page, TesPageCall{"ProbePage", "load(QString)"}, Q_ARG(QString, QStringLiteral("x-1"))));
  EXPECT_EQ(page.received, QStringList{"x-1"});

  EXPECT_FALSE(tes::callPage(&page, TesPageCall{"ProbePage", "open(QString)"}, Q_ARG(QString, QStringLiteral("x-2"))));
  EXPECT_EQ(page.received, QStringList{"x-1"});
  EXPECT_TRUE(diagnostics.containsPrefix(QStringLiteral("Error found at "))) << diagnostics.text().toStdString();
  EXPECT_TRUE(diagnostics.text().contains(QStringLiteral("ProbePage has no operation open(QString)")));

  // Another kind of page (or none) is simply not asked.
  diagnostics.clear();
  EXPECT_FALSE(tes::callPage(&page, tes::pageCalls::caiLoad, Q_ARG(QString, QStringLiteral("x-3"))));
  EXPECT_FALSE(tes::callPage(nullptr, tes::pageCalls::caiLoad, Q_ARG(QString, QStringLiteral("x-3"))));
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();
}

// A call by a name written at the call site would escape the table's test.
TEST(PageCalls, NoSourceCallsAPageByANameOutsideTheTable) {
  const QDir modeler(QStringLiteral(TES_TEST_SOURCE_DIR "/.."));
  ASSERT_TRUE(modeler.exists(QStringLiteral("browser/tes_page_calls.cpp")));
  const QRegularExpression byName(
      QStringLiteral(R"(invokeMethod\s*\(|indexOf(Method|Slot|Signal)\s*\(|QMetaMethod\b)"));
  QStringList offenders;
  int scanned = 0;
  QDirIterator files(modeler.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = modeler.relativeFilePath(path);
    if (relative.startsWith(QLatin1String("tests/")) || relative.contains(QLatin1String("/tests/")) ||
        relative.startsWith(QLatin1String("browser/tes_page_calls.")))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ++scanned;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
      if (byName.match(lines.at(i)).hasMatch()) offenders << QStringLiteral("%1:%2").arg(relative).arg(i + 1);
  }
  EXPECT_GT(scanned, 100);
  EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

#include "page_calls_test.moc"
