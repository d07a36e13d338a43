#pragma once

// What the user reads in a rule's save confirmation (the comparison table, its
// headers, the notes and options above it) and a click as the user makes it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace tes::test::confirmation {

// The texts of the comparison table, row by row: label, current, saved.
inline QList<QStringList> tableTexts(QDialog& dialog) {
  auto* view = dialog.findChild<QTableView*>(QStringLiteral("tableView"));
  QList<QStringList> rows;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < 3; ++column) cells << view->model()->index(row, column).data().toString();
    rows << cells;
  }
  return rows;
}

inline QStringList headers(QDialog& dialog) {
  auto* model = dialog.findChild<QTableView*>(QStringLiteral("tableView"))->model();
  QStringList texts;
  for (int column = 0; column < 3; ++column) texts << model->headerData(column, Qt::Horizontal).toString();
  return texts;
}

// What the user reads above the table: the notes and options left.
inline QStringList shownTexts(QDialog& dialog) {
  QStringList texts;
  for (const char* name : {"label_note1", "label_note2", "label_note3"})
    if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name))) texts << label->text();
  for (const char* name : {"radioButton_1", "radioButton_2"})
    if (auto* button = dialog.findChild<QRadioButton*>(QString::fromLatin1(name))) texts << button->text();
  return texts;
}

inline void click(QDialog& dialog, const char* name) {
  auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  // The layout of a dialog just shown is settled by the event loop.
  QApplication::processEvents();
  // Near the left edge: a radio button takes clicks only on its indicator and text.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(qMin(8, button->width() / 2), button->height() / 2));
}

}  // namespace tes::test::confirmation
