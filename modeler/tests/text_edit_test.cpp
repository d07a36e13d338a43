/*
 * Exercises a rich text editor and a tree view through the child widgets and mouse or key events a
 * user would produce. The fixture holds one shown, editable editor with the text "alpha beta
 * gamma"; helpers place its cursor, work its buttons and combos by object name, and read formats
 * back from the document. A typical test places the cursor, operates a control and then compares
 * the character, list or paragraph format at known positions. The tree view test stands apart and
 * watches the signal that reports the index under the pointer.
 */
#include "modeler/browser/tes_text_edit.h"
#include "modeler/browser/tes_tree_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include "common/testsupport/typed_number_field.h"

#include <gtest/gtest.h>

namespace {

class TextEditTest : public ::testing::Test {
 protected:
  // The editor is shown before it is made editable, because a hidden editor reports itself as not
  // editable, as a later test expects.
  void SetUp() override {
    editor.show();
    editor.setEditable(true);
    text()->setPlainText("alpha beta gamma");
  }
  QTextEdit* text() { return editor.textEdit(); }
  QToolButton* button(const char* name) { return editor.findChild<QToolButton*>(name); }
  QComboBox* combo(const char* name) { return editor.findChild<QComboBox*>(name); }
  // textCursor() returns a copy, so the moved cursor has to be set back on the editor before it
  // takes effect.
  void placeCursor(int position) {
    QTextCursor cursor = text()->textCursor();
    cursor.setPosition(position);
    text()->setTextCursor(cursor);
  }
  // Reads through a separate cursor, so the editor's own cursor stays put. Inside a paragraph
  // charFormat() describes the character before the position: position 7 gives the "b" of "beta",
  // which starts at 6.
  QTextCharFormat formatAt(int position) {
    QTextCursor cursor(text()->document());
    cursor.setPosition(position);
    return cursor.charFormat();
  }
  // Chooses a combo entry as the user does.
  void activate(const char* name, int index) {
    // setCurrentIndex() does not emit activated(), which Qt keeps for user choices, so the signal
    // is emitted by hand after the index is set.
    combo(name)->setCurrentIndex(index);
    emit combo(name)->activated(index);
  }
  // Types an entry into an editable combo and presses Return, as the user does.
  void activateText(const char* name, const QString& entry) {
    // The old entry is cleared first, as typed keys would be added to it. Typing key by key lets
    // the field refuse single characters, which setText() would bypass.
    QLineEdit* line = combo(name)->lineEdit();
    line->clear();
    QTest::keyClicks(line, entry);
    QTest::keyClick(line, Qt::Key_Return);
  }

