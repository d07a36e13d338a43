// Help's walk-through (walkthrough.html), followed step by step through the
// real pages into a new file, builds the model of the example
// receptor_ligand.dbf: the summary and the exported ODEs of the two files
// are the same. And every value the page tells the user to type is one of
// the example's, so page and example cannot drift apart unnoticed.
#include "modeler/tests/example_models.h"

#include "common/testsupport/scripted_prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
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
#include "modeler/export/export_job.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

using tes::Prompter;
using tes::test::ScriptedPrompter;

// The directory macro must expand to a string literal, because it is joined with the file name at
// compile time. The tests only read the example: the first works on a copy and the second opens it
// for queries.
const QString kExample = QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf");
const QString kWalkthrough = QStringLiteral(TES_HELP_SOURCE_DIR "/walkthrough.html");

// A state of a component and the mode wanted for it. setStateCell looks the state up by its exact
// text and writes the mode unchanged into the cell beside it, so the mode must be spelled just as
// the complex pages spell it.
struct StateMode {
  QString state;
  QString mode;  // "Active", "Inactive" or "Don't care"
};

// One main window over one model file, driven the way the walk-through
// tells the user to. A step that does not work as written fails the test
// with the step's words.
class WalkthroughUser {
 public:
  // Puts the scripted answers in place before the window exists, then swaps the global database
  // for a new one and builds the window on top of it. The order matters: pages reach the database
  // and the main window through the globals in Tes, so both are set before a step opens a page.
  WalkthroughUser() {
    // Dialogs take their answers from the queue in first-in order, so a step must enqueue its
    // answer before the click that opens the dialog. With nothing queued the answer is 0, the
    // value of QDialog::Rejected. An answer leaves the queue before it runs, so a dialog opened
    // from inside it would take the next one.
    prompter_.setDialogHandler([this](QDialog& dialog) {
      return dialogAnswers_.isEmpty() ? 0 : dialogAnswers_.dequeue()(dialog);
    });
    // With no colour queued the chooser hands back the colour it was given, so an unexpected call
    // leaves the colour as it was.
    tes::setEditorColorChooser([this](const QColor& initial, QWidget*, const QString&) {
      return colourAnswers_.isEmpty() ? initial : colourAnswers_.dequeue();
    });
    tes::initPropertyResource();
    // A fixed desktop size keeps the layout, and with it the mouse steps, from depending on the
    // screen of the machine that runs the test.
    tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
    // Kept so that the destructor can put it back; this class deletes only the database it makes
    // on the next line.
    previousDb_ = Tes::dbModel;
    Tes::dbModel = new TesDbSqliteModel();
    TesShare::setModelDb(Tes::dbModel);
    Tes::clearIconCache();
    window_ = std::make_unique<TesMainWindow>();
    // The unique_ptr owns the window. With this attribute set, Qt would delete the window on close
    // and the pointer would delete it a second time.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setPageFactory(std::make_unique<TesDefaultPageFactory>());
    Tes::mainWindow = window_.get();
    window_->resize(1600, 1000);
    window_->show();
  }

  // Closes a model still open, as after a test that ended early, then takes things down in
  // reverse: the window goes before the database its pages work on, and the globals are reset
  // afterwards. The path is read first because the lock is released by path after the model has
  // been closed.
  ~WalkthroughUser() {
    const QString open = openPath();
    if (!open.isEmpty()) {
      window_->closeCurrentModel(false);
      TesShare::releaseLock(open);
    }
    window_.reset();
    Tes::mainWindow = nullptr;
    delete Tes::dbModel;
    Tes::dbModel = previousDb_;
    TesShare::setModelDb(previousDb_);
    tes::setDesktopSizeSource({});
    // The chooser set in the constructor captures this object, so it must be replaced before the
    // colour queue is destroyed.
    tes::setEditorColorChooser({});
  }
  WalkthroughUser(const WalkthroughUser&) = delete;
  WalkthroughUser& operator=(const WalkthroughUser&) = delete;

  ScriptedPrompter& prompter() { return prompter_; }

  // --- 1. Model > New..., the file name typed.
  void newModel(const QString& path) {
    // The file prompt is answered from the script, so the path has to be queued before newModel()
    // asks for it.
    prompter_.answerFiles({path});
    window_->newModel();
    // A fatal assertion ends only this method, not the test that called it. The failure is still
    // recorded, and the test checks for it before it compares the models.
    ASSERT_EQ(openPath(), QFileInfo(path).absoluteFilePath()) << "step 1: the new file was not made";
  }

