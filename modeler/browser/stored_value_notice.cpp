#include "modeler/browser/stored_value_notice.h"

#include "modeldb/db/stored_name.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace tes {

StoredValueNotice::StoredValueNotice(QString kind, QString name, QList<db::StoredValueFault> faults, Rates rates)
    : kind_(std::move(kind)), name_(std::move(name)), faults_(std::move(faults)), rates_(rates) {}

StoredValueNotice StoredValueNotice::of(TesDbSqliteModel* db, Finder finder, const QString& id, QString kind, QString name,
                                         Rates rates) {
  QList<db::StoredValueFault> faults;
  if (db && !id.isEmpty()) {
    db::StoredValueCheck check(*db);
    faults = (check.*finder)(id);
  }
  return StoredValueNotice(std::move(kind), std::move(name), std::move(faults), rates);
}

QString StoredValueNotice::cannotBeRead(const QList<db::StoredValueFault>& faults) const {
  QStringList reasons;
  for (const db::StoredValueFault& fault : faults) reasons << fault.reason();
  // The name as the reasons quote names: control characters by their
  // pictures.
  return QStringLiteral("The stored value(s) of %1 '%2' cannot be read: %3.")
      .arg(kind_, db::textWithControlPictures(name_), reasons.join(QStringLiteral("; ")));
}

QList<db::StoredValueFault> StoredValueNotice::unsaveable() const {
  QList<db::StoredValueFault> found;
  for (const db::StoredValueFault& fault : faults_) {
    if (fault.isRate || fault.isName || fault.isColour) continue;
    // A row named that is not there is shown by no page, also by one that
    // writes back what it does not show.
    if (fault.namesNoRow || rates_ == Rates::typedAnew) found << fault;
  }
  return found;
}

QString StoredValueNotice::onOpening() const {
  if (faults_.isEmpty()) return QString();
  if (!unsaveable().isEmpty())
    return cannotBeRead(faults_) + QStringLiteral(" They are kept in the model as stored, and the %1 cannot be saved "
                                                  "from this page.")
                                       .arg(kind_);
  if (rates_ == Rates::savedAsRead)
    return cannotBeRead(faults_) +
           QStringLiteral(" They are kept in the model as stored, and saving the %1 leaves them unchanged.").arg(kind_);
  const bool rates = std::any_of(faults_.cbegin(), faults_.cend(), [](const auto& fault) { return fault.isRate; });
  const bool names = std::any_of(faults_.cbegin(), faults_.cend(),
                                 [](const auto& fault) { return fault.isName && !fault.isNameText; });
  const bool nameTexts =
      std::any_of(faults_.cbegin(), faults_.cend(), [](const auto& fault) { return fault.isNameText; });
  const bool colours = std::any_of(faults_.cbegin(), faults_.cend(), [](const auto& fault) { return fault.isColour; });
  QStringList typed;
  if (rates) typed << QStringLiteral("a number in the C form, such as 0.5,");
  if (names) typed << QStringLiteral("a name no other row of the table has");
  if (nameTexts) typed << QStringLiteral("another name");
  QStringList given;
  if (!typed.isEmpty()) given << typed.join(QStringLiteral(" or ")) + QStringLiteral(" is typed");
  if (colours) given << QStringLiteral("a colour is picked");
  return cannotBeRead(faults_) + QStringLiteral(" They are kept in the model as stored until %1 in their place.")
                                     .arg(given.join(QStringLiteral(" or ")));
}

QString StoredValueNotice::saveRefusal() const {
  const QList<db::StoredValueFault> refused = unsaveable();
  if (refused.isEmpty()) return QString();
  return cannotBeRead(refused) +
         QStringLiteral(" They are kept in the model as stored, and the %1 cannot be saved from this page. Can't save.")
             .arg(kind_);
}

}  // namespace tes
