#include "modeler/browser/tes_text_edit.h"

#include "ui_tes_text_edit.h"

#include "modeler/browser/long_text.h"

#include "common/widgets/typed_numbers.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDatabase>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextListFormat>

#include <algorithm>

// The editor's button images live in this static library.
static void registerTextEditResources() { Q_INIT_RESOURCE(tes_text_edit); }

namespace {

// The list styles of the style entries 1 to 8, in entry order.
const QTextListFormat::Style kListStyles[] = {
    QTextListFormat::ListDisc,       QTextListFormat::ListCircle,     QTextListFormat::ListSquare,
    QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
    QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman,
};

// The sizes an annotation's letters may take, in points. Below a point a
// letter is less than two pixels high on a screen of 96 dots per inch and
// cannot be read; 400 points are about 530 pixels, the height of the whole
// editor, so a larger letter cannot even be seen whole where it is typed.
// Qt keeps a font's size in whole pixels: 1e300 has no size there at all.
const tes::NumberRange kFontSizes = tes::NumberRange::between(QStringLiteral("a font size in points"), 1, 400);

QIcon swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// A character that reading a text without tags or entities as HTML keeps as
// it is, whatever surrounds it: not white space (which is collapsed), not
// half of a surrogate pair, not a control or format character.
bool isKeptAsIs(QChar c) {
  const ushort u = c.unicode();
  if (u < 0x80) return u > 0x20 && u < 0x7f;
  return !c.isSpace() && !c.isSurrogate() && c.isPrint();
}

// Reads `html` as a QTextDocument would, far enough into `beginning` that it
// holds the text's first `limit` characters when the text has that many, and
// answers the number of characters of the whole text. A text without tags or
// entities is read in pieces cut between two characters kept as they are
// (white space is collapsed only within a piece, as it would be in the whole),
// and a piece of such characters alone is counted without being read: a
// text of megabytes would otherwise be converted and copied whole only to be
// counted.
int readHtml(const QString& html, int limit, QTextDocument* beginning) {
  if (html.contains(QLatin1Char('<')) || html.contains(QLatin1Char('&'))) {
    beginning->setHtml(html);
    return beginning->characterCount() - 1;  // without the closing paragraph separator
  }
  constexpr int kPiece = 1 << 16;
  const int size = html.size();
  const QChar* text = html.constData();
  QTextDocument piece;
  piece.setUndoRedoEnabled(false);
  int length = 0;
  bool begun = false;
  for (int start = 0; start < size;) {
    int end = std::min(size, start + kPiece);
    while (end < size && !(isKeptAsIs(text[end - 1]) && isKeptAsIs(text[end]))) ++end;
    const bool keptAsIs = std::all_of(text + start, text + end, isKeptAsIs);
    if (keptAsIs) {
      length += end - start;
    } else {
      piece.setHtml(html.mid(start, end - start));
      length += piece.characterCount() - 1;
    }
    if (!begun && length >= limit) {
      beginning->setHtml(html.left(end));
      begun = true;
    }
    start = end;
  }
  return length;
}

}  // namespace

TesTextEdit::TesTextEdit(QWidget* parent) : QWidget(parent), ui(new Ui::TesTextEditClass) {
  registerTextEditResources();
  ui->setupUi(this);
  setupTextControls();
  fontChanged(ui->textEdit->font());
  colorChanged(ui->textEdit->textColor());
  alignmentChanged(ui->textEdit->alignment());
  connect(ui->textEdit->document(), &QTextDocument::undoAvailable, ui->toolButton_editUndo, &QWidget::setEnabled);
  connect(ui->textEdit->document(), &QTextDocument::redoAvailable, ui->toolButton_editRedo, &QWidget::setEnabled);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TesTextEdit::clipboardDataChanged);
  // Any change of the text after it was given, typed or set in the editor.
  connect(ui->textEdit, &QTextEdit::textChanged, this, [this] { edited_ = true; });
  clear();
}

TesTextEdit::~TesTextEdit() = default;

void TesTextEdit::setupTextControls() {
  for (int size : QFontDatabase::standardSizes()) ui->comboBox_size->addItem(QString::number(size));
  tes::takeTypedNumbers(ui->comboBox_size->lineEdit(), kFontSizes);
  ui->toolButton_textColor->setIcon(swatch(Qt::black));
  ui->comboBox_style->addItems({QStringLiteral("Standard"), QStringLiteral("Bullet List (Disc)"),
                                QStringLiteral("Bullet List (Circle)"), QStringLiteral("Bullet List (Square)"),
                                QStringLiteral("Ordered List (Decimal)"), QStringLiteral("Ordered List (Alpha lower)"),
                                QStringLiteral("Ordered List (Alpha upper)"),
                                QStringLiteral("Ordered List (Roman lower)"),
                                QStringLiteral("Ordered List (Roman upper)")});
}

