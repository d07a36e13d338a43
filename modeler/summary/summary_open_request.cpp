/*
 * Turns the text of a summary row into a request for an editor page, and carries such a request
 * out in the main window. The kind before the semicolon picks the page and decides whether it has
 * to be emptied first. Opening shows the page, empties it if asked, then tries the page types in
 * turn until one matches and loads the entity. Without an id the page is shown but, interactions
 * aside, nothing is loaded into it.
 */
#include "modeler/summary/summary_open_request.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_widget.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

#include <QStringList>

SummaryOpenRequest summaryOpenRequest(const QString& rowData, TesDbSqliteModel* db) {
  // Splitting yields at least one part even for an empty text, so first() is valid. An id is taken
  // only from exactly two parts: "mol;7" gives 7, while "mol" and "mol;7;8" leave it empty.
  const QStringList parts = rowData.split(QLatin1Char(';'));
  const QString kind = parts.first();
  SummaryOpenRequest request;
  request.orvixId = parts.size() == 2 ? parts.at(1) : QString();
  if (kind == QLatin1String("mol")) {
    request.pageKey = MolEditPage;
    request.clearFirst = true;
  } else if (kind == QLatin1String("mli")) {
    // Unlike the other kinds, an interaction needs an id here, since openInMainWindow passes it to
    // loadMli without testing it.
    if (request.orvixId.isEmpty()) return {};
    request.pageKey = MliEditPage;
    // Without a database the request is still returned, just without the first molecule's id.
    if (db) request.firstMolOrvixId = db->mliHashInfo(request.orvixId).value(TesDbField::mol1OrvixId);
  } else if (kind == QLatin1String("cpx")) {
    request.pageKey = CpxEditPage;
    request.clearFirst = true;
  } else if (kind == QLatin1String("cpa")) {
    request.pageKey = CpaEditPage;
  } else if (kind == QLatin1String("trn")) {
    request.pageKey = TrnEditPage;
  } else if (kind == QLatin1String("cai")) {
    request.pageKey = CaiEditPage;
  } else if (kind == QLatin1String("cad")) {
    request.pageKey = CadEditPage;
  } else {
    return {};
  }
  return request;
}

void openInMainWindow(const SummaryOpenRequest& request) {
  TesMainWindow* window = Tes::mainWindow;
  if (!window || !request.isValid()) return;
  // The summary's own unsaved name or annotation is asked about before it
  // is left, and the page's unsaved changes before anything empties it.
  TesWidget* page = window->showPage(request.pageKey);
  // This has to precede every load: emptying the page afterwards would drop the loaded entity. If
  // startOver returns false, the page is already showing but nothing is loaded.
  if (!page || (request.clearFirst && !page->startOver())) return;
  if (auto* molEdit = qobject_cast<MolEdit*>(page); molEdit && !request.orvixId.isEmpty()) {
    molEdit->loadMol(request.orvixId);
    return;
  }
  if (auto* mliEdit = qobject_cast<MliEdit*>(page)) {
    mliEdit->loadMli(request.orvixId, request.firstMolOrvixId);
    return;
  }
  if (auto* cpxEdit = qobject_cast<CpxEdit*>(page); cpxEdit && !request.orvixId.isEmpty()) {
    cpxEdit->loadCpx(request.orvixId);
    return;
  }
  if (CpaEdit* cpaEdit = page ? page->toCpaEdit() : nullptr; cpaEdit && !request.orvixId.isEmpty()) {
    cpaEdit->loadCpa(request.orvixId);
    return;
  }
  // The transformation and association pages live in libraries over this
  // one: they are reached by name.
  if (page && page->toTrnEdit() && !request.orvixId.isEmpty()) {
    tes::callPage(page, tes::pageCalls::trnEdit, Q_ARG(QString, request.orvixId));
    return;
  }
  if (page && page->toCaiEdit() && !request.orvixId.isEmpty()) {
    tes::callPage(page, tes::pageCalls::caiLoad, Q_ARG(QString, request.orvixId));
    return;
  }
  // The last type tried; a page that matches none of them stays shown with nothing loaded.
  if (CadEdit* cadEdit = page ? page->toCadEdit() : nullptr; cadEdit && !request.orvixId.isEmpty()) {
    cadEdit->loadCad(request.orvixId);
    return;
  }
}
