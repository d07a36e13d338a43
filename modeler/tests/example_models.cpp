/*
 * Builds model files by driving the editor's own pages with clicks, typed keys and dialog answers,
 * so what a file holds is what the pages saved. Both make functions at the end hand a recipe to
 * one runner, which creates a driver, starts the file, runs the recipe, then saves and closes.
 * Steps return the ids the pages gave, and later steps take them: molecules come before species,
 * species before aliases, aliases before rules. Answers are queued before the click that needs
 * them. A refused step throws, and the runner turns that into false and an error text.
 */
#include "modeler/tests/example_models.h"

#include "common/testsupport/scripted_prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/app/tes.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/tes_side_mli.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/complex/cpx_edit_details.h"
#include "modeler/details/tes_color_chooser.h"
#include "modeler/details/tes_details_bst.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_cxi.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/scene_mouse.h"
#include "modeler/tests/settings_sandbox.h"
#include "modeler/transformation/trn_edit.h"

#include "ui_cpx_edit_control.h"
#include "ui_mol_edit_widget_control.h"
#include "ui_mol_edit_widget_tree.h"
#include "ui_tes_details_bst.h"
#include "ui_tes_details_cpx.h"
#include "ui_tes_details_mcp.h"
#include "ui_tes_details_mol.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tes::test {

namespace {

// --- what the pages are given

struct StatePlan {
  QString name;
  QColor colour;  // invalid: the tag keeps the default colour
};

// Recipes fill this by position, so the field order matters: {"a", 60, 40, {}, {}, {"s"}} is a 60
// by 40 component with no location, no states and one site s. An empty location leaves the page's
// choice alone, and an empty state list means the states dialog is not opened.
struct ComponentPlan {
  QString name;
  int width = 60;
  int height = 40;
  QString location;  // membrane molecules only
  QList<StatePlan> states;
  QStringList sites;
};

// Also filled by position. An empty category or an invalid colour skips that control, so the
// page's own value stays.
struct MoleculePlan {
  QString name;
  QString fullName;
  QString category;
  bool membrane = false;
  QString diffCoeff;  // empty: the page's default
  QColor colour;
  // Each component after the first is added beside the one before it.
  QList<ComponentPlan> components;
};

// A step the page did not take: the reason, with the last box the page
// showed, ends the making.
class StepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A state of a component and the mode its cell in a state tree gets
// ("Active", "Inactive" or "Don't care").
struct StateMode {
  // Must equal the text of exactly one item in the tree, case included.
  QString state;
  QString mode;
};

// One main window over one new model file, driven as a user drives it.
class PageDriver {
 public:
  // Sets up the whole editor in the order it is needed: answer handlers and desktop size first,
  // then the database, then the window, which finds both global database pointers already set. The
  // path is made absolute because newModel compares it with the one the database reports.
  explicit PageDriver(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
    // The queue is read when a dialog appears, not when the handler is installed. A dialog nobody
    // queued an answer for gets 0, which is QDialog::Rejected.
    prompter_.setDialogHandler([this](QDialog& dialog) {
      return dialogAnswers_.isEmpty() ? 0 : dialogAnswers_.dequeue()(dialog);
    });
    // With no colour queued the chooser hands back the initial colour, as if nothing had been
    // picked.
    tes::setEditorColorChooser([this](const QColor& initial, QWidget*, const QString&) {
      return colourAnswers_.isEmpty() ? initial : colourAnswers_.dequeue();
    });
    tes::initPropertyResource();
    // A fixed desktop, whatever the machine has; the 1600 by 1000 window below fits into it.
    tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
    // Kept so that the destructor can put it back: the database pointer is global and may already
    // be in use by the caller.
    previousDb_ = Tes::dbModel;
    Tes::dbModel = new TesDbSqliteModel();
    TesShare::setModelDb(Tes::dbModel);
    Tes::clearIconCache();
    window_ = std::make_unique<TesMainWindow>();
    // window_ owns the main window. With this attribute on, closing it would delete it and leave
    // the unique_ptr to delete it a second time.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setPageFactory(std::make_unique<TesDefaultPageFactory>());
    Tes::mainWindow = window_.get();
    window_->resize(1600, 1000);
    window_->show();
  }