void TesTextEdit::clear() {
  showShortened(false, QString());
  setEditable(false);
  ui->textEdit->clear();
  givenHtml_.clear();
  edited_ = false;
  for (QWidget* button : {static_cast<QWidget*>(ui->toolButton_editCut), static_cast<QWidget*>(ui->toolButton_editCopy),
                          static_cast<QWidget*>(ui->toolButton_editUndo),
                          static_cast<QWidget*>(ui->toolButton_editRedo)})
    button->setEnabled(false);
}

void TesTextEdit::setEditable(bool editable) {
  ui->frame_tools->setVisible(editable);
  ui->textEdit->setReadOnly(!editable || shortened_);
  if (editable) ui->textEdit->setFocus();
}

bool TesTextEdit::isEditable() const { return ui->frame_tools->isVisible(); }

void TesTextEdit::setHtml(const QString& html) {
  const int limit = tes::long_text::kShownAnnotationLength;
  if (html.size() <= limit) {
    showWhole(html);
    return;
  }
  // Read without a layout (linear time); only what is shown is laid out.
  QTextDocument whole;
  whole.setUndoRedoEnabled(false);
  const int length = readHtml(html, limit, &whole);
  if (length <= limit) {
    showWhole(html);
    return;
  }
  // Cut between two characters: the document's text around the limit says
  // where (a position counts UTF-16 units, a block's end one).
  QTextCursor around(&whole);
  const int start = std::max(0, limit - 32);
  around.setPosition(start);
  around.setPosition(std::min(limit + 2, whole.characterCount() - 1), QTextCursor::KeepAnchor);
  const int cut = start + tes::long_text::cutPlace(around.selectedText(), limit - start);
  QTextCursor beginning(&whole);
  beginning.setPosition(cut, QTextCursor::KeepAnchor);
  const QTextDocumentFragment shown(beginning);
  showShortened(true, tes::long_text::shortenedNote(cut, length));
  givenHtml_ = html;
  ui->textEdit->clear();
  ui->textEdit->setUndoRedoEnabled(false);
  QTextCursor(ui->textEdit->document()).insertFragment(shown);
  ui->textEdit->setUndoRedoEnabled(true);
  ui->textEdit->document()->setModified(false);
  edited_ = false;
  ui->textEdit->moveCursor(QTextCursor::Start);
}

void TesTextEdit::showWhole(const QString& html) {
  showShortened(false, QString());
  ui->textEdit->setHtml(html);
  edited_ = false;
  // The editor writes its own HTML (this machine's fonts): an untouched
  // text is stored as it was given.
  givenHtml_ = html;
}

QString TesTextEdit::html() const {
  if (shortened_ || !edited_) return givenHtml_;
  return ui->textEdit->document()->toHtml();
}

void TesTextEdit::showShortened(bool shortened, const QString& note) {
  shortened_ = shortened;
  ui->label_shortened->setText(note);
  ui->label_shortened->setVisible(shortened);
  // A text shown in part cannot be edited: storing the part would lose the rest.
  ui->frame_tools->setEnabled(!shortened);
  ui->textEdit->setReadOnly(ui->frame_tools->isHidden() || shortened);
}

QTextEdit* TesTextEdit::textEdit() const { return ui->textEdit; }

// ---------------------------------------------------------------- formats

void TesTextEdit::mergeFormatOnWordOrSelection(const QTextCharFormat& format) {
  QTextCursor cursor = ui->textEdit->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  cursor.mergeCharFormat(format);
  ui->textEdit->mergeCurrentCharFormat(format);
}

void TesTextEdit::on_toolButton_textBold_clicked() {
  QTextCharFormat format;
  format.setFontWeight(ui->toolButton_textBold->isChecked() ? QFont::Bold : QFont::Normal);
  mergeFormatOnWordOrSelection(format);
}

void TesTextEdit::on_toolButton_textItalic_clicked() {
  QTextCharFormat format;
  format.setFontItalic(ui->toolButton_textItalic->isChecked());
  mergeFormatOnWordOrSelection(format);
}

void TesTextEdit::on_toolButton_textUnderline_clicked() {
  QTextCharFormat format;
  format.setFontUnderline(ui->toolButton_textUnderline->isChecked());
  mergeFormatOnWordOrSelection(format);
}

void TesTextEdit::on_fontComboBox_activated(const QString& f) {
  QTextCharFormat format;
  format.setFontFamily(f);
  mergeFormatOnWordOrSelection(format);
}

void TesTextEdit::on_comboBox_size_activated(const QString& p) {
  const std::optional<double> size = tes::typedNumber(p);
  if (!size || !kFontSizes.holds(*size)) {
    tes::noteRefusedText(ui->comboBox_size->lineEdit(), p);
    return;
  }
  QTextCharFormat format;
  format.setFontPointSize(*size);
  mergeFormatOnWordOrSelection(format);
}

void TesTextEdit::on_toolButton_textColor_clicked() {
  const QColor initial = ui->textEdit->textColor();
  const QColor color = colorChooser_ ? colorChooser_(initial, this) : QColorDialog::getColor(initial, this);
  if (!color.isValid()) return;
  QTextCharFormat format;
  format.setForeground(QBrush(color));
  mergeFormatOnWordOrSelection(format);
  colorChanged(color);
}