  // --- 2. and 3.: a molecule on the molecule page.
  struct Component {
    QString name;
    int width;
    int height;
    // Left empty, the Location box is not touched and the component keeps what the page gave it.
    QString location;
    QList<QPair<QString, QColor>> states;  // an invalid colour: No to the colour question
    // Left empty, the component gets no binding site; otherwise it gets exactly one, with this
    // name.
    QString site;
  };
  // Creates one molecule from its details down to its sites, saves it and returns its id. After a
  // failed step it returns an empty string, which the test asserts on. The components are added in
  // list order, each with the one before it selected.
  QString molecule(const QString& name, const QString& fullName, const QString& category, const QString& diffCoeff,
                   const QList<Component>& components, const QColor& colour) {
    MolEdit* page = window_->showMolEdit();
    if (!page) return fail("no molecule page");
    page->createNew();
    Ui::TesDetailsMolClass* details = page->getWidgetDetails()->getDetailsMol()->form();
    typeInto(details->lineEdit_molShortName, name);
    typeInto(details->lineEdit_molFullName, fullName);
    if (!activate(details->comboBox_molCategory, category)) return fail("no category " + category);
    // These checks come before any coefficient is typed, because they test what choosing the
    // category did by itself. R relies on it: its diffCoeff is passed empty, so the 0.01 found
    // here is what gets saved, while L has 10 typed over its default.
    if (category == QLatin1String("Receptor")) {
      EXPECT_TRUE(details->radioButton_membraneAssociated->isChecked()) << "a receptor is not Membrane Associated";
      EXPECT_EQ(details->lineEdit_molDiffCoeffs->text().toDouble(), 0.01) << "the receptor's Diff_Coeff";
    } else {
      EXPECT_TRUE(details->radioButton_freelyDiffusing->isChecked()) << name.toStdString() << " is not diffusing";
    }
    if (!diffCoeff.isEmpty()) typeInto(details->lineEdit_molDiffCoeffs, diffCoeff);

    MolEditWidgetTree* tree = page->getWidgetTree();
    SdcMcp* previous = nullptr;
    for (const Component& component : components) {
      // "With k still selected, Add Component again".
      if (previous) selectInTree(*tree, previous);
      // Answers the size dialog that the Add Component click below opens. The component is
      // captured by value, so the queued answer does not depend on the loop variable.
      dialogAnswers_.enqueue([component](QDialog& dialog) {
        dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_horizontal"))->setValue(component.width);
        dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_vertical"))->setValue(component.height);
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
        return dialog.result();
      });
      // The count before the click shows whether a component was really added, for instance when
      // the dialog ended without OK. The last entry of the list is then taken to be the new one.
      const int before = page->getSdcMol()->getListSdcMcp().size();
      tree->form()->pushButton_addMcp->click();
      const QList<SdcMcp*> added = page->getSdcMol()->getListSdcMcp();
      if (added.size() != before + 1) return fail("Add Component added no component " + component.name);
      previous = added.last();
      selectInTree(*tree, previous);
      TesDetailsMcp* panel = page->getWidgetDetails()->getDetailsMcp();
      typeInto(panel->form()->lineEdit_mcpShortName, component.name);
      if (!component.location.isEmpty() && !activate(panel->form()->comboBox_location, component.location))
        return fail("no Location " + component.location);
      if (!component.states.isEmpty()) {
        // One dialog takes all the states of the component. Each Add click asks whether to choose
        // a colour, so the answer is queued just before the click. For R's k, the state u has an
        // invalid colour and gets No, while p gets Yes and then #e05a4f from the chooser.
        dialogAnswers_.enqueue([this, component](QDialog& dialog) {
          for (const auto& state : component.states) {
            prompter_.answerButtons({state.second.isValid() ? Prompter::Yes : Prompter::No});
            // A colour is queued only together with a Yes. Queued after a No it would stay behind
            // and be handed to the next chooser, such as the one for the molecule's own colour.
            if (state.second.isValid()) colourAnswers_.enqueue(state.second);
            auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_stateName"));
            line->clear();
            QTest::keyClicks(line, state.first);
            dialog.findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click();
          }
          dialog.findChild<QPushButton*>(QStringLiteral("pushButton_goBack"))->click();
          return dialog.result();
        });
        panel->form()->pushButton_mcpStatesAddRemove->click();
      }
      if (!component.site.isEmpty()) {
        // The component is selected again so that the new site goes under it; the size check below
        // confirms that it did.
        selectInTree(*tree, previous);
        tree->form()->pushButton_addBst->click();
        if (previous->getListSdcBst().size() != 1) return fail("Add Binding Site added no site");
        selectInTree(*tree, previous->getListSdcBst().last());
        typeInto(page->getWidgetDetails()->getDetailsBst()->form()->lineEdit_bstShortName, component.site);
      }
    }
    // The molecule's colour is queued last, after the state colours have been used up, since the
    // queue does not know which chooser is asking.
    colourAnswers_.enqueue(colour);
    page->getWidgetControl()->form()->pushButton_changeColor->click();
    page->getWidgetControl()->form()->pushButton_save->click();
    // A save counts only if the molecule has received an id and the page no longer reports
    // changes.
    const QString id = page->getSdcMol()->getOrvixId();
    if (id.isEmpty() || page->isContentChanged()) return fail("molecule " + name + " was not saved");
    return id;
  }