  // Also runs when a step throws out of a recipe, so it must cope with a half-made model. The
  // order is fixed: close the file while window and database exist, destroy the window, and only
  // then delete the database its pages work on.
  ~PageDriver() {
    // A file is still open here when a step failed midway; it is closed with false, where
    // saveAndClose passes true.
    if (window_ && !openPath().isEmpty()) window_->closeCurrentModel(false);
    TesShare::releaseLock(path_);
    window_.reset();
    Tes::mainWindow = nullptr;
    delete Tes::dbModel;
    Tes::dbModel = previousDb_;
    TesShare::setModelDb(previousDb_);
    tes::setDesktopSizeSource({});
    // The installed chooser captures this driver, so it must not outlive it.
    tes::setEditorColorChooser({});
  }
  // The handlers hold this object's address and the destructor restores globals once, so a driver
  // can be neither copied nor, as a consequence of these declarations, moved.
  PageDriver(const PageDriver&) = delete;
  PageDriver& operator=(const PageDriver&) = delete;

  // The main window's New, answered with the path.
  void newModel() {
    // The file answer has to be waiting before newModel asks for it.
    prompter_.answerFiles({path_});
    // "... already exists. Do you want to replace it?"
    if (QFileInfo::exists(path_)) prompter_.answerButtons({Prompter::Yes});
    window_->newModel();
    // Success is read from the database's own file property, not from a return value. The two
    // strings must match exactly.
    if (openPath() != path_) fail(QStringLiteral("the new model file was not made"));
  }

  // The model's Save, then closing it, which stores every entity's icons.
  void saveAndClose() {
    window_->saveModel();
    // Checked before closing, so that a page whose save was refused ends the making instead of
    // being closed with its changes.
    if (window_->hasUnsavedPages()) fail(QStringLiteral("a page kept unsaved changes"));
    if (!window_->closeCurrentModel(true)) fail(QStringLiteral("the model did not close"));
  }

  // --- the molecule page

  QString molecule(const MoleculePlan& plan) {
    // Fills the molecule's own fields first, then adds and describes the components one by one,
    // then colours and saves. Returns the id the page assigned, which the interaction and species
    // steps take.
    MolEdit* page = window_->showMolEdit();
    if (!page) fail(QStringLiteral("no molecule page"));
    page->createNew();
    Ui::TesDetailsMolClass* details = page->getWidgetDetails()->getDetailsMol()->form();
    typeInto(details->lineEdit_molShortName, plan.name);
    typeInto(details->lineEdit_molFullName, plan.fullName);
    if (!plan.category.isEmpty() && !activate(details->comboBox_molCategory, plan.category))
      fail(QStringLiteral("no molecule category ") + plan.category);
    // Done before the components are added, since their locations apply to membrane molecules
    // only. A button that is already checked is left alone.
    if (plan.membrane && !details->radioButton_membraneAssociated->isChecked())
      details->radioButton_membraneAssociated->click();
    if (!plan.diffCoeff.isEmpty()) typeInto(details->lineEdit_molDiffCoeffs, plan.diffCoeff);

    MolEditWidgetTree* tree = page->getWidgetTree();
    SdcMcp* previous = nullptr;
    for (const ComponentPlan& component : plan.components) {
      // Describing a component with sites leaves its last site selected, so the selection has to
      // go back to the component before the next one is added beside it.
      if (previous) selectInTree(*tree, previous);
      // Queued before the click on the add button, which brings the dialog up. The plan is
      // captured by value, so the queued answer does not depend on the loop variable.
      answerDialog([component](QDialog& dialog) {
        dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_horizontal"))->setValue(component.width);
        dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_vertical"))->setValue(component.height);
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
        return dialog.result();
      });
      // The count tells whether the page accepted the component. For the receptor, k takes it from
      // 0 to 1 and e from 1 to 2, and the new one is then the last in the list.
      const int before = page->getSdcMol()->getListSdcMcp().size();
      tree->form()->pushButton_addMcp->click();
      const QList<SdcMcp*> components = page->getSdcMol()->getListSdcMcp();
      if (components.size() != before + 1) fail(QStringLiteral("component %1 of %2 was not added").arg(component.name, plan.name));
      previous = components.last();
      describeComponent(*page, previous, component);
    }
    if (plan.colour.isValid()) {
      colourAnswers_.enqueue(plan.colour);
      page->getWidgetControl()->form()->pushButton_changeColor->click();
    }
    page->getWidgetControl()->form()->pushButton_save->click();
    const QString id = page->getSdcMol()->getOrvixId();
    // Both conditions are needed: an id shows that the molecule was stored, and an unchanged page
    // shows that the save took in all the edits.
    if (id.isEmpty() || page->isContentChanged()) fail(QStringLiteral("molecule %1 was not saved").arg(plan.name));
    return id;
  }

