#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <memory>

class QTextEdit;
namespace Ui {
class TesTextEditClass;
}

// A rich-text editor for annotations: edit, character-format, alignment,
// colour, list-style, font and size controls above a text edit. In viewing
// mode the tools are hidden and the text is read-only. An annotation longer
// than tes::long_text::kShownAnnotationLength characters is shown in part,
// with a note, and stays read-only in both modes; html() then answers it
// exactly as it was given.
class TesTextEdit : public QWidget {
  Q_OBJECT

 public:
  // Picks a colour from the initial one; an invalid colour means cancelled.
  using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

  explicit TesTextEdit(QWidget* parent = nullptr);
  ~TesTextEdit() override;

  void clear();
  void setEditable(bool editable);
  bool isEditable() const;
  void setHtml(const QString& html);
  // The annotation to store: the text given to setHtml while it is shown in
  // part or unedited, else the HTML of what the editor holds.
  QString html() const;
  bool isShortened() const { return shortened_; }
  QTextEdit* textEdit() const;
  // Replaces the standard colour dialog (tests).
  void setColorChooser(ColorChooser chooser) { colorChooser_ = std::move(chooser); }

 private slots:
  void clipboardDataChanged();
  void on_textEdit_currentCharFormatChanged(const QTextCharFormat& format);
  void on_textEdit_cursorPositionChanged();
  void on_textEdit_copyAvailable(bool available);
  void on_toolButton_editUndo_clicked();
  void on_toolButton_editRedo_clicked();
  void on_toolButton_editCut_clicked();
  void on_toolButton_editCopy_clicked();
  void on_toolButton_editPaste_clicked();
  void on_toolButton_textBold_clicked();
  void on_toolButton_textItalic_clicked();
  void on_toolButton_textUnderline_clicked();
  void on_toolButton_textLeft_clicked();
  void on_toolButton_textCenter_clicked();
  void on_toolButton_textRight_clicked();
  void on_toolButton_textJustified_clicked();
  void on_toolButton_textColor_clicked();
  void on_comboBox_style_activated(int styleIndex);
  void on_comboBox_size_activated(const QString& p);
  void on_fontComboBox_activated(const QString& f);

 private:
  void setupTextControls();
  void mergeFormatOnWordOrSelection(const QTextCharFormat& format);
  void fontChanged(const QFont& font);
  void colorChanged(const QColor& color);
  void alignmentChanged(Qt::Alignment alignment);
  void listStyleChanged();
  void setAlignment(Qt::Alignment alignment);

  void showShortened(bool shortened, const QString& note);
  void showWhole(const QString& html);

  std::unique_ptr<Ui::TesTextEditClass> ui;
  ColorChooser colorChooser_;
  bool shortened_ = false;
  QString givenHtml_;  // as given, stored again while unedited
  bool edited_ = false;
};
