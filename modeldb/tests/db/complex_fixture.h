#pragma once

#include "modeldb/tests/support/temp_model_db.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tes::test {

// A model database with helpers that put molecule, site, component, alias and
// rule rows in place through the generic insert, so that the complex
// statements can be tried on hand-made models.
class ComplexDbTest : public ModelDbTest {
 protected:
  void addRow(const QString& table, const QHash<QString, QString>& values) {
    ASSERT_TRUE(db().insert(table, values)) << table.toStdString();
  }
  void addMol(const QString& id, const QString& memAssocStatus = QStringLiteral("Freely Diffusing")) {
    addRow(QStringLiteral("mol"), {{"orvixId", id}, {"memAssocStatus", memAssocStatus}});
  }
  // Binding sites of a molecule, stored in the order given.
  void addSites(const QString& molId, const QStringList& siteIds) {
    for (const QString& site : siteIds) addRow(QStringLiteral("bst"), {{"orvixId", site}, {"molOrvixId", molId}});
  }
  // A component at a position with its states at positions 0, 1, ...
  void addComponent(const QString& id, const QString& molId, int position, const QStringList& states) {
    addRow(QStringLiteral("mcp"), {{"orvixId", id}, {"molOrvixId", molId}, {"posIndex", QString::number(position)}});
    for (int i = 0; i < states.size(); ++i)
      addRow(QStringLiteral("mcpState"), {{"mcpOrvixId", id}, {"state", states.at(i)}, {"posIndex", QString::number(i)}});
  }
  void addComplex(const QString& id, const QStringList& molIds, const QList<QStringList>& bonds = {}) {
    ASSERT_TRUE(db().cpxSave(id, "", "", "", "", "fp " + id, "", molIds.join(';'), "0", molIds, bonds));
  }
  void addAlias(const QString& id, const QString& cpxId, const QString& code) {
    addRow(QStringLiteral("cpxAlias"), {{"orvixId", id}, {"cpxOrvixId", cpxId}, {"mcpStateCode", code}});
  }
};

}  // namespace tes::test