  // --- the interaction page: "New" under the first molecule's
  // interactions, the second molecule taken from the list, a line drawn
  // between the two sites.
  QString interaction(const QString& molA, const QString& siteA, const QString& molB, const QString& siteB) {
    // The page opens with molecule A in place, so only B has to be fetched from the list. Both
    // molecules must be saved already, because they are found by id.
    MolEdit* molPage = window_->showMolEdit();
    molPage->loadMol(molA);
    molPage->getSideMli()->findChild<QPushButton*>(QStringLiteral("pushButton_new"))->click();
    MliEdit* page = currentPage() ? currentPage()->toMliEdit() : nullptr;
    if (!page) fail(QStringLiteral("no interaction page"));
    TesSideMolList* list = page->getSideMolList();
    QAbstractItemModel* rows = list->itemModel();
    // The id is compared in column 0, while the double click goes to column 1 of the same row. If
    // no row matches, nothing is opened and the count check below reports it.
    for (int r = 0; r < rows->rowCount(); ++r)
      if (rows->index(r, 0).data().toString() == molB) list->on_tableView_doubleClicked(rows->index(r, 1));
    SdcMli* mli = page->getSdcMli();
    if (mli->getListChildSdc().size() != 2) fail(QStringLiteral("the interaction page does not show both molecules"));
    // Gives the middle of a site's ellipse in scene coordinates, which the mouse drag needs. Index
    // 0 is molecule A and index 1 is molecule B. It throws directly because it captures only mli
    // and so cannot call fail.
    const auto centre = [mli](int index, const QString& site) {
      SdcMol* mol = mli->getChildSdcAt(index)->toSdcMol();
      for (SdcBst* bst : mol->getListSdcBst())
        if (bst->getProperty(SdcKey::shortName) == site) {
          TesEllipseItemBst* e = bst->getTesEllipseItemBst();
          return e->mapToScene(e->rect().center());
        }
      throw StepFailed(("no site " + site + " on the interaction page").toStdString());
    };
    {
      // The block ends the mouse helper's life before the result is checked and saved.
      SceneMouse mouse(*page->getSceneMli());
      mouse.drag(centre(0, siteA), centre(1, siteB));
    }
    // Exactly one connection is expected; none means that the drag missed a site or was refused.
    if (mli->getListSdcBstBstMli().size() != 1) fail(QStringLiteral("the line between the sites was not drawn"));
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    const QString id = mli->getProperty(SdcKey::orvixId);
    if (id.isEmpty() || page->isContentChanged()) fail(QStringLiteral("the interaction was not saved"));
    return id;
  }

  // --- the complex page: a species of one molecule.
  QString species(const QString& molId, const QString& name) {
    // The molecule is placed by calling the page's slot with its id, then the species is named and
    // saved. The returned id is what alias and association take.
    CpxEdit* page = window_->showCpxEdit();
    if (!page) fail(QStringLiteral("no complex page"));
    page->createNew();
    page->slot_addMol(molId);
    typeInto(page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName, name);
    page->getControl()->form()->pushButton_save->click();
    const QString id = page->getSdcCpx()->getOrvixId();
    if (id.isEmpty()) fail(QStringLiteral("species %1 was not saved").arg(name));
    return id;
  }

