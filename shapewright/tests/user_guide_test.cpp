// The user guide the README names describes the panels as the program shows
// them: every button, box and label text of the compartment panel and of a
// cell panel in each edit mode appears in it, and its pictures exist.
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QDir kSourceRoot(QStringLiteral(TES_SOURCE_DIR));
const QString kGuide = QStringLiteral("docs/shapewright-guide.md");

QString readText(const QString& relativePath) {
  QFile file(kSourceRoot.filePath(relativePath));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// The texts a user reads on a panel: buttons, check boxes, labels, group
// box titles and the entries of combo boxes.
QStringList shownTexts(const QWidget& panel) {
  QStringList texts;
  for (const auto* button : panel.findChildren<QAbstractButton*>()) texts << button->text();
  for (const auto* label : panel.findChildren<QLabel*>()) texts << label->text();
  for (const auto* box : panel.findChildren<QGroupBox*>()) texts << box->title();
  for (const auto* combo : panel.findChildren<QComboBox*>())
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  texts.removeAll(QString());
  texts.removeDuplicates();
  return texts;
}

TEST(ShapewrightUserGuide, TheReadmeLeadsToItAndItsPicturesExist) {
  const QString readme = readText(QStringLiteral("README.md"));
  EXPECT_TRUE(readme.contains(QStringLiteral("](") + kGuide + QStringLiteral(")")));
  const QString guide = readText(kGuide);
  ASSERT_FALSE(guide.isEmpty());
  const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
  int pictures = 0;
  for (auto it = picture.globalMatch(guide); it.hasNext(); ++pictures) {
    const QString path = QStringLiteral("docs/") + it.next().captured(1);
    QFile image(kSourceRoot.filePath(path));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(image.read(4).startsWith("\x89PNG")) << path.toStdString();
  }
  EXPECT_GE(pictures, 4);
}

TEST(ShapewrightUserGuide, NamesEveryTextOfThePanelsInEachEditMode) {
  const QString guide = readText(kGuide);
  ASSERT_FALSE(guide.isEmpty());
  CompartmentWidget panel;
  QTest::mouseClick(panel.newCellButton(), Qt::LeftButton);
  CellWidget* cell = panel.cellWidgets.last();
  QTest::mouseClick(cell->newProtrusionButton(), Qt::LeftButton);
  QStringList texts = shownTexts(panel);
  // Region and nucleus rows exist only once added in their modes.
  for (int mode : {1, 2}) {
    cell->modeSelector()->setCurrentIndex(mode);
    emit cell->modeSelector()->activated(mode);
    QTest::mouseClick(mode == 1 ? cell->newRegionButton() : cell->newNucleusButton(), Qt::LeftButton);
    texts << shownTexts(panel);
  }
  texts.removeDuplicates();
  for (const QString& text : texts) {
    // Unit labels and numbers are not words a guide names.
    if (text.contains(QRegularExpression(QStringLiteral("^[0-9.\\s]*$"))) || text.startsWith(QChar(0x03BC))) continue;
    EXPECT_TRUE(guide.contains(text)) << "the guide does not mention \"" << text.toStdString() << "\"";
  }
}

}  // namespace
