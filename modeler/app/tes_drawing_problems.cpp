#include "modeler/app/tes_drawing_problems.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeler/entities/sdc.h"

#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace {

const QString& advice() {
  static const QString text = QStringLiteral(
      "The rest of the model is not affected. To edit such an entity, delete it and draw it anew, or open a copy of "
      "the model file that holds a readable drawing of it.");
  return text;
}

struct Undrawn {
  QString entity;
  QString problem;
};

// The entities named so far (model file and id), and those waiting for the
// next box.
struct Notes {
  QSet<QString> told;
  QList<Undrawn> pending;
  bool scheduled = false;
};

Notes& notes() {
  static Notes instance;
  return instance;
}

// How long a box waits for another one the user still has open.
constexpr int kRetryMs = 250;

void showPending() {
  Notes& n = notes();
  n.scheduled = false;
  if (n.pending.isEmpty()) return;
  // A box opened on top of another (the model's open warnings) would hide
  // it: this one waits until the user has closed that one.
  if (QApplication::activeModalWidget()) {
    n.scheduled = true;
    QTimer::singleShot(kRetryMs, QCoreApplication::instance(), showPending);
    return;
  }
  const QList<Undrawn> undrawn = n.pending;
  n.pending.clear();
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.plainText = true;
  if (undrawn.size() == 1) {
    message.text = QStringLiteral("The drawing of the %1 could not be read, so its picture stays empty.")
                       .arg(undrawn.first().entity);
    message.informativeText = QStringLiteral("The reason: %1.\n\n").arg(undrawn.first().problem) + advice();
  } else {
    message.text = QStringLiteral("The drawings of %1 entities could not be read, so their pictures stay empty.")
                       .arg(undrawn.size());
    QStringList lines;
    for (const Undrawn& u : undrawn) lines << QStringLiteral("The %1: %2.").arg(u.entity, u.problem);
    message.informativeText = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + advice();
  }
  tes::Prompter::current().ask(message);
}

}  // namespace

QString TesDrawingProblems::describe(int sdcType, const QString& orvixId, TesDbSqliteModel* db) {
  QString kind;
  QString name;
  if (sdcType == tesSdcType::cpx) {
    kind = QStringLiteral("complex species");
    if (db) name = db->cpxHashInfo(orvixId).value(TesDbField::shortName);
  } else {
    kind = QStringLiteral("molecule");
    if (db) name = db->molHashInfo(orvixId).value(TesDbField::shortName);
  }
  return QStringLiteral("%1 '%2' (TessID: %3)").arg(kind, name, orvixId);
}

void TesDrawingProblems::noteUndrawn(int sdcType, const QString& orvixId, const QString& problem,
                                     TesDbSqliteModel* db) {
  Notes& n = notes();
  const QString modelFile = db ? db->getProperty(TesDbProperty::dbFile) : QString();
  const QString key = modelFile + QLatin1Char('\n') + orvixId;
  if (orvixId.isEmpty() || n.told.contains(key)) return;
  n.told.insert(key);
  const QString entity = describe(sdcType, orvixId, db);
  tes::diag::warningLine(QStringLiteral("The %1 is drawn empty: %2.").arg(entity, problem));
  n.pending.append({entity, problem});
  // The box waits until the drawing is done: a box opened while a list
  // paints would start painting it again.
  if (!n.scheduled && QCoreApplication::instance()) {
    n.scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), showPending);
  }
}

void TesDrawingProblems::forget() {
  notes().told.clear();
  notes().pending.clear();
}

void TesDrawingProblems::tellCannotOpen(int sdcType, const QString& orvixId, const QString& problem,
                                        TesDbSqliteModel* db, QWidget* parent) {
  const QString entity = describe(sdcType, orvixId, db);
  tes::diag::warningLine(QStringLiteral("The %1 cannot be opened: %2.").arg(entity, problem));
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.text = QStringLiteral("The %1 cannot be opened for editing.").arg(entity);
  message.informativeText = QStringLiteral("The reason: %1.\n\n").arg(problem) + advice();
  message.plainText = true;
  message.parent = parent;
  tes::Prompter::current().ask(message);
}