  TesTextEdit editor;
};

TEST_F(TextEditTest, BoldWithoutSelectionFormatsTheWordUnderTheCursorAndWhatFollows) {
  placeCursor(8);  // inside "beta"
  button("toolButton_textBold")->click();
  EXPECT_EQ(formatAt(8).fontWeight(), 75);
  EXPECT_EQ(formatAt(7).fontWeight(), 75);  // the word from its start
  EXPECT_NE(formatAt(3).fontWeight(), 75);  // "alpha" untouched
  EXPECT_NE(formatAt(14).fontWeight(), 75);
  // The format for text typed next must be bold too, not just the existing word.
  EXPECT_EQ(text()->currentCharFormat().fontWeight(), 75);
  button("toolButton_textBold")->click();
  EXPECT_EQ(formatAt(8).fontWeight(), 50);
}

TEST_F(TextEditTest, OnlyPositiveSizesApply) {
  placeCursor(2);
  // The size before any entry is the reference: a refused entry must leave exactly this value,
  // whatever the default is.
  const qreal before = formatAt(2).fontPointSize();
  // A comma is refused as it is typed, never read as 105 or 1500.
  for (const char* entry : {"0", "-3", "abc", "", "10,5", "1,500"}) {
    activateText("comboBox_size", entry);
    EXPECT_EQ(formatAt(2).fontPointSize(), before) << entry;
  }
  activateText("comboBox_size", "18");
  EXPECT_EQ(formatAt(2).fontPointSize(), 18);
}

// Sizes a font cannot take or a user cannot mean are refused with the note
// that names the range; the ends of the range apply.
TEST_F(TextEditTest, AFontSizeOutsideOneTo400PointsIsRefusedWithItsNote) {
  placeCursor(2);
  const qreal before = formatAt(2).fontPointSize();
  QLineEdit* size = combo("comboBox_size")->lineEdit();
  struct Case {
    const char* typed;
    const char* note;
  };
  // The values lie just outside the range (0.5 and 400.5) and far outside it (1e-5 and 1e300). The
  // note for a low value names just the lower end, the one for a high value names both ends.
  const Case refused[] = {
      {"1e-5", "\"1e-5\" is below 1: a font size in points is 1 or more"},
      {"0.5", "\"0.5\" is below 1: a font size in points is 1 or more"},
      {"400.5", "\"400.5\" is above 400: a font size in points lies from 1 to 400"},
      {"1e300", "\"1e300\" is above 400: a font size in points lies from 1 to 400"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(tes::test::noteAfterTyping(size, QString::fromLatin1(c.typed)).toStdString(), c.note);
    EXPECT_EQ(formatAt(2).fontPointSize(), before) << c.typed;
  }
  // Typed so that the combo's completion of the list's sizes ("1" to "10")
  // does not change them.
  struct Taken {
    const char* typed;
    double size;
  };
  for (const Taken& c : {Taken{"1.0", 1}, Taken{"400", 400}, Taken{"250", 250}}) {
    activateText("comboBox_size", QString::fromLatin1(c.typed));
    EXPECT_EQ(formatAt(2).fontPointSize(), c.size) << c.typed;
  }
}

TEST_F(TextEditTest, ACommaTypedInTheSizeShowsTheFormToType) {
  // The comma is answered with the hint shared by the number fields, compared by its constant so
  // that the wording is not repeated here.
  EXPECT_EQ(tes::test::typeNumber(combo("comboBox_size")->lineEdit(), QStringLiteral("10,5")), tes::test::kDecimalHint);
}

TEST_F(TextEditTest, ListStylesShowInTheComboAndStandardLeavesTheList) {
  text()->setPlainText("first\nsecond");
  // The paragraph starts with an indent of 2. Making it a list moves that indent into the list
  // format, one level deeper (2 + 1 = 3), and resets the paragraph's own indent to 0, so it is not
  // counted twice.
  QTextBlockFormat indented;
  indented.setIndent(2);
  QTextCursor(text()->document()->findBlockByNumber(0)).mergeBlockFormat(indented);
  placeCursor(1);
  activate("comboBox_style", 8);  // Ordered List (Roman upper)
  QTextList* list = text()->textCursor().currentList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->format().style(), QTextListFormat::ListUpperRoman);
  EXPECT_EQ(list->format().indent(), 3);
  EXPECT_EQ(text()->textCursor().blockFormat().indent(), 0);

  placeCursor(8);  // the plain paragraph: the entry shown before stays
  EXPECT_EQ(combo("comboBox_style")->currentText(), "Ordered List (Roman upper)");
  placeCursor(0);
  placeCursor(1);
  EXPECT_EQ(combo("comboBox_style")->currentText(), "Ordered List (Roman upper)");

  // Another style on a list paragraph keeps the list's indent.
  activate("comboBox_style", 4);
  ASSERT_NE(text()->textCursor().currentList(), nullptr);
  EXPECT_EQ(text()->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
  // Were the indent worked out afresh from the paragraph's 0, it would now be 1; 3 shows that it
  // was taken from the existing list.
  EXPECT_EQ(text()->textCursor().currentList()->format().indent(), 3);

  activate("comboBox_style", 0);  // Standard
  EXPECT_EQ(text()->textCursor().currentList(), nullptr);
  // Checked on the block as well as through the cursor, so the paragraph itself has left the list.
  EXPECT_EQ(text()->document()->firstBlock().textList(), nullptr);
  // Both paragraphs are plain now, so moving between them leaves "Standard" showing.
  placeCursor(8);
  placeCursor(1);
  EXPECT_EQ(combo("comboBox_style")->currentText(), "Standard");
}

TEST_F(TextEditTest, AlignmentButtonsAreExclusiveAndFollowTheCursor) {
  button("toolButton_textCenter")->click();
  EXPECT_TRUE(button("toolButton_textCenter")->isChecked());
  EXPECT_FALSE(button("toolButton_textLeft")->isChecked());
  EXPECT_EQ(text()->alignment(), Qt::AlignHCenter);
  button("toolButton_textJustified")->click();
  EXPECT_TRUE(button("toolButton_textJustified")->isChecked());
  EXPECT_FALSE(button("toolButton_textCenter")->isChecked());
  button("toolButton_textRight")->click();
  // AlignAbsolute keeps right meaning the right-hand side even in right-to-left text, where a
  // plain AlignRight would be mirrored.
  EXPECT_EQ(text()->alignment(), Qt::AlignRight | Qt::AlignAbsolute);
  EXPECT_TRUE(button("toolButton_textRight")->isChecked());
}

TEST_F(TextEditTest, ColourChoiceCancelledChangesNothing) {
  placeCursor(2);
  // The chooser is replaced by a function, so no modal dialog blocks the test. An invalid QColor
  // stands for a cancelled choice.
  editor.setColorChooser([](const QColor&, QWidget*) { return QColor(); });
  button("toolButton_textColor")->click();
  EXPECT_NE(formatAt(2).foreground().color(), QColor(Qt::red));
  editor.setColorChooser([](const QColor&, QWidget*) { return QColor(Qt::red); });
  button("toolButton_textColor")->click();
  EXPECT_EQ(formatAt(2).foreground().color(), QColor(Qt::red));
  EXPECT_EQ(button("toolButton_textColor")->text(), "Color");
}

TEST_F(TextEditTest, EditButtonsFollowTheDocumentAndTheSelection) {
  // Clearing also ends editing: the text becomes read-only and the tool frame is hidden until
  // setEditable(true) is called again.
  editor.clear();
  EXPECT_FALSE(editor.isEditable());
  EXPECT_TRUE(text()->isReadOnly());
  EXPECT_TRUE(editor.findChild<QFrame*>("frame_tools")->isHidden());
  editor.setEditable(true);
  EXPECT_TRUE(editor.isEditable());
  EXPECT_FALSE(button("toolButton_editUndo")->isEnabled());
  EXPECT_FALSE(button("toolButton_editCut")->isEnabled());
  QTest::keyClicks(text(), "abc");
  EXPECT_TRUE(button("toolButton_editUndo")->isEnabled());
  button("toolButton_editUndo")->click();
  EXPECT_TRUE(button("toolButton_editRedo")->isEnabled());
  // One redo must restore exactly what one undo took away, however many characters a step covers.
  button("toolButton_editRedo")->click();
  EXPECT_EQ(text()->toPlainText(), "abc");
  text()->selectAll();
  EXPECT_TRUE(button("toolButton_editCut")->isEnabled());
  EXPECT_TRUE(button("toolButton_editCopy")->isEnabled());
  // The clipboard is filled here so that the Paste button has something to offer, whatever earlier
  // tests left on it.
  QApplication::clipboard()->setText("pasted");
  EXPECT_TRUE(button("toolButton_editPaste")->isEnabled());

  editor.hide();
  EXPECT_FALSE(editor.isEditable());  // hidden with its page
}

TEST(TesTreeView, ReportsTheItemUnderThePointerAndNoneBelowTheRows) {
  QStandardItemModel model;
  model.appendRow(new QStandardItem("Molecules"));
  model.appendRow(new QStandardItem("Complexes"));
  TesTreeView view;
  view.setModel(&model);
  view.resize(200, 300);
  // Without tracking, a widget gets move events only while a mouse button is held.
  view.setMouseTracking(true);
  view.show();
  QSignalSpy moves(&view, &TesTreeView::moveCursorIndex);
  const QRect second = view.visualRect(model.index(1, 0));
  QTest::mouseMove(view.viewport(), second.center());
  ASSERT_GE(moves.count(), 1);
  EXPECT_EQ(moves.last().at(0).toModelIndex(), model.index(1, 0));
  // Two rows end well above y = 250 in a view 300 high, so this point has no item and the reported
  // index must be invalid.
  QTest::mouseMove(view.viewport(), QPoint(20, 250));
  EXPECT_FALSE(moves.last().at(0).toModelIndex().isValid());
  // A different cursor is set first, otherwise the arrow after the leave event would prove
  // nothing.
  view.setCursor(Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&view, &leave);
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