  // --- the alias page, opened by the complex page's New Alias: the states
  // set in the tree, the name typed, saved.
  QString alias(const QString& cpxId, const QString& name, const QList<StateMode>& modes = {}) {
    // With no modes given, the state cells stay as the page sets them, which suits species without
    // states such as L. The alias id is read back from its box after saving, and an empty box
    // counts as a failed save.
    CpxEdit* complexPage = window_->showCpxEdit();
    complexPage->loadCpx(cpxId);
    complexPage->slot_newCpa();
    CpaEdit* page = currentPage() ? currentPage()->toCpaEdit() : nullptr;
    if (!page) fail(QStringLiteral("no alias page"));
    for (const StateMode& mode : modes) setStateCell(page->getTreeModel(), mode);
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasName")), name);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    const QString id = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"))->text();
    if (id.isEmpty()) fail(QStringLiteral("alias %1 was not saved").arg(name));
    return id;
  }

  // --- the association page, opened by the first alias's New Association:
  // complex 2 taken from the side tree, the site pair drawn, the result
  // complex defined on the result page when it is new, names and rate
  // typed, saved; then its reverse dissociation from the Dissociation
  // button, with its name and rate.
  struct Association {
    // Filled by position in the recipes, with the two sides in turn: alias and site of complex 1,
    // then species, alias name and site of complex 2.
    QString from;        // alias of complex 1
    QString site1;
    QString species2;    // complex 2, every state open
    QString alias2Name;  // used when complex 2's alias is new
    QString site2;
    QString resultName;  // the result species and its alias
    QString name;
    QString rate;
    QString reverseName;
    QString reverseRate;
  };
  // Answers the result species.
  QString association(const Association& a) {
    // The page keeps its place while others open on top of it: the result page returns to it, and
    // it is read once more after the dissociation page has opened. Complex 1 comes from the alias,
    // complex 2 from the species, and the site pair must be drawn before a result can be defined.
    CpaEdit* aliasPage = window_->showCpaEdit();
    aliasPage->loadCpa(a.from);
    aliasPage->slot_newCai();
    CaiEdit* page = currentPage() ? currentPage()->toCaiEdit() : nullptr;
    if (!page) fail(QStringLiteral("no association page"));
    // Emitting the side tree's signal stands for the user choosing the species there.
    emit page->getSideCpxTree()->editItem(a.species2);
    if (page->getSdcCpx2()->isEmpty()) fail(QStringLiteral("complex 2 was not placed"));
    SdcBst* s1 = siteNamed(page->getSdcCpx1(), a.site1);
    SdcBst* s2 = siteNamed(page->getSdcCpx2(), a.site2);
    // The pair is joined through the scene's own call, not by a mouse drag as on the interaction
    // page.
    page->getSceneCxi()->addBstConnection(s1->getTesEllipseItemBst(), s2->getTesEllipseItemBst());
    if (!page->getSbbc()) fail(QStringLiteral("the association's site pair was not drawn"));
    // An id in the box means that the alias is already stored, and its name is then left
    // untouched.
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_alias2OrvixId"))->text().isEmpty())
      typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_alias2Name")), a.alias2Name);

    // A result that the page has already filled in is used as it is; the result page is opened
    // only when there is none.
    if (page->getSdcCpxResult()->isEmpty()) {
      page->findChild<QPushButton*>(QStringLiteral("pushButton_defineResultCpx"))->click();
      CpxEdit* resultPage = currentPage() ? currentPage()->toCpxEdit() : nullptr;
      if (!resultPage || resultPage->getEditMode() != 1) fail(QStringLiteral("no result page"));
      join(*resultPage);
      typeInto(resultPage->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName, a.resultName);
      resultPage->getControl()->form()->pushButton_saveAndClear->click();
      // Saving there must both bring the association page back to the front and fill in its
      // result. Either one missing means the complex was not stored.
      if (currentPage() != page || page->getSdcCpxResult()->isEmpty())
        fail(QStringLiteral("the result complex %1 was not stored").arg(a.resultName));
    }
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasResultOrvixId"))->text().isEmpty())
      typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasResultName")), a.resultName);
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocName")), a.name);
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocRate")), a.rate);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocID"))->text().isEmpty())
      fail(QStringLiteral("association %1 was not saved").arg(a.name));

    // Clicked only after the association has its id, since the dissociation is derived from it.
    // The new page must arrive with the site pair to split already set.
    page->findChild<QPushButton*>(QStringLiteral("pushButton_cad"))->click();
    CadEdit* reverse = currentPage() ? currentPage()->toCadEdit() : nullptr;
    if (!reverse || !reverse->getSplitSbbc()) fail(QStringLiteral("no dissociation page for %1").arg(a.name));
    typeInto(reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_shortName")), a.reverseName);
    typeInto(reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_dissocRate")), a.reverseRate);
    reverse->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_cadOrvixId"))->text().isEmpty())
      fail(QStringLiteral("dissociation %1 was not saved").arg(a.reverseName));
    return page->getSdcCpxResult()->getOrvixId();
  }

  // --- the transformation page, opened by the target alias's New
  // Transformation: the From side's states set in its tree (which finds the
  // source alias), name and rate typed, saved.
  void transformation(const QString& toAlias, const QList<StateMode>& fromModes, const QString& name,
                      const QString& rate) {
    // Works backwards: the page is opened from the alias the rule leads to, and the source is then
    // described by its states.
    CpaEdit* aliasPage = window_->showCpaEdit();
    aliasPage->loadCpa(toAlias);
    emit aliasPage->getSideAlias()->signal_newTrn(4);
    TRN_Edit* page = currentPage() ? currentPage()->toTrnEdit() : nullptr;
    if (!page) fail(QStringLiteral("no transformation page"));
    for (const StateMode& mode : fromModes) setStateCell(page->getFromTreeModel(), mode);
    // An id appears here only for an alias that is already stored, so the source alias must be
    // saved earlier with the same modes. In the receptor model that is "LR u", with u Active and p
    // Inactive.
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_fromAliasId"))->text().isEmpty())
      fail(QStringLiteral("the From side of %1 names no stored alias").arg(name));
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_shortName")), name);
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_trnRate")), rate);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_trnOrvixId"))->text().isEmpty())
      fail(QStringLiteral("transformation %1 was not saved").arg(name));
  }

  // --- the summary page: the model's name and annotation, through Edit.
  void describeModel(const QString& name, const QString& annotation) {
    TesWidget* page = window_->showPage(ModelSummaryPage);
    ModelSummary* summary = page ? page->toModelSummary() : nullptr;
    if (!summary) fail(QStringLiteral("no summary page"));
    // The same button is clicked before and after the typing, to begin the editing and to end it.
    auto* edit = summary->findChild<QPushButton*>(QStringLiteral("pushButton_editControl"));
    edit->click();
    typeInto(summary->findChild<QLineEdit*>(QStringLiteral("lineEdit_ModelName")), name);
    // Looked up by type alone, so this takes the first text edit found on the page.
    QTextEdit* text = summary->findChild<QTextEdit*>();
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClicks(text, annotation);
    edit->click();
  }

 private:
  // Adds the text of the last box to the reason, because a page that refuses a step often says why
  // there. Being noreturn, it lets callers use their pointers after a check, and siteNamed end
  // without a return.
  [[noreturn]] void fail(const QString& what) const {
    const QString box = prompter_.messages().isEmpty() ? QString() : prompter_.messages().last().text;
    throw StepFailed((what + (box.isEmpty() ? QString() : QStringLiteral(" (last box: ") + box + QLatin1Char(')')))
                         .toStdString());
  }

  // Empty when there is no database or no file is open.
  static QString openPath() { return Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString(); }
  TesWidget* currentPage() const { return window_->getCurrentPage(); }
  void answerDialog(std::function<int(QDialog&)> answer) { dialogAnswers_.enqueue(std::move(answer)); }

  // Replaces the whole text by key events, which raise textEdited as a user's typing does; setText
  // would not. An empty text just clears the box.
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }

  // Picks an entry as a click in the popup does: "activated" follows.
  static bool activate(QComboBox* combo, const QString& text) {
    // The match is exact, so "Other" is found but "other" gives -1 and false. setCurrentIndex does
    // not emit activated, so the signal is invoked by name, once with the index and once with the
    // text, to reach slots connected to either form.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, index));
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(QString, text));
    return true;
  }

  // A selection made in code emits no clicked signal, so the slot is called by hand to make the
  // page react as it does to a mouse click.
  static void selectInTree(MolEditWidgetTree& tree, Sdc* sdc) {
    tree.selectSdc(sdc);
    tree.on_treeView_clicked(sdc->index());
  }

  // Name, location, state tags (through the states dialog) and sites of a
  // component just added.
  void describeComponent(MolEdit& page, SdcMcp* mcp, const ComponentPlan& plan) {
    // The component must be selected first, as the details panel shows what is selected. States
    // are entered in one dialog, sites are added one at a time in the tree.
    MolEditWidgetTree& tree = *page.getWidgetTree();
    selectInTree(tree, mcp);
    TesDetailsMcp* panel = page.getWidgetDetails()->getDetailsMcp();
    typeInto(panel->form()->lineEdit_mcpShortName, plan.name);
    if (!plan.location.isEmpty() && !activate(panel->form()->comboBox_location, plan.location))
      fail(QStringLiteral("no component location ") + plan.location);
    if (!plan.states.isEmpty()) {
      answerDialog([this, plan](QDialog& dialog) {
        // The page asks about a colour for each state, so the answers are queued just before the
        // add click. For the receptor's k, u has no colour and gets No; p gets Yes, and the next
        // chooser takes #e05a4f.
        for (const StatePlan& state : plan.states) {
          if (state.colour.isValid()) {
            prompter_.answerButtons({Prompter::Yes});
            colourAnswers_.enqueue(state.colour);
          } else {
            prompter_.answerButtons({Prompter::No});
          }
          auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_stateName"));
          line->clear();
          QTest::keyClicks(line, state.name);
          dialog.findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click();
        }
        // The dialog is left only after all states are in; its result is what the handler must
        // return.
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton_goBack"))->click();
        return dialog.result();
      });
      panel->form()->pushButton_mcpStatesAddRemove->click();
    }
    for (const QString& site : plan.sites) {
      // Needed on every round: the previous one ended with a site selected, and the new site has
      // to go to the component.
      selectInTree(tree, mcp);
      const int before = mcp->getListSdcBst().size();
      tree.form()->pushButton_addBst->click();
      if (mcp->getListSdcBst().size() != before + 1) fail(QStringLiteral("site %1 was not added").arg(site));
      selectInTree(tree, mcp->getListSdcBst().last());
      typeInto(page.getWidgetDetails()->getDetailsBst()->form()->lineEdit_bstShortName, site);
    }
  }

  SdcBst* siteNamed(SdcCpx* cpx, const QString& name) const {
    for (SdcBst* site : cpx->getListSdcBst())
      if (site->getProperty(SdcKey::shortName) == name) return site;
    fail(QStringLiteral("no site ") + name);
  }

  static void setStateCell(QStandardItemModel* tree, const StateMode& mode) {
    // Searches the first column at all depths. One match is required, and it must have a parent,
    // so a name shared by two items is refused rather than guessed. With {"p", "Inactive"}, the
    // row of p gets "Inactive" in column 1.
    const QList<QStandardItem*> found = tree->findItems(mode.state, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1 || !found.first()->parent())
      throw StepFailed(("no single state " + mode.state + " in the tree").toStdString());
    found.first()->parent()->child(found.first()->row(), 1)->setText(mode.mode);
  }

  // On the result page: turns the second molecule until its site points
  // back at the first one's, then slides it until the two sites touch,
  // where the scene bonds them.
  void join(CpxEdit& page) const {
    // The first molecule stays put and only the second is turned and moved. Both are needed in
    // this order, since index 0 supplies the direction to meet.
    const QList<SdcMol*> mols = page.getSdcCpx()->getListSdcMol();
    if (mols.size() != 2) fail(QStringLiteral("the result page does not show two molecules"));
    SdcBst* left = nullptr;
    SdcBst* right = nullptr;
    // Either of the association's two sites may lie on either molecule, so both are compared.
    for (SdcBst* site : mols.at(0)->getListSdcBst())
      if (!left && (page.getAssocSiteA() == site || page.getAssocSiteB() == site)) left = site;
    for (SdcBst* site : mols.at(1)->getListSdcBst())
      if (!right && (page.getAssocSiteA() == site || page.getAssocSiteB() == site)) right = site;
    if (!left || !right) fail(QStringLiteral("the result page does not mark the association's sites"));
    const auto centre = [](QGraphicsItem* item) { return item->sceneBoundingRect().center(); };
    // Unit vector from the component's centre to the site's centre, in scene coordinates: the side
    // of the component that the site sits on.
    const auto outwards = [&centre](SdcBst* site) {
      const QLineF l(centre(site->getSdcMcp()->getTesEllipseItemMcp()), centre(site->getTesEllipseItemBst()));
      return QPointF(l.dx(), l.dy()) / l.length();
    };
    const QPointF faceOfLeft = outwards(left);
    // Four rounds test turns of 0, 90, 180 and 270 degrees. The dot product of two unit vectors is
    // -1 when they are opposite, and below -0.99 allows about 8 degrees of error. If both sites
    // face (1, 0) it is 1, then 0 after one turn and -1 after two, and the molecule is moved.
    for (int turn = 0; turn < 4 && !left->isCloseTo(right); ++turn) {
      if (QPointF::dotProduct(faceOfLeft, outwards(right)) < -0.99) {
        // The right site's centre goes 11 scene units beyond the left one's. With left at (100,
        // 50) facing (1, 0) the target is (111, 50); a right site at (180, 90) then shifts the
        // whole molecule by (-69, -40).
        const QPointF target = centre(left->getTesEllipseItemBst()) + faceOfLeft * 11;
        page.getScene()->moveSdcMcpItems(mols.at(1)->getListSdcMcp(), target - centre(right->getTesEllipseItemBst()));
        break;
      }
      // The rotate button works on the highlighted molecule, so this has to come before each
      // click.
      page.highlight(mols.at(1));
      page.getControl()->form()->pushButton_rotatePlus90->click();
    }
    if (!left->isCloseTo(right)) fail(QStringLiteral("the sites of the result complex do not meet"));
    // Adds the bond only if the move has not already made one, because the check that follows
    // wants exactly one.
    if (page.getSdcCpx()->getListSdcBstBstCpx().isEmpty()) page.getScene()->addSdcBstBstCpx(left, right);
    if (page.getSdcCpx()->getListSdcBstBstCpx().size() != 1) fail(QStringLiteral("the result complex has no bond"));
  }

  // Declared first: the main window reads and writes its settings here.
  SettingsSandbox settings_;
  // Absolute, as the constructor makes it; also the key for releasing the lock.
  QString path_;
  ScriptedPrompter prompter_;
  // First in, first out, one entry per dialog. An answer that is not used stays in the queue and
  // would go to the next dialog, so each must be queued only when its dialog is sure to come.
  QQueue<std::function<int(QDialog&)>> dialogAnswers_;
  // Same rule as for the dialogs: a colour left over would be taken by the next chooser.
  QQueue<QColor> colourAnswers_;
  TesDbSqliteModel* previousDb_ = nullptr;
  std::unique_ptr<TesMainWindow> window_;
};

