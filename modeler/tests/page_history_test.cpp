/*
 * Checks how the main window moves between its pages and keeps a back list, a forward list and a
 * current page in step. The fixture builds a window with fake pages, so tests can drive it through
 * its show, prev and next calls and count refreshes and clears. Switching to another page normally
 * appends the page being left to the back list and empties the forward list, while prev and next
 * move entries between the two. Later tests swap in the program's own page factory and check which
 * editor, title and help page each call gives.
 */
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_main_window.h"

#include "modeler/tests/shell_fixture.h"

#include <QAction>
#include <QLabel>
#include <QStackedWidget>

namespace {

using tes::test::FakePage;

class PageHistory : public tes::test::ShellTest {
 protected:
  // The base set-up has to run first, then the window must exist before its home page can be read.
  // The history starts empty with home current, which the expected lists rely on.
  void SetUp() override {
    ShellTest::SetUp();
    makeWindowWithFakePages();
    home = window->homePage();
  }
  TesWidget* current() const { return window->getCurrentPage(); }
  QList<TesWidget*> back() const { return window->getBackPages(); }
  QList<TesWidget*> next() const { return window->getNextPages(); }
  // The button state is read from the action itself, found by object name, so a test also notices
  // when the lists change but the action is not updated.
  bool prevEnabled() const { return window->findChild<QAction*>("actionPrev")->isEnabled(); }
  bool nextEnabled() const { return window->findChild<QAction*>("actionNext")->isEnabled(); }
  // Compared with current() to show that the widget on display agrees with the window's own idea
  // of the current page.
  QStackedWidget* stack() const { return window->findChild<QStackedWidget*>("stackedWidget"); }

