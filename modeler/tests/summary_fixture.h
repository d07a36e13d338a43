#pragma once
// A model summary page over a small model database installed as the open
// model, with the settings in a sandbox and a scripted prompter.

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/share/tes_property.h"
#include "modeler/app/tes.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/installed_model_db.h"
#include "modeler/tests/settings_sandbox.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tes::test {

// Molecules A, B and C (C in nothing), the interaction A-B through sites a1
// and b1; species A, B and AB (aliases A, B, AB, AB*) and "lonely" without
// aliases; phos: AB -> AB*; associations A + B -> AB of each type; the
// dissociation AB -> A + B; a transformation whose source alias is missing.
inline const char* const kSummaryModel[] = {
    "insert into mol (orvixId, shortName) values ('mol-000001', 'A')",
    "insert into mol (orvixId, shortName) values ('mol-000002', 'B')",
    "insert into mol (orvixId, shortName) values ('mol-000003', 'C')",
    "insert into bst (orvixId, molOrvixId, shortName) values ('bst-000001', 'mol-000001', 'a1')",
    "insert into bst (orvixId, molOrvixId, shortName) values ('bst-000002', 'mol-000002', 'b1')",
    "insert into mli (orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId) values "
    "('mli-000001', 'A-B', 'mol-000001', 'bst-000001', 'mol-000002', 'bst-000002')",
    "insert into cpx (orvixId, shortName) values ('cps-000001', 'A')",
    "insert into cpx (orvixId, shortName) values ('cps-000002', 'B')",
    "insert into cpx (orvixId, shortName) values ('cps-000003', 'AB')",
    "insert into cpx (orvixId, shortName) values ('cps-000004', 'lonely')",
    "insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values ('cps-000001', 'mol-000001', '0')",
    "insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values ('cps-000002', 'mol-000002', '0')",
    "insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values ('cps-000003', 'mol-000001', '0')",
    "insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values ('cps-000003', 'mol-000002', '1')",
    "insert into cpxBstBst (cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId) values "
    "('cps-000003', '0', 'bst-000001', '1', 'bst-000002')",
    "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000001', 'A', 'cps-000001')",
    "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000002', 'B', 'cps-000002')",
    "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000003', 'AB', 'cps-000003')",
    "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000004', 'AB*', 'cps-000003')",
    "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId, transformationRate) values "
    "('trn-000003', 'phos', 'cpa-000003', 'cpa-000004', '0.1')",
    "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
    "('trn-000004', 'orphan', '', 'cpa-000004')",
    "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId, assocRate, "
    "assocType) values ('cpi-000001', 'bind2D', 'cpa-000001', 'cpa-000002', 'cpa-000003', '5', '2D')",
    "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId, assocRate, "
    "assocType) values ('cpi-000002', 'bind3D', 'cpa-000001', 'cpa-000002', 'cpa-000003', '1e6', '3D')",
    "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId, assocRate, "
    "assocType) values ('cpi-000003', 'close', 'cpa-000001', 'cpa-000002', 'cpa-000003', '2', 'Intra Complex')",
    "insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId, dissocRate) "
    "values ('cad-000001', 'split', 'cpa-000003', 'cpa-000001', 'cpa-000002', '0.5')",
};

class SummaryTest : public InstalledModelDbTest {
 protected:
  void SetUp() override {
    InstalledModelDbTest::SetUp();
    tes::initPropertyResource();
    Tes::clearIconCache();
  }
  void TearDown() override {
    page.reset();
    Tes::clearIconCache();
    InstalledModelDbTest::TearDown();
  }

  void fillModel() {
    for (const char* sql : kSummaryModel) ASSERT_TRUE(model.exec(sql)) << sql;
  }
  // The page, made once; construction warnings (a slot without its signal) fail the test.
  ModelSummary& summary() {
    if (!page) {
      DiagnosticCapture capture;
      page = std::make_unique<ModelSummary>();
      EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
    }
    return *page;
  }
  QTreeView* view() { return summary().findChild<QTreeView*>("treeView"); }
  QStandardItemModel* items() { return summary().summaryModel(); }
  QStandardItem* group(int row) { return items()->item(row); }
  bool expanded(const QStandardItem* item) { return view()->isExpanded(item->index()); }

  // Row texts, indented two blanks per level.
  QStringList tree() {
    QStringList lines;
    std::function<void(QStandardItem*, int)> walk = [&](QStandardItem* item, int depth) {
      lines << QString(depth * 2, ' ') + item->text();
      for (int r = 0; r < item->rowCount(); ++r) walk(item->child(r), depth + 1);
    };
    for (int r = 0; r < items()->rowCount(); ++r) walk(items()->item(r), 0);
    return lines;
  }
  QStringList groupTexts() {
    QStringList texts;
    for (int r = 0; r < items()->rowCount(); ++r) texts << items()->item(r)->text();
    return texts;
  }
  // The first row anywhere in the tree whose text starts with the prefix.
  QStandardItem* row(const QString& prefix) {
    std::function<QStandardItem*(QStandardItem*)> find = [&](QStandardItem* item) -> QStandardItem* {
      if (item->text().startsWith(prefix)) return item;
      for (int r = 0; r < item->rowCount(); ++r)
        if (QStandardItem* found = find(item->child(r))) return found;
      return nullptr;
    };
    for (int r = 0; r < items()->rowCount(); ++r)
      if (QStandardItem* found = find(items()->item(r))) return found;
    return nullptr;
  }

  SettingsSandbox settings;
  ScriptedPrompter prompter;
  std::unique_ptr<ModelSummary> page;
};

}  // namespace tes::test
