#pragma once
// A small model in which every kind of relation occurs once, installed as
// the open model for one test:
//
//   molecules A, B, C, D, E with one site each (a1, b1, c1, d1, e1)
//   mli-000001 a-b   A.a1 - B.b1
//   mli-000002 c-d   C.c1 - D.d1        (D is in no complex species)
//   cps-000001 AB    A(0) B(1), bond stored swapped: b1 - a1
//     cpa-000001 "AB on", cpa-000002 "AB off"
//   cps-000002 C     cpa-000003 "C"
//   cps-000003 A     cpa-000004 "A"
//   cps-000004 EE    E(0) E(1), bond e1 - e1; cpa-000005 "EE on", cpa-000006 "EE off"
//   trn-000001 flip      cpa-000001 -> cpa-000002
//   trn-000002 e-to-c    cpa-000005 -> cpa-000003
//   cpi-000001 dimer     cpa-000001 + cpa-000002 -> cpa-000004 (two aliases of one species)
//   cpd-000001 split     cpa-000001 -> cpa-000004 + cpa-000003
//   leftovers: concentrations of cpa-000005 and cpa-000003 in ina-000001,
//   icons of cps-000004, cpa-000005 and cps-000002, accession references of
//   cps-000004, cps-000002 and mol-000005.

#include "modeler/tests/installed_model_db.h"

#include <gtest/gtest.h>

namespace tes::test {

class RelatedModelTest : public InstalledModelDbTest {
 protected:
  void SetUp() override {
    InstalledModelDbTest::SetUp();
    const char* statements[] = {
        "insert into mol (orvixId, shortName) values ('mol-000001', 'A'), ('mol-000002', 'B'), ('mol-000003', 'C'), "
        "('mol-000004', 'D'), ('mol-000005', 'E')",
        "insert into bst (orvixId, molOrvixId, shortName) values ('bst-000001', 'mol-000001', 'a1'), "
        "('bst-000002', 'mol-000002', 'b1'), ('bst-000003', 'mol-000003', 'c1'), ('bst-000004', 'mol-000004', 'd1'), "
        "('bst-000005', 'mol-000005', 'e1')",
        "insert into mli (orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId) values "
        "('mli-000001', 'a-b', 'mol-000001', 'bst-000001', 'mol-000002', 'bst-000002'), "
        "('mli-000002', 'c-d', 'mol-000003', 'bst-000003', 'mol-000004', 'bst-000004')",
        "insert into cpx (orvixId, shortName, fullName) values ('cps-000001', 'AB', 'A bound to B'), "
        "('cps-000002', 'C', 'C alone'), ('cps-000003', 'A', 'A alone'), ('cps-000004', 'EE', 'E dimer')",
        "insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values ('cps-000001', 'mol-000001', '0'), "
        "('cps-000001', 'mol-000002', '1'), ('cps-000002', 'mol-000003', '0'), ('cps-000003', 'mol-000001', '0'), "
        "('cps-000004', 'mol-000005', '0'), ('cps-000004', 'mol-000005', '1')",
        "insert into cpxBstBst (cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId) values "
        "('cps-000001', '1', 'bst-000002', '0', 'bst-000001'), ('cps-000004', '0', 'bst-000005', '1', 'bst-000005')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState) values "
        "('cpa-000001', 'AB on', 'cps-000001', '0'), ('cpa-000002', 'AB off', 'cps-000001', '1'), "
        "('cpa-000003', 'C', 'cps-000002', '0'), ('cpa-000004', 'A', 'cps-000003', '0'), "
        "('cpa-000005', 'EE on', 'cps-000004', '0'), ('cpa-000006', 'EE off', 'cps-000004', '1')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000001', 'flip', 'cpa-000001', 'cpa-000002'), ('trn-000002', 'e-to-c', 'cpa-000005', 'cpa-000003')",
        "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId) values "
        "('cpi-000001', 'dimer', 'cpa-000001', 'cpa-000002', 'cpa-000004')",
        "insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId) values "
        "('cpd-000001', 'split', 'cpa-000001', 'cpa-000004', 'cpa-000003')",
        "insert into ina (orvixId, name) values ('ina-000001', 'start')",
        "insert into inaCpa (inaOrvixId, cpaOrvixId, concentration) values ('ina-000001', 'cpa-000005', '1.5'), "
        "('ina-000001', 'cpa-000003', '2')",
        "insert into iconImage (orvixId, tesType, size) values ('cps-000004', 'cpx', '20x15'), "
        "('cpa-000005', 'cpa', '20x15'), ('cps-000002', 'cpx', '20x15')",
        "insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
        "('cpx', 'cps-000004', 'Accession', 'Q1'), ('cpx', 'cps-000002', 'Accession', 'Q2'), "
        "('mol', 'mol-000005', 'Accession', 'P1')",
    };
    for (const char* sql : statements) ASSERT_TRUE(model.exec(QString::fromUtf8(sql))) << sql;
  }

  // The ids of a table, sorted.
  QStringList ids(const QString& table, const QString& column = QStringLiteral("orvixId")) {
    QStringList result;
    for (const QStringList& row : model.query(QStringLiteral("select %1 from %2").arg(column, table)))
      result << row.value(0);
    result.sort();
    return result;
  }
};

}  // namespace tes::test