  TesWidget* home = nullptr;
};

TEST_F(PageHistory, TheBrowsingExampleGivesItsListsAndRefreshes) {
  window->showModelSummary();
  TesWidget* summary = window->page(ModelSummaryPage);
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  window->showMolEdit();
  TesWidget* mol = window->page(MolEditPage);
  EXPECT_EQ(back(), QList<TesWidget*>({home, summary}));
  EXPECT_EQ(fake(ModelSummaryPage)->refreshes, 1);

  // Going back refreshes the page it lands on, so the summary's count rises from 1 to 2 without a
  // second page being made.
  window->prevPage();
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  EXPECT_EQ(next(), QList<TesWidget*>({mol}));
  EXPECT_EQ(current(), summary);
  EXPECT_EQ(stack()->currentWidget(), summary);
  EXPECT_EQ(fake(ModelSummaryPage)->refreshes, 2);

  // Opening a new page from the middle of the history drops the forward branch: mol leaves the
  // forward list and cannot be reached with Next any more.
  window->showCpxEdit();
  TesWidget* cpx = window->page(CpxEditPage);
  EXPECT_EQ(back(), QList<TesWidget*>({home, summary}));
  EXPECT_TRUE(next().isEmpty());

  window->prevPage();
  window->prevPage();
  EXPECT_EQ(current(), home);
  EXPECT_EQ(stack()->currentWidget(), home);
  EXPECT_TRUE(back().isEmpty());
  // The forward list is ordered nearest first: after two steps back from cpx, Next gives summary
  // and then cpx.
  EXPECT_EQ(next(), QList<TesWidget*>({summary, cpx}));
  EXPECT_FALSE(prevEnabled());
  EXPECT_TRUE(nextEnabled());

  window->nextPage();
  EXPECT_EQ(current(), summary);
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  EXPECT_EQ(next(), QList<TesWidget*>({cpx}));
  EXPECT_TRUE(prevEnabled() && nextEnabled());
}

TEST_F(PageHistory, PrevSkipsRepeatedEntriesOfTheCurrentPage) {
  window->showMolEdit();
  TesWidget* a = current();
  // The result complex editor reopened from the association editor adds no
  // entry, so it can stand twice in a row in the back list.
  window->showResultCpxEdit();
  TesWidget* b = current();
  window->showCaiEdit(true);
  TesWidget* cai = current();
  window->showResultCpxEdit();
  window->showCaiEdit(true);
  window->showResultCpxEdit();
  ASSERT_EQ(back(), QList<TesWidget*>({home, a, b, b}));
  ASSERT_EQ(current(), b);
  // Each of the three showResultCpxEdit calls clears the editor, including the two that add no
  // history entry.
  EXPECT_EQ(fake(ResultCpxEditPage)->clears, 3);

  // Both trailing b entries equal the current page and are dropped, so one step reaches a. The
  // forward list receives b once, not three times.
  window->prevPage(false);
  EXPECT_EQ(current(), a);
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  EXPECT_EQ(next(), QList<TesWidget*>({b}));
  Q_UNUSED(cai);
}

TEST_F(PageHistory, ThePageOnlyInTheBackListStaysCurrentAfterPrev) {
  window->showCaiEdit(false);  // current cai, no entry
  window->showMolEdit();       // back [home, cai]
  window->clearHistory();
  window->showCaiEdit(true);   // back [mol]
  window->showMolEdit();       // back [mol, cai]
  window->clearHistory();
  window->showCaiEdit(true);   // back [mol], current cai
  // Clearing leaves cai current with empty lists, so only the next two calls shape the history:
  // mol records cai, then cai returns without recording mol.
  window->clearHistory();
  window->showMolEdit();       // back [cai], current mol
  window->showCaiEdit(false);  // back [cai], current cai
  ASSERT_EQ(back(), QList<TesWidget*>({current()}));
  TesWidget* cai = current();
  const int refreshes = fake(CaiEditPage)->refreshes;
  // The only entry is the current page, so skipping repeats uses up the list without finding
  // another page. The page still moves into the forward list and is refreshed once.
  window->prevPage();
  EXPECT_EQ(current(), cai);
  EXPECT_TRUE(back().isEmpty());
  EXPECT_EQ(next(), QList<TesWidget*>({cai}));
  EXPECT_EQ(fake(CaiEditPage)->refreshes, refreshes + 1);
}

TEST_F(PageHistory, ShowingAPageTwiceAddsOneEntryAndPagesAreMadeOnce) {
  window->showMolEdit();
  window->showMolEdit();
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  // The second call adds no entry but still refreshes the page.
  EXPECT_EQ(fake(MolEditPage)->refreshes, 2);
  window->showHome();
  window->showHome();
  EXPECT_EQ(back().size(), 2);

  window->showCpxEdit();
  window->showMolEdit();
  // The stack holds the home page, then the pages in the order of first use.
  ASSERT_EQ(stack()->count(), 3);
  EXPECT_EQ(stack()->widget(0), home);
  EXPECT_EQ(stack()->widget(1), window->page(MolEditPage));
  EXPECT_EQ(stack()->widget(2), window->page(CpxEditPage));
  EXPECT_EQ(window->page(MolEditPage)->parentWidget(), stack());
  // A key that yields no page gives null, and the failed attempt leaves nothing registered under
  // it.
  EXPECT_EQ(window->showPage(5), nullptr);
  EXPECT_EQ(window->page(5), nullptr);
}

TEST_F(PageHistory, AssociationEditorWithoutHistoryAndTheForwardListCleared) {
  window->showMolEdit();
  window->showCaiEdit(false);
  EXPECT_EQ(back(), QList<TesWidget*>({home}));
  EXPECT_EQ(current(), window->page(CaiEditPage));
  window->showCaiEdit(true);  // already current: no entry
  EXPECT_EQ(back(), QList<TesWidget*>({home}));

  // Cai was opened without an entry, yet going back still puts it in the forward list, because
  // that list takes the page being left.
  window->prevPage();
  ASSERT_EQ(window->getNextPage(), window->page(CaiEditPage));
  // Switching to the very page Next would show still clears the forward list.
  window->showCaiEdit(true);
  EXPECT_TRUE(next().isEmpty());
  EXPECT_EQ(window->getNextPage(), nullptr);

  window->showMolEdit();
  window->prevPage();
  ASSERT_TRUE(prevEnabled() && nextEnabled());
  // Clearing the forward list disables Next alone; home is still in the back list, so Prev stays
  // enabled.
  window->clearNextPages();
  EXPECT_FALSE(nextEnabled());
  EXPECT_TRUE(prevEnabled());
  window->clearHistory();
  EXPECT_FALSE(prevEnabled());
  EXPECT_EQ(current(), window->page(CaiEditPage));  // the current page stays
}

TEST_F(PageHistory, ViewActionsOpenTheirPagesAndRefreshThem) {
  // Triggering a disabled QAction does nothing, so the action is enabled by hand first.
  window->findChild<QAction*>("actionModel")->setEnabled(true);
  window->findChild<QAction*>("actionModel")->trigger();
  EXPECT_EQ(current(), window->page(ModelSummaryPage));
  // Opening the summary through its action refreshes it twice, against once for a direct
  // showModelSummary call.
  EXPECT_EQ(fake(ModelSummaryPage)->refreshes, 2);
  window->findChild<QAction*>("actionHome")->trigger();
  EXPECT_EQ(current(), home);
  window->findChild<QAction*>("actionPrev")->trigger();
  EXPECT_EQ(current(), window->page(ModelSummaryPage));
  window->findChild<QAction*>("actionNext")->trigger();
  EXPECT_EQ(current(), home);
}

TEST_F(PageHistory, EveryPageOfTheProgramIsItsOwnEditor) {
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  for (int key : {MolEditPage, MliEditPage, CpxEditPage, ResultCpxEditPage, CpaEditPage, TrnEditPage, CaiEditPage,
                  CadEditPage, ModelSummaryPage}) {
    TesDefaultPageFactory factory;
    // Created without a parent, so the unique_ptr is the sole owner and deletes the page at the
    // end of each pass.
    std::unique_ptr<TesWidget> page(factory.create(key, nullptr));
    ASSERT_NE(page, nullptr) << key;
    // A placeholder would pass the null check above, so its type is ruled out separately.
    EXPECT_EQ(dynamic_cast<TesPlaceholderPage*>(page.get()), nullptr) << key;
  }
  EXPECT_NE(window->showTrnEdit(), nullptr);
  EXPECT_NE(window->showCadEdit(), nullptr);
  window->showHome();
  EXPECT_EQ(window->helpPageName(), "index.html");
  // The model summary is the program's own page.
  EXPECT_NE(window->showModelSummary(), nullptr);
  EXPECT_EQ(window->helpPageName(), "ar01s06.html");
}

TEST_F(PageHistory, TheDissociationPageIsTheDissociationEditor) {
  // Pages are made on first use, so replacing the factory before the first showCadEdit is enough
  // to get the real editor.
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  ASSERT_NE(window->showCadEdit(), nullptr);
  EXPECT_NE(current()->toCadEdit(), nullptr);
  EXPECT_EQ(current()->windowTitle(), "Complex Dissociation");
}

TEST_F(PageHistory, TheMoleculePageIsTheMoleculeEditor) {
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  MolEdit* page = window->showMolEdit();
  ASSERT_NE(page, nullptr);
  // The typed pointer returned must be the very page the window made current, not a second
  // instance.
  EXPECT_EQ(current(), page);
  EXPECT_EQ(page->windowTitle(), "Molecule");
  EXPECT_EQ(window->helpPageName(), "ar01s07.html");
}

TEST_F(PageHistory, TheInteractionPageIsTheInteractionEditor) {
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  MliEdit* page = window->showMliEdit();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(current(), page);
  EXPECT_EQ(page->windowTitle(), "Molecule Interaction");
  EXPECT_EQ(window->helpPageName(), "ar01s08.html");
}

TEST_F(PageHistory, ContentChangedWarningIsAPlainWarning) {
  window->showContentChangedWarningMsg();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text, "The changed data at current window have not been saved yet.");
}

}  // namespace
