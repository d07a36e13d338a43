#include "modeler/browser/tes_widget.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/share/tes_property.h"
#include "modeler/app/tes.h"

#include <QSettings>

TesWidget::TesWidget(QWidget* parent) : QWidget(parent) {}

bool TesWidget::saveData(bool /*silent*/) {
  const QString path = Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString();
  QSettings().setValue(tes::getProperty(QStringLiteral("lastModel")), path);
  return true;
}

bool TesWidget::containsCpx(const QString& /*orvixId*/) { return false; }
bool TesWidget::containsCpa(const QString& /*orvixId*/) { return false; }
bool TesWidget::containsMol(const QString& /*orvixId*/) { return false; }