  // --- 4. New under L's Molecule Interactions, R double-clicked in the
  // list, a drag from L's site r to R's site l, Save.
  void interaction(const QString& molL, const QString& nameR) {
    // Starts from L's own page, so L is the interaction's first molecule and R, added from the
    // list, becomes the second. The site lookups below rely on that order. Both arguments are ids
    // as returned by molecule(), the second one too, despite its name.
    MolEdit* molPage = window_->showMolEdit();
    molPage->loadMol(molL);
    molPage->getSideMli()->findChild<QPushButton*>(QStringLiteral("pushButton_new"))->click();
    MliEdit* page = currentPage() ? currentPage()->toMliEdit() : nullptr;
    if (!page) return failVoid("step 4: New opened no interaction page");
    TesSideMolList* list = page->getSideMolList();
    QAbstractItemModel* rows = list->itemModel();
    // Column 0 is compared with the id and the double-click is sent to column 1 of the same row.
    // If no row matches, nothing is clicked, and the check for two molecules below reports it.
    for (int r = 0; r < rows->rowCount(); ++r)
      if (rows->index(r, 0).data().toString() == nameR) list->on_tableView_doubleClicked(rows->index(r, 1));
    SdcMli* mli = page->getSdcMli();
    if (mli->getListChildSdc().size() != 2) return failVoid("step 4: R does not appear on the right");
    // Each site is named after its partner: L carries the site r and R carries the site l. The
    // drag therefore runs from r on the first molecule to l on the second.
    const QPointF from = siteCentre(mli->getChildSdcAt(0)->toSdcMol()->getListSdcBst(), QStringLiteral("r"));
    const QPointF to = siteCentre(mli->getChildSdcAt(1)->toSdcMol()->getListSdcBst(), QStringLiteral("l"));
    {
      tes::test::SceneMouse mouse(*page->getSceneMli());
      mouse.drag(from, to);
    }
    if (mli->getListSdcBstBstMli().size() != 1) return failVoid("step 4: the drag drew no line between r and l");
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (mli->getProperty(SdcKey::orvixId).isEmpty() || page->isContentChanged())
      return failVoid("step 4: the interaction was not saved");
  }

  // --- 5. Complex, New, the molecule double-clicked, the top row of the
  // Composition tree selected, the Short Name typed, Save.
  QString species(const QString& molId, const QString& name) {
    // Calls the page's slot with the molecule's id in place of the double-click. The complex
    // itself is highlighted before typing, so that the name goes to the complex and not to the
    // molecule just added. An empty return value means the step failed.
    CpxEdit* page = window_->showCpxEdit();
    if (!page) return fail("no complex page");
    page->createNew();
    page->slot_addMol(molId);
    page->highlight(page->getSdcCpx());
    typeInto(page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName, name);
    page->getControl()->form()->pushButton_save->click();
    const QString id = page->getSdcCpx()->getOrvixId();
    if (id.isEmpty()) return fail("species " + name + " was not saved");
    return id;
  }