// ---------------------------------------------------------------- paragraphs

void TesTextEdit::setAlignment(Qt::Alignment alignment) {
  ui->textEdit->setAlignment(alignment);
  alignmentChanged(ui->textEdit->alignment());
}

void TesTextEdit::on_toolButton_textLeft_clicked() { setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }
void TesTextEdit::on_toolButton_textCenter_clicked() { setAlignment(Qt::AlignHCenter); }
void TesTextEdit::on_toolButton_textRight_clicked() { setAlignment(Qt::AlignRight | Qt::AlignAbsolute); }
void TesTextEdit::on_toolButton_textJustified_clicked() { setAlignment(Qt::AlignJustify); }

void TesTextEdit::on_comboBox_style_activated(int styleIndex) {
  QTextCursor cursor = ui->textEdit->textCursor();
  if (styleIndex == 0) {
    // Object index 0 takes the paragraph out of its list.
    QTextBlockFormat plain;
    plain.setObjectIndex(0);
    cursor.mergeBlockFormat(plain);
    return;
  }
  const QTextListFormat::Style style =
      styleIndex >= 1 && styleIndex <= 8 ? kListStyles[styleIndex - 1] : QTextListFormat::ListDisc;
  cursor.beginEditBlock();
  QTextBlockFormat block = cursor.blockFormat();
  QTextListFormat list;
  if (cursor.currentList()) {
    list = cursor.currentList()->format();
  } else {
    list.setIndent(block.indent() + 1);
    block.setIndent(0);
    cursor.setBlockFormat(block);
  }
  list.setStyle(style);
  cursor.createList(list);
  cursor.endEditBlock();
}

// ---------------------------------------------------------------- controls in step

void TesTextEdit::on_textEdit_currentCharFormatChanged(const QTextCharFormat& format) {
  fontChanged(format.font());
  colorChanged(format.foreground().color());
}

void TesTextEdit::on_textEdit_cursorPositionChanged() {
  alignmentChanged(ui->textEdit->alignment());
  listStyleChanged();
}

void TesTextEdit::fontChanged(const QFont& font) {
  ui->fontComboBox->setCurrentIndex(ui->fontComboBox->findText(QFontInfo(font).family(), Qt::MatchExactly | Qt::MatchCaseSensitive));
  ui->comboBox_size->setCurrentIndex(
      ui->comboBox_size->findText(QString::number(font.pointSize()), Qt::MatchExactly | Qt::MatchCaseSensitive));
  ui->toolButton_textBold->setChecked(font.bold());
  ui->toolButton_textItalic->setChecked(font.italic());
  ui->toolButton_textUnderline->setChecked(font.underline());
}

void TesTextEdit::colorChanged(const QColor& color) { ui->toolButton_textColor->setIcon(swatch(color)); }

void TesTextEdit::alignmentChanged(Qt::Alignment alignment) {
  const bool left = alignment & Qt::AlignLeft;
  const bool centre = !left && (alignment & Qt::AlignHCenter);
  const bool right = !left && !centre && (alignment & Qt::AlignRight);
  const bool justified = !left && !centre && !right && (alignment & Qt::AlignJustify);
  ui->toolButton_textLeft->setChecked(left);
  ui->toolButton_textCenter->setChecked(centre);
  ui->toolButton_textRight->setChecked(right);
  ui->toolButton_textJustified->setChecked(justified);
}

void TesTextEdit::listStyleChanged() {
  const QTextCursor cursor = ui->textEdit->textCursor();
  if (cursor.blockFormat().objectIndex() == 0) {
    ui->comboBox_style->setCurrentIndex(0);
    return;
  }
  const QTextList* list = cursor.currentList();
  if (!list) return;
  int entry = 0;
  for (int i = 0; i < 8; ++i)
    if (kListStyles[i] == list->format().style()) entry = i + 1;
  ui->comboBox_style->setCurrentIndex(entry);
}

// ---------------------------------------------------------------- edit buttons

void TesTextEdit::on_textEdit_copyAvailable(bool available) {
  ui->toolButton_editCut->setEnabled(available);
  ui->toolButton_editCopy->setEnabled(available);
}

void TesTextEdit::clipboardDataChanged() {
  if (const QMimeData* data = QApplication::clipboard()->mimeData())
    ui->toolButton_editPaste->setEnabled(data->hasText());
}

void TesTextEdit::on_toolButton_editUndo_clicked() { ui->textEdit->undo(); }
void TesTextEdit::on_toolButton_editRedo_clicked() { ui->textEdit->redo(); }
void TesTextEdit::on_toolButton_editCut_clicked() { ui->textEdit->cut(); }
void TesTextEdit::on_toolButton_editCopy_clicked() { ui->textEdit->copy(); }
void TesTextEdit::on_toolButton_editPaste_clicked() { ui->textEdit->paste(); }