// Runs the recipe on a driver of its own; a refused step becomes the error.
bool make(const QString& path, QString* error, const std::function<void(PageDriver&)>& recipe) {
  // Only a refused step becomes false; any other exception passes through. The driver is destroyed
  // while the stack unwinds, so the globals are back in place before the error is written. error
  // must point to a string, and it is left untouched on success.
  try {
    PageDriver driver(path);
    driver.newModel();
    recipe(driver);
    driver.saveAndClose();
    return true;
  } catch (const StepFailed& failure) {
    *error = QFileInfo(path).fileName() + QStringLiteral(": ") + QString::fromStdString(failure.what());
    return false;
  }
}

}  // namespace

// A, B and R each have one component with one site s, and only A and B take part in a rule. The id
// of the resulting species C is not needed afterwards.
bool makeAbcModel(const QString& path, QString* error) {
  return make(path, error, [](PageDriver& d) {
    const QString a = d.molecule({QStringLiteral("A"), QStringLiteral("Molecule A"), QStringLiteral("Other"), false,
                                  QStringLiteral("10"), QColor(QStringLiteral("#8fbcef")),
                                  {{QStringLiteral("a"), 60, 40, {}, {}, {QStringLiteral("s")}}}});
    const QString b = d.molecule({QStringLiteral("B"), QStringLiteral("Molecule B"), QStringLiteral("Other"), false,
                                  QStringLiteral("10"), QColor(QStringLiteral("#f3c96b")),
                                  {{QStringLiteral("b"), 60, 40, {}, {}, {QStringLiteral("s")}}}});
    // The empty diffusion coefficient keeps the page's default, unlike the "10" typed for A and B.
    const QString r = d.molecule({QStringLiteral("R"), QStringLiteral("Receptor R"), QStringLiteral("Receptor"), true,
                                  QString(), QColor(QStringLiteral("#a3d9a5")),
                                  {{QStringLiteral("r"), 70, 40, QStringLiteral("Inside-membrane"), {},
                                    {QStringLiteral("s")}}}});
    d.interaction(a, QStringLiteral("s"), b, QStringLiteral("s"));
    const QString speciesA = d.species(a, QStringLiteral("A"));
    const QString speciesB = d.species(b, QStringLiteral("B"));
    const QString speciesR = d.species(r, QStringLiteral("R"));
    const QString aliasA = d.alias(speciesA, QStringLiteral("A"));
    d.alias(speciesB, QStringLiteral("B"));
    d.alias(speciesR, QStringLiteral("R"));
    // Alias A is passed by id, but B as a species. The alias name "B" is typed only if the page
    // shows no stored alias for it.
    d.association({aliasA, QStringLiteral("s"), speciesB, QStringLiteral("B"), QStringLiteral("s"),
                   QStringLiteral("C"), QStringLiteral("binding"), QString::fromLatin1(kAbcAssociationRate),
                   QStringLiteral("release"), QString::fromLatin1(kAbcDissociationRate)});
    d.describeModel(QStringLiteral("A + B <-> C"),
                    QStringLiteral("A and B bind at their sites s into the complex C, which falls apart again. "
                                   "R is a receptor in the membrane without rules."));
  });
}

