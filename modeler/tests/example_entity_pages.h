#pragma once
// Every editor page opened on one entity of the example model
// receptor_ligand.dbf, with the table row that holds the entity's name and
// annotation: for tests that put texts into the row and open the page on it.

#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/transformation/trn_edit.h"

#include <QString>

#include <functional>

namespace tes::test {

struct ExampleEntityPage {
  const char* name;
  const char* table;
  const char* nameColumn;
  const char* id;
  // Opens the page on the entity; the page.
  std::function<TesWidget*(TesMainWindow&)> open;
  // False for the molecule's parts, which the molecule's page shows and saves.
  bool ownSave = true;
};

inline MolEdit* openExampleMolecule(TesMainWindow& window) {
  MolEdit* page = window.showMolEdit();
  page->loadMol(QStringLiteral("mol-000001"));
  return page;
}

inline const ExampleEntityPage kExampleEntityPages[] = {
    {"molecule", "mol", "shortName", "mol-000001",
     [](TesMainWindow& w) -> TesWidget* { return openExampleMolecule(w); }},
    {"component", "mcp", "shortName", "mcp-000001",
     [](TesMainWindow& w) -> TesWidget* {
       MolEdit* page = openExampleMolecule(w);
       page->slot_highlightSdc(page->getSdcMol()->getListSdcMcp().value(0));
       return page;
     },
     false},
    {"site", "bst", "shortName", "bst-000001",
     [](TesMainWindow& w) -> TesWidget* {
       MolEdit* page = openExampleMolecule(w);
       page->slot_highlightSdc(page->getSdcMol()->getListSdcBst().value(0));
       return page;
     },
     false},
    {"interaction", "mli", "shortName", "mli-000001",
     [](TesMainWindow& w) -> TesWidget* {
       MliEdit* page = w.showMliEdit();
       page->loadMli(QStringLiteral("mli-000001"), QStringLiteral("mol-000001"));
       return page;
     }},
    {"complex", "cpx", "shortName", "cps-000003",
     [](TesMainWindow& w) -> TesWidget* {
       CpxEdit* page = w.showCpxEdit();
       page->loadCpx(QStringLiteral("cps-000003"));
       return page;
     }},
    {"alias", "cpxAlias", "alias", "cpx-000004",
     [](TesMainWindow& w) -> TesWidget* {
       CpaEdit* page = w.showCpaEdit();
       page->loadCpa(QStringLiteral("cpx-000004"));
       return page;
     }},
    {"association", "cxi", "shortName", "cpi-000001",
     [](TesMainWindow& w) -> TesWidget* {
       CaiEdit* page = w.showCaiEdit(true);
       page->loadCai(QStringLiteral("cpi-000001"));
       return page;
     }},
    {"dissociation", "cad", "shortName", "cpd-000001",
     [](TesMainWindow& w) -> TesWidget* {
       CadEdit* page = w.showCadEdit();
       page->loadCad(QStringLiteral("cpd-000001"));
       return page;
     }},
    {"transformation", "trn", "shortName", "trn-000001",
     [](TesMainWindow& w) -> TesWidget* {
       TRN_Edit* page = w.showTrnEdit();
       page->loadTrn(QStringLiteral("trn-000001"));
       return page;
     }},
};

}  // namespace tes::test
