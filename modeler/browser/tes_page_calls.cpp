/*
 * Finds an operation by its signature in the page's meta-object and invokes it synchronously.
 */
#include "modeler/browser/tes_page_calls.h"

#include "common/diagnostics.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>

bool tes::callPage(QObject* page, const TesPageCall& call, QGenericArgument a0, QGenericArgument a1,
                   QGenericArgument a2, QGenericArgument a3, QGenericArgument a4) {
  if (!page) return false;
  const int index = page->metaObject()->indexOfMethod(call.signature);
  if (index < 0) {
    // A page of another class is an ordinary miss and stays silent; only the expected class
    // lacking the method is reported.
    if (page->inherits(call.pageClass)) {
      const QString missing = QStringLiteral("%1 has no operation %2")
                                  .arg(QString::fromLatin1(call.pageClass), QString::fromLatin1(call.signature));
      tes::diag::errorAt(Q_FUNC_INFO, missing);
    }
    return false;
  }
  // Answers whether the invocation went through; whatever the operation itself returns is dropped.
  return page->metaObject()->method(index).invoke(page, Qt::DirectConnection, a0, a1, a2, a3, a4);
}
