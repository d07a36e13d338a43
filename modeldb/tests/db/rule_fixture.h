#pragma once

#include "modeldb/tests/support/temp_model_db.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tes::test {

// A model database with the complex-side rows that rules point at, written
// through the generic insert so that the rule tests depend on no other
// entity's statements.
class RuleDbTest : public ModelDbTest {
 protected:
  void addAlias(const QString& cpaOrvixId, const QString& cpxOrvixId) {
    ASSERT_TRUE(db().insert("cpxAlias", {{"orvixId", cpaOrvixId}, {"cpxOrvixId", cpxOrvixId}}));
  }
  // A complex with its molecules at the positions given (position text, molecule id).
  void addComplex(const QString& cpxOrvixId, const QString& shortName,
                  const QList<QPair<QString, QString>>& molecules = {}) {
    ASSERT_TRUE(db().insert("cpx", {{"orvixId", cpxOrvixId}, {"shortName", shortName}}));
    for (const auto& molecule : molecules)
      ASSERT_TRUE(db().insert("cpxMol", {{"cpxOrvixId", cpxOrvixId},
                                         {"molPosIndex", molecule.first},
                                         {"molOrvixId", molecule.second}}));
  }
  void addBond(const QString& cpxOrvixId, const QString& bst1OrvixId, const QString& bst2OrvixId) {
    ASSERT_TRUE(db().insert("cpxBstBst", {{"cpxOrvixId", cpxOrvixId},
                                          {"bst1MolPosIndex", "0"},
                                          {"bst1OrvixId", bst1OrvixId},
                                          {"bst2MolPosIndex", "1"},
                                          {"bst2OrvixId", bst2OrvixId}}));
  }
  void addInteraction(const QString& mliOrvixId, const QString& bst1OrvixId, const QString& bst2OrvixId) {
    ASSERT_TRUE(db().insert("mli", {{"orvixId", mliOrvixId},
                                    {"mol1OrvixId", "mol-000001"},
                                    {"bst1OrvixId", bst1OrvixId},
                                    {"mol2OrvixId", "mol-000002"},
                                    {"bst2OrvixId", bst2OrvixId}}));
  }
  // Makes every later insert into the table fail.
  void refuseInserts(const QString& table) {
    ASSERT_TRUE(model.exec(QStringLiteral("create trigger refuse_%1 before insert on %1 "
                                          "begin select raise(abort, 'refused'); end")
                               .arg(table)));
  }
  void refuseDeletes(const QString& table) {
    ASSERT_TRUE(model.exec(QStringLiteral("create trigger refuse_delete_%1 before delete on %1 "
                                          "begin select raise(abort, 'refused'); end")
                               .arg(table)));
  }
};

}  // namespace tes::test