  // --- 6. and 10.: Complex, the species selected, Edit, Relations > New >
  // Create/Edit Complex > Go; the states set, the Complex Name typed, Save.
  QString complexOf(const QString& speciesId, const QString& name, const QList<StateMode>& modes = {}) {
    // Goes from a species to a new complex through the Relations panel and returns the complex's
    // id. With no modes given the states stay as the page sets them, as for L, which has none. The
    // new complex's page stays current afterwards, and transformation() depends on that.
    CpxEdit* complexPage = window_->showCpxEdit();
    complexPage->loadCpx(speciesId);
    relationsNew(complexPage->getSideCpxAlias(), QStringLiteral("radioButton_newCpa"));
    CpaEdit* page = currentPage() ? currentPage()->toCpaEdit() : nullptr;
    if (!page) return fail("Create/Edit Complex opened no complex page for " + name);
    for (const StateMode& mode : modes)
      if (!setStateCell(page->getTreeModel(), mode)) return fail("no state " + mode.state + " in the tree");
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasName")), name);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    const QString id = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"))->text();
    if (id.isEmpty()) return fail("complex " + name + " was not saved");
    return id;
  }

  // --- 7. to 9.: the association from the complex L, its result complex
  // drawn and named on the result page, names and rate, the reverse
  // dissociation. Answers the species LR.
  QString association(const QString& aliasL, const QString& speciesR) {
    // Covers three pages: the association is begun here, its result complex is drawn on a complex
    // page, and control comes back to the same association page to be named and saved. The reverse
    // dissociation is made last, from the saved association.
    CpaEdit* aliasPage = window_->showCpaEdit();
    aliasPage->loadCpa(aliasL);
    relationsNew(aliasPage->getSideAlias(), QStringLiteral("radioButton_newCai"));
    CaiEdit* page = currentPage() ? currentPage()->toCaiEdit() : nullptr;
    if (!page) return fail("step 7: Go opened no association page");
    // A Qt signal is a public member function, so it can be emitted from outside to stand for the
    // user's action in the tree.
    emit page->getSideCpxTree()->editItem(speciesR);  // the double-click on Species: R
    if (page->getSdcCpx2()->isEmpty()) return fail("step 7: R did not become complex 2");
    {
      tes::test::SceneMouse mouse(*page->getSceneCxi());
      mouse.drag(siteCentre(page->getSdcCpx1()->getListSdcBst(), QStringLiteral("r")),
                 siteCentre(page->getSdcCpx2()->getListSdcBst(), QStringLiteral("l")));
    }
    if (!page->getSbbc()) return fail("step 7: the drag drew no line between r and l");
    // The result must still be empty here, or step 8 would not test that the user has to define
    // it.
    if (!page->getSdcCpxResult()->isEmpty()) return fail("step 7: a result complex exists already");
    // Complex 1 was loaded as the named complex L, but complex 2 came from a bare species, so its
    // name has to be typed.
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_alias2Name")), QStringLiteral("R"));

    // 8. Define Result Complex Species.
    page->findChild<QPushButton*>(QStringLiteral("pushButton_defineResultCpx"))->click();
    // The result page is of the same class as the ordinary complex page, so the edit mode is
    // checked as well as the type.
    CpxEdit* result = currentPage() ? currentPage()->toCpxEdit() : nullptr;
    if (!result || result->getEditMode() != 1) return fail("step 8: no result page");
    // joinAsWritten() has already recorded its own failure, so nothing is added here.
    if (!joinAsWritten(*result)) return {};
    // Joining left molecule L highlighted. The complex has to be highlighted again before its
    // short name is typed.
    result->highlight(result->getSdcCpx());
    typeInto(result->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName, QStringLiteral("LR"));
    EXPECT_EQ(result->getControl()->form()->pushButton_saveAndClear->text(), QStringLiteral("Save and Back"));
    result->getControl()->form()->pushButton_saveAndClear->click();
    // The page is compared by pointer: Save and Back must return to the very association that was
    // begun, with the new complex filled in, not to a fresh page.
    if (currentPage() != page || page->getSdcCpxResult()->isEmpty())
      return fail("step 8: Save and Back did not return with LR as the result complex");

    // 9.
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasResultName")), QStringLiteral("LR"));
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocName")), QStringLiteral("binding"));
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocRate")), QStringLiteral("1e6"));
    // The unit is only checked, not chosen, because the user is expected to find it set already.
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("radioButton_rateUnit3D"))->isChecked())
        << "the Rate Unit is not 3D";
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocID"))->text().isEmpty())
      return fail("step 9: the association was not saved");
    auto* reverseButton = page->findChild<QPushButton*>(QStringLiteral("pushButton_cad"));
    EXPECT_EQ(reverseButton->text(), QStringLiteral("Create Reverse Dissociation"));
    reverseButton->click();
    CadEdit* reverse = currentPage() ? currentPage()->toCadEdit() : nullptr;
    // The dissociation must already know which bond it splits, since no later step selects one.
    if (!reverse || !reverse->getSplitSbbc()) return fail("step 9: no dissociation page");
    typeInto(reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_shortName")), QStringLiteral("release"));
    typeInto(reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_dissocRate")), QStringLiteral("0.1"));
    reverse->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (reverse->findChild<QLineEdit*>(QStringLiteral("lineEdit_cadOrvixId"))->text().isEmpty())
      return fail("step 9: the dissociation was not saved");
    // Returns the id of the species LR, not of the association. The test makes both LR u and LR p
    // from it.
    return page->getSdcCpxResult()->getOrvixId();
  }

  // --- 10. On the complex LR p: Relations > New > Create/Edit
  // Transformation (Current Complex As "To") > Go; the From states, name
  // and rate, Save.
  void transformation() {
    // Must directly follow the complexOf() call for LR p, whose page is taken as the current one
    // and becomes the To side. LR u must exist by then as well, because the From side is found by
    // its states.
    CpaEdit* aliasPage = currentPage() ? currentPage()->toCpaEdit() : nullptr;
    if (!aliasPage) return failVoid("step 10: not on the complex LR p");
    relationsNew(aliasPage->getSideAlias(), QStringLiteral("radioButton_newTrnTo"));
    TRN_Edit* page = currentPage() ? currentPage()->toTrnEdit() : nullptr;
    if (!page) return failVoid("step 10: Go opened no transformation page");
    // These are the modes LR u was saved with, the reverse of LR p. Setting them should make the
    // page find that complex, and the From id checked below is the proof.
    for (const StateMode& mode : {StateMode{QStringLiteral("u"), QStringLiteral("Active")},
                                  StateMode{QStringLiteral("p"), QStringLiteral("Inactive")}})
      if (!setStateCell(page->getFromTreeModel(), mode)) return failVoid("step 10: no state in the From tree");
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_fromAliasId"))->text().isEmpty())
      return failVoid("step 10: the From side did not find the complex LR u");
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_shortName")), QStringLiteral("phosphorylation"));
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_trnRate")), QStringLiteral("0.5"));
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    if (page->findChild<QLineEdit*>(QStringLiteral("lineEdit_trnOrvixId"))->text().isEmpty())
      return failVoid("step 10: the transformation was not saved");
  }

  // --- 11. Model, Edit, name and annotation, Save.
  void describeModel(const QString& name, const QString& annotation) {
    ModelSummary* summary = showSummary();
    if (!summary) return failVoid("step 11: no summary page");
    // One button serves as Edit and as Save, so the same pointer is clicked twice. Its text is
    // checked before the second click to show that the page really is in edit mode.
    auto* edit = summary->findChild<QPushButton*>(QStringLiteral("pushButton_editControl"));
    edit->click();
    typeInto(summary->findChild<QLineEdit*>(QStringLiteral("lineEdit_ModelName")), name);
    QTextEdit* text = summary->findChild<QTextEdit*>();
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClicks(text, annotation);
    EXPECT_EQ(edit->text(), QStringLiteral("Save"));
    edit->click();
  }

  void saveAndClose() {
    // Saving comes before the check for unsaved pages. The path is read while the model is open,
    // because the lock must be released by path after closing.
    window_->saveModel();
    EXPECT_FALSE(window_->hasUnsavedPages());
    const QString open = openPath();
    EXPECT_TRUE(window_->closeCurrentModel(true));
    TesShare::releaseLock(open);
  }

  // The summary tree's texts, row by row with their depth, after the model's
  // name and annotation; and the ODEs of the network seeded by L and R u.
  struct Views {
    QString summary;
    QString odes;
  };
  // Opens a file, takes both texts from it and closes it again, so that the next file can be
  // opened in the same window. If the file does not open, both texts stay empty.
  Views viewsOf(const QString& path) {
    prompter_.answerFiles({path});
    window_->openModel();
    Views views;
    if (openPath() != QFileInfo(path).absoluteFilePath()) {
      ADD_FAILURE() << path.toStdString() << " did not open";
      return views;
    }
    ModelSummary* summary = showSummary();
    summary->refresh();
    QStringList lines{summary->findChild<QLineEdit*>(QStringLiteral("lineEdit_ModelName"))->text(),
                      summary->findChild<QTextEdit*>()->toPlainText()};
    // A std::function lets the lambda call itself. Each depth indents by two blanks, so a row at
    // depth 2 starts with four. Missing cells are skipped, and only the first column is followed
    // down, as that is where the children hang. Rows keep their order, so a different order makes
    // the texts differ.
    const std::function<void(const QStandardItem*, int)> walk = [&](const QStandardItem* parent, int depth) {
      for (int r = 0; r < parent->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < parent->columnCount(); ++c)
          if (const QStandardItem* cell = parent->child(r, c)) cells << cell->text();
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QStringLiteral(" | "));
        if (parent->child(r, 0)) walk(parent->child(r, 0), depth + 1);
      }
    };
    walk(summary->summaryModel()->invisibleRootItem(), 0);
    views.summary = lines.join(QLatin1Char('\n'));

    // The model is read afresh from the open database, apart from the pages, and then handed over
    // to the network, which takes ownership.
    auto model = std::make_unique<TesModel>();
    EXPECT_TRUE(model->loadFromDb(Tes::dbModel));
    NetworkChoice choice;
    // Seeds are given by complex name, so they must match names in both files. Both files get the
    // same seeds and size limit; otherwise their ODEs could not be compared.
    choice.seeds = QStringList{QStringLiteral("L"), QStringLiteral("R u")};
    choice.maxComplexSize = 4;
    GeneratedNetwork network(choice, std::move(model));
    ExportRequest request;
    request.kind = ExportRequest::Kind::Odes;
    views.odes = runExport(network, request).text;

    const QString open = openPath();
    window_->closeCurrentModel(false);
    TesShare::releaseLock(open);
    return views;
  }

 private:
  // Records a failure that does not stop the test and returns an empty string, so that a step can
  // report and leave in one statement. The callers read the empty string as failure.
  QString fail(const QString& what) {
    ADD_FAILURE() << what.toStdString() << lastBox();
    return {};
  }
  void failVoid(const QString& what) { ADD_FAILURE() << what.toStdString() << lastBox(); }
  // Adds the newest message box to the failure text, since a refused step often explains itself
  // there. The box may stem from an earlier step.
  std::string lastBox() const {
    return prompter_.messages().isEmpty() ? std::string()
                                          : " (last box: " + prompter_.messages().last().text.toStdString() + ")";
  }

  static QString openPath() { return Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString(); }
  TesWidget* currentPage() const { return window_->getCurrentPage(); }
  ModelSummary* showSummary() {
    TesWidget* page = window_->showPage(ModelSummaryPage);
    return page ? page->toModelSummary() : nullptr;
  }

  // The Relations panel's New, answered with one choice and Go.
  void relationsNew(TesSideCpxAlias* relations, const QString& choice) {
    // The answer is queued before New is clicked. When the choice is missing or disabled it
    // returns 0, so no page is opened, and the caller then fails on the page it finds instead.
    dialogAnswers_.enqueue([choice](QDialog& dialog) {
      auto* radio = dialog.findChild<QRadioButton*>(choice);
      if (!radio || !radio->isEnabled()) {
        ADD_FAILURE() << "the choice " << choice.toStdString() << " is not offered";
        return 0;
      }
      radio->click();
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_create"))->click();
      return dialog.result();
    });
    auto* newButton = relations->findChild<QPushButton*>(QStringLiteral("pushButton_new"));
    EXPECT_TRUE(newButton->isEnabled()) << "the Relations panel's New is disabled";
    newButton->click();
  }

  // Sends real key events instead of calling setText(), which would emit no textEdited signal and
  // would bypass validators and input masks. The old text is deleted first; an empty text just
  // clears the field.
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }

  // Picks an entry as a user would. setCurrentIndex() alone does not emit activated, which Qt
  // reserves for user choices, so it is invoked by hand in both forms, by index and by text. The
  // match is exact and case-sensitive: "receptor" would not find "Receptor".
  static bool activate(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, index));
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(QString, text));
    return true;
  }

  // Selecting from code emits no clicked signal, so the slot is called directly after it, for the
  // page to react as it does to a mouse click.
  static void selectInTree(MolEditWidgetTree& tree, Sdc* sdc) {
    tree.selectSdc(sdc);
    tree.on_treeView_clicked(sdc->index());
  }

  // Finds the state's row at whatever depth and sets the cell in column 1 beside it. There must be
  // exactly one match: if two components both had a state u, the choice would be ambiguous and the
  // result is false. A top-level item has no parent and is refused too.
  static bool setStateCell(QStandardItemModel* tree, const StateMode& mode) {
    const QList<QStandardItem*> found = tree->findItems(mode.state, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1 || !found.first()->parent()) return false;
    found.first()->parent()->child(found.first()->row(), 1)->setText(mode.mode);
    return true;
  }

  static QPointF centre(QGraphicsItem* item) { return item->sceneBoundingRect().center(); }

  // Returns the site's middle in scene coordinates. For an unknown name it records a failure and
  // returns the point (0, 0), so the caller goes on and its drag is then checked by its own test.
  QPointF siteCentre(const QList<SdcBst*>& sites, const QString& name) {
    for (SdcBst* site : sites)
      if (site->getProperty(SdcKey::shortName) == name) return centre(site->getTesEllipseItemBst());
    fail("no site " + name);
    return {};
  }

  // Step 8 as written: Molecule 1: L selected, Rotate +90 Degrees twice,
  // then one drag of L's body: up until L's site is above and to the left
  // of R's site, then down and to the right onto it and past it.
  bool joinAsWritten(CpxEdit& page) {
    // The molecules must come in the order L, R, because everything below takes index 0 as the one
    // that moves and index 1 as the one that stays.
    const QList<SdcMol*> mols = page.getSdcCpx()->getListSdcMol();
    if (mols.size() != 2 || mols.at(0)->getProperty(SdcKey::shortName) != QLatin1String("L")) {
      fail("step 8: the result page does not show Molecule 1: L and Molecule 2: R");
      return false;
    }
    SdcMol* l = mols.at(0);
    // The names follow the sites, not the molecules: siteR is the site r on L, and siteL is the
    // site l on R. value(0) gives a null pointer for an empty list, where at(0) would assert.
    SdcBst* siteR = l->getListSdcBst().value(0);
    SdcBst* siteL = mols.at(1)->getListSdcBst().value(0);
    if (!siteR || !siteL) {
      fail("step 8: a site is missing");
      return false;
    }
    // Rotation works on the highlighted molecule, so L is highlighted before the button is checked
    // and clicked.
    page.highlight(l);
    QPushButton* rotate = page.getControl()->form()->pushButton_rotatePlus90;
    if (!rotate->isEnabled()) {
      fail("step 8: Rotate +90 Degrees is disabled with Molecule 1: L selected");
      return false;
    }
    rotate->click();
    rotate->click();
    const QPointF rCentre = centre(siteR->getSdcMcp()->getTesEllipseItemMcp());
    // Points from the middle of the component to its site. In a scene y grows downwards, so two
    // positive parts mean down and to the right.
    const QPointF towardsR = centre(siteR->getTesEllipseItemBst()) - rCentre;
    if (towardsR.x() <= 0 || towardsR.y() <= 0) {
      fail("step 8: after two turns L's site r does not point down and to the right, towards R");
      return false;
    }
    // R's site l faces up and to the left, away from its component e.
    const QPointF lSite = centre(siteL->getTesEllipseItemBst());
    const QLineF out(centre(siteL->getSdcMcp()->getTesEllipseItemMcp()), lSite);
    // The direction scaled to length 1, so that the distances below are in scene units. With dx
    // -30 and dy -40 the length is 50 and the direction is (-0.6, -0.8), which is up and to the
    // left.
    const QPointF outward = QPointF(out.dx(), out.dy()) / out.length();
    if (outward.x() >= 0 || outward.y() >= 0) {
      fail("step 8: R's site l does not face up and to the left");
      return false;
    }
    const QPointF grip = rCentre;  // L's body
    // L is gripped by its body, but its site has to reach the target. Adding this offset to a
    // wanted site position gives the mouse position that brings the site there, as the whole
    // molecule moves with the mouse.
    const QPointF offset = grip - centre(siteR->getTesEllipseItemBst());
    // Both targets lie on the line through R's site: 45 units outside it and 10 units beyond its
    // middle. With the direction (-0.6, -0.8), the first puts L's site 27 to the left of and 36
    // above R's site. Coming in along this line, the sites meet head on.
    const QPointF above = lSite + outward * 45 + offset;
    const QPointF past = lSite - outward * 10 + offset;
    {
      tes::test::SceneMouse mouse(*page.getScene());
      mouse.press(grip);
      // Dividing by 20.0 keeps the fraction a floating-point number; with integers it would be 0
      // until the last step. The last step lands exactly on the start of the slow approach.
      for (int i = 1; i <= 20; ++i) mouse.move(grip + (above - grip) * (i / 20.0));
      // Slowly onto the site: a move that would overlap the sites is taken
      // back, and the bond needs them within a unit of touching.
      for (int i = 1; i <= 60; ++i) mouse.move(above + (past - above) * (i / 60.0));
      mouse.release(past);
    }
    // Exactly one bond is wanted. The failure text gives both site positions and the grip, from
    // which one can tell whether L stopped short or moved the wrong way.
    if (page.getSdcCpx()->getListSdcBstBstCpx().size() != 1) {
      const QPointF a = centre(siteR->getTesEllipseItemBst()), b = centre(siteL->getTesEllipseItemBst());
      fail(QStringLiteral("step 8: the drag made no bond under Binding Site Interactions (r at %1,%2, l at %3,%4; "
                          "grip %5,%6)")
               .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(grip.x()).arg(grip.y()));
      return false;
    }
    return true;
  }

  // Declared first, so it is set up before the window and destroyed after it.
  tes::test::SettingsSandbox settings_;
  ScriptedPrompter prompter_;
  QQueue<std::function<int(QDialog&)>> dialogAnswers_;
  QQueue<QColor> colourAnswers_;
  TesDbSqliteModel* previousDb_ = nullptr;
  // Reset by hand in the destructor, because the globals and the database are taken down there
  // while the other members still exist.
  std::unique_ptr<TesMainWindow> window_;
};

