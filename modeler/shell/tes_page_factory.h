#pragma once

#include "modeler/browser/tes_widget.h"

#include <QString>

// The keys of the main window's pages. 5 and 6 are not used.
enum TesPageKey : int {
  MolEditPage = 0,
  MliEditPage = 1,
  CpxEditPage = 2,
  ResultCpxEditPage = 3,
  CpaEditPage = 4,
  TrnEditPage = 7,
  CaiEditPage = 8,
  CadEditPage = 9,
  ModelSummaryPage = 10,
};

// Makes the main window's pages by key, the first time each is asked for.
class TesPageFactory {
 public:
  virtual ~TesPageFactory() = default;
  virtual TesWidget* create(int key, QWidget* parent) = 0;
};

// A page whose editor is not part of the program yet: it says so, and
// answers every question of the page protocol with the defaults.
class TesPlaceholderPage : public TesWidget {
 public:
  TesPlaceholderPage(const QString& pageName, QWidget* parent);
  QString pageName() const { return pageName_; }

 private:
  QString pageName_;
};

// The factory of the program: every page that is not built yet is a
// placeholder.
class TesDefaultPageFactory : public TesPageFactory {
 public:
  TesWidget* create(int key, QWidget* parent) override;
  // "the molecule editor", ... ; empty for an unknown key.
  static QString pageName(int key);
};