// Binding and release join L to R at r and l; the phosphorylation then changes only the states u
// and p of k in the bound complex. The steps build on each other's ids and cannot be reordered
// freely.
bool makeReceptorLigandModel(const QString& path, QString* error) {
  return make(path, error, [](PageDriver& d) {
    const QString l = d.molecule({QStringLiteral("L"), QStringLiteral("Ligand"), QStringLiteral("Other"), false,
                                  QStringLiteral("10"), QColor(QStringLiteral("#f3c96b")),
                                  {{QStringLiteral("l"), 50, 36, {}, {}, {QStringLiteral("r")}}}});
    const QString r = d.molecule(
        {QStringLiteral("R"), QStringLiteral("Receptor"), QStringLiteral("Receptor"), true, QString(),
         QColor(QStringLiteral("#8fbcef")),
         // k first: e, added beside it, then lies at its upper left, and e's
         // site faces away from k, free for the ligand.
         {{QStringLiteral("k"), 60, 40, QStringLiteral("Inside-membrane"),
           {{QStringLiteral("u"), QColor()}, {QStringLiteral("p"), QColor(QStringLiteral("#e05a4f"))}},
           {}},
          {QStringLiteral("e"), 70, 44, QStringLiteral("Outside-membrane"), {}, {QStringLiteral("l")}}}});
    d.interaction(l, QStringLiteral("r"), r, QStringLiteral("l"));
    const QString speciesL = d.species(l, QStringLiteral("L"));
    const QString speciesR = d.species(r, QStringLiteral("R"));
    const QString aliasL = d.alias(speciesL, QStringLiteral("L"));
    // Sets both state cells, since each is a separate row in the tree: u alone would leave p as
    // the page had it.
    d.alias(speciesR, QStringLiteral("R u"),
            {{QStringLiteral("u"), QStringLiteral("Active")}, {QStringLiteral("p"), QStringLiteral("Inactive")}});
    // Complex 2 goes in with every state open, which is a different alias from "R u"; hence its
    // own name "R". The returned species LR is the one both following aliases belong to.
    const QString speciesLR =
        d.association({aliasL, QStringLiteral("r"), speciesR, QStringLiteral("R"), QStringLiteral("l"),
                       QStringLiteral("LR"), QStringLiteral("binding"), QString::fromLatin1(kBindingRate),
                       QStringLiteral("release"), QString::fromLatin1(kReleaseRate)});
    // Shared by the alias "LR u" and the From side of the transformation, so that the page finds
    // that alias by its states.
    const QList<StateMode> unphosphorylated{{QStringLiteral("u"), QStringLiteral("Active")},
                                            {QStringLiteral("p"), QStringLiteral("Inactive")}};
    // The id is not kept, but the alias must be stored before the transformation looks for it.
    d.alias(speciesLR, QStringLiteral("LR u"), unphosphorylated);
    // Swaps the two modes; this id is the target the transformation page is opened from.
    const QString phosphorylated = d.alias(speciesLR, QStringLiteral("LR p"),
                                           {{QStringLiteral("u"), QStringLiteral("Inactive")},
                                            {QStringLiteral("p"), QStringLiteral("Active")}});
    d.transformation(phosphorylated, unphosphorylated, QStringLiteral("phosphorylation"),
                     QString::fromLatin1(kPhosphorylationRate));
    d.describeModel(QStringLiteral("Receptor and ligand"),
                    QStringLiteral("A free ligand L binds the receptor R in the membrane (L + R -> LR, and back). "
                                   "Bound receptor is phosphorylated: its inside component k goes from u to p."));
  });
}

}  // namespace tes::test