// Part of the comparison: the summary text begins with the model's name and this annotation, so
// the example must hold the same words, down to the punctuation.
const QString kAnnotation =
    QStringLiteral("A free ligand L binds the receptor R in the membrane (L + R -> LR, and back). "
                   "Bound receptor is phosphorylated: its inside component k goes from u to p.");

TEST(Walkthrough, FollowedStepByStepItBuildsTheExampleModel) {
  QTemporaryDir dir;
  // Declared after the temporary directory and so destroyed before it: the model is closed before
  // its folder is removed.
  WalkthroughUser user;
  const QString made = dir.filePath(QStringLiteral("my_receptor_ligand.dbf"));

  user.newModel(made);
  // L has a single component with no location and no states, so only the size dialog and the
  // colour chooser are answered for it.
  const QString l = user.molecule(QStringLiteral("L"), QStringLiteral("Ligand"), QStringLiteral("Other"),
                                  QStringLiteral("10"), {{QStringLiteral("l"), 50, 36, QString(), {}, QStringLiteral("r")}},
                                  QColor(QStringLiteral("#f3c96b")));
  ASSERT_FALSE(l.isEmpty());
  const QString r = user.molecule(
      QStringLiteral("R"), QStringLiteral("Receptor"), QStringLiteral("Receptor"), QString(),
      {{QStringLiteral("k"), 60, 40, QStringLiteral("Inside-membrane"),
        {{QStringLiteral("u"), QColor()}, {QStringLiteral("p"), QColor(QStringLiteral("#e05a4f"))}}, QString()},
       {QStringLiteral("e"), 70, 44, QStringLiteral("Outside-membrane"), {}, QStringLiteral("l")}},
      QColor(QStringLiteral("#8fbcef")));
  ASSERT_FALSE(r.isEmpty());
  user.interaction(l, r);
  const QString speciesL = user.species(l, QStringLiteral("L"));
  const QString speciesR = user.species(r, QStringLiteral("R"));
  ASSERT_FALSE(speciesL.isEmpty() || speciesR.isEmpty());
  const QString aliasL = user.complexOf(speciesL, QStringLiteral("L"));
  ASSERT_FALSE(aliasL.isEmpty());
  // The id is not needed, so it is not kept. A failure in here is still recorded and stops the
  // test before the comparison.
  user.complexOf(speciesR, QStringLiteral("R u"),
                 {{QStringLiteral("u"), QStringLiteral("Active")}, {QStringLiteral("p"), QStringLiteral("Inactive")}});
  const QString speciesLR = user.association(aliasL, speciesR);
  ASSERT_FALSE(speciesLR.isEmpty());
  user.complexOf(speciesLR, QStringLiteral("LR u"),
                 {{QStringLiteral("u"), QStringLiteral("Active")}, {QStringLiteral("p"), QStringLiteral("Inactive")}});
  // Made last of the two, because its page must be the current one when transformation() starts.
  user.complexOf(speciesLR, QStringLiteral("LR p"),
                 {{QStringLiteral("u"), QStringLiteral("Inactive")}, {QStringLiteral("p"), QStringLiteral("Active")}});
  user.transformation();
  user.describeModel(QStringLiteral("Receptor and ligand"), kAnnotation);
  user.saveAndClose();
  // The steps record failures without stopping the test. Comparing a half-built model would only
  // bury the first real message under a long difference, so the test ends here.
  ASSERT_FALSE(::testing::Test::HasFailure());

  const QString example = dir.filePath(QStringLiteral("receptor_ligand.dbf"));
  // Opening a model takes a lock and may write to the file, so a copy is used. QFile::copy() also
  // copies the permissions, so a read-only example would give a read-only copy; hence the call
  // that follows.
  ASSERT_TRUE(QFile::copy(kExample, example));
  QFile::setPermissions(example, QFile::ReadOwner | QFile::WriteOwner);
  const WalkthroughUser::Views ours = user.viewsOf(made);
  const WalkthroughUser::Views theirs = user.viewsOf(example);
  // Two files that failed to open would give equal, empty texts, so the example's summary must
  // hold something before equality means anything. The ODEs get a similar check: the
  // transformation must show up in them by name or by rate.
  ASSERT_FALSE(theirs.summary.isEmpty());
  EXPECT_TRUE(theirs.odes.contains(QLatin1String("phosphorylation")) || theirs.odes.contains(QLatin1String("0.5")))
      << theirs.odes.toStdString();
  // Compared as std::string so that a mismatch is printed as readable text, with the lines that
  // differ.
  EXPECT_EQ(ours.summary.toStdString(), theirs.summary.toStdString());
  EXPECT_EQ(ours.odes.toStdString(), theirs.odes.toStdString());
}

