#include "modeler/browser/tes_related_item_opener.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

namespace {

// The dialog's answers: 100 plus the type code of the chosen item's group.
enum RelatedItemChoice : int {
  chosenMli = 103,
  chosenCpx = 104,
  chosenTrn = 106,
  chosenCpa = 113,
  chosenCad = 114,
  chosenCai = 115,
};

}  // namespace

bool openRelatedItem(int treeItemKind, int dialogResult, const QString& orvixId) {
  TesMainWindow* window = Tes::mainWindow;
  if (!window) return false;
  switch (dialogResult) {
    case chosenMli: {
      // Only a molecule's tree lists interactions.
      if (treeItemKind != tesSdcType::mol) return false;
      MliEdit* page = window->showMliEdit();
      if (!page) return false;
      // The interaction is drawn from its first molecule.
      const QString firstMol =
          Tes::dbModel ? Tes::dbModel->mliHashInfo(orvixId).value(TesDbField::mol1OrvixId) : QString();
      page->loadMli(orvixId, firstMol);
      return true;
    }
    case chosenCpx:
      if (CpxEdit* page = window->showCpxEdit()) {
        page->loadCpx(orvixId);
        return true;
      }
      return false;
    case chosenCpa:
      if (CpaEdit* page = window->showCpaEdit()) {
        page->loadCpa(orvixId);
        return true;
      }
      return false;
    case chosenCad:
      if (CadEdit* page = window->showCadEdit()) {
        page->loadCad(orvixId);
        return true;
      }
      return false;
    // The transformation and association pages live in libraries over this
    // one: they are reached by name.
    case chosenTrn:
      if (!window->showPage(TrnEditPage)) return false;
      return tes::callPage(window->page(TrnEditPage), tes::pageCalls::trnLoad, Q_ARG(QString, orvixId));
    case chosenCai:
      if (!window->showPage(CaiEditPage)) return false;
      return tes::callPage(window->page(CaiEditPage), tes::pageCalls::caiLoad, Q_ARG(QString, orvixId));
    default:
      return false;
  }
}