// --- the values the page tells the user to type

// The <tt> texts of the walk-through, as the reader sees them.
QStringList typedValues() {
  // An unreadable file gives an empty list, which the test catches at once.
  QFile file(kWalkthrough);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString html = QString::fromUtf8(file.readAll());
  QStringList values;
  // The non-greedy group ends at the nearest closing tag, so two values on one line stay apart.
  // The option lets a value run over a line break in the source.
  const QRegularExpression tt(QStringLiteral("<tt>(.*?)</tt>"), QRegularExpression::DotMatchesEverythingOption);
  for (auto m = tt.globalMatch(html); m.hasNext();) {
    // Going through a document fragment resolves entities and inner tags. simplified() then folds
    // white space, so "LR", a line break and "u" become "LR u", the form used for the example's
    // values as well.
    const QString text = QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText();
    values << text.simplified();
  }
  return values;
}

// Every name, category-free value and rate of the example, read from its
// tables.
QSet<QString> exampleValues() {
  QSet<QString> values;
  const QString connection = QStringLiteral("walkthroughExample");
  {
    // The handle and the queries live in this inner block because QSqlDatabase::removeDatabase()
    // must not be called while either still exists.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(kExample);
    if (!db.open()) return values;
    // The columns all go into one set, so a value is known by its text alone and not by where it
    // came from. A new table or column has to be added here to be checked against the page.
    const char* queries[] = {"select shortName, fullName, diffCoeff, color from mol",
                             "select shortName from mcp",
                             "select shortName from bst",
                             "select state, color from mcpState",
                             "select shortName from cpx",
                             "select alias from cpxAlias",
                             "select shortName, assocRate from cxi",
                             "select shortName, dissocRate from cad",
                             "select shortName, transformationRate from trn",
                             "select valueContent from modelMeta"};
    for (const char* sql : queries) {
      QSqlQuery query(QString::fromLatin1(sql), db);
      while (query.next())
        for (int c = 0; c < query.record().count(); ++c) {
          // Values are compared as text, so a rate must be spelled alike on both sides: "1e6" and
          // "1000000" would count as different. A null column becomes an empty string and is
          // skipped below.
          QString value = query.value(c).toString();
          // Rich text stored as a whole HTML document is reduced to its plain words; otherwise its
          // markup would be compared with the page.
          if (value.startsWith(QLatin1String("<!DOCTYPE HTML"))) value = QTextDocumentFragment::fromHtml(value).toPlainText();
          if (!value.isEmpty()) values.insert(value.simplified());
        }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return values;
}

// Checks both directions: what the page has typed must be in the example or in a short list of
// exceptions, and what the example holds must be on the page or be a default. A new value on
// either side fails until the other side follows.
TEST(Walkthrough, EveryValueThePageTellsTheUserToTypeIsTheExamplesOwn) {
  const QStringList typed = typedValues();
  ASSERT_FALSE(typed.isEmpty()) << kWalkthrough.toStdString();
  const QSet<QString> example = exampleValues();
  // Shows that the example was opened and read; a failed open gives an empty set.
  ASSERT_TRUE(example.contains(QStringLiteral("Receptor and ligand")));
  // Component sizes (the example's drawings hold them), the file names and
  // the export's concentrations are no values of the model's rules.
  const QSet<QString> besides{QStringLiteral("50"), QStringLiteral("36"), QStringLiteral("60"), QStringLiteral("40"),
                              QStringLiteral("70"), QStringLiteral("44"), QStringLiteral("my_receptor_ligand.dbf"),
                              QStringLiteral("receptor_ligand.dbf"), QStringLiteral("examples"),
                              QStringLiteral("1e-7"), QStringLiteral("1e-6")};
  for (const QString& value : typed)
    EXPECT_TRUE(example.contains(value) || besides.contains(value))
        << "the walk-through has the user type \"" << value.toStdString() << "\", which the example does not hold";
  // And every rate and name of the rules is on the page.
  for (const char* value : {tes::test::kBindingRate, tes::test::kReleaseRate, tes::test::kPhosphorylationRate,
                            "binding", "release", "phosphorylation", "LR", "LR u", "LR p", "R u", "10", "Ligand",
                            "Receptor", "Receptor and ligand"})
    EXPECT_TRUE(typed.contains(QString::fromLatin1(value))) << value << " is not on the page";
  const QSet<QString> typedSet(typed.begin(), typed.end());
  // What the user leaves as the page sets it: R's Diff_Coeff and the colour
  // of the state u.
  const QSet<QString> defaults{QStringLiteral("0.01"), QStringLiteral("#c0c0c0")};
  // The reverse direction. If the example gained a state "q", for instance, the test would fail
  // here until the page had the user type it.
  for (const QString& value : example)
    EXPECT_TRUE(typedSet.contains(value) || defaults.contains(value))
        << "the example's \"" << value.toStdString() << "\" is not on the page";
}

}  // namespace
