#pragma once

#include <QString>
#include <QWidget>

class CpxEdit;
class CpaEdit;
class MliEdit;
class MolEdit;
class TRN_Edit;
class CaiEdit;
class CadEdit;
class ModelSummary;

// The protocol of every page in the main window's page stack: a
// content-changed flag and the operations through which the main window and
// the editors talk to a page without knowing its class. The defaults do
// nothing (or answer null/false); each page overrides what it supports.
class TesWidget : public QWidget {
 public:
  explicit TesWidget(QWidget* parent = nullptr);

  void setContentChanged(bool changed) { contentChanged_ = changed; }
  bool isContentChanged() const { return contentChanged_; }

  // Asked before anything leaves the page or replaces what it shows: with
  // unsaved changes the page's own question comes (Save, Discard, Cancel).
  // Save stores them and Discard drops them (the page is emptied); answers
  // false, the page untouched, on Cancel or when the save did not take.
  bool settleUnsavedContent();
  // Settles as above, then empties the page for what is loaded next; false,
  // the page untouched, when the user keeps the changes.
  bool startOver();

  // The page was asked to open a stored entity, refused in a box (it cannot
  // show it) and shows nothing in its place. While it still shows nothing,
  // its Save writes nothing and says `refusal` (which names the entity),
  // never what an empty page lacks, which the stored rows would contradict.
  // Dropped when the page starts over.
  void noteNotShown(const QString& refusal) { notShown_ = refusal; }
  // The note while the page shows nothing; else empty.
  QString notShownRefusal();

  // Writes the page into the model database. The default records the open
  // model's path under the plain "lastModel" setting and answers true.
  virtual bool saveData(bool silent);
  virtual void createNew() {}
  virtual void refresh() {}
  virtual void clear() {}

  // The page as its own class, or null.
  virtual CpxEdit* toCpxEdit() { return nullptr; }
  virtual CpaEdit* toCpaEdit() { return nullptr; }
  virtual MliEdit* toMliEdit() { return nullptr; }
  virtual MolEdit* toMolEdit() { return nullptr; }
  virtual TRN_Edit* toTrnEdit() { return nullptr; }
  virtual CaiEdit* toCaiEdit() { return nullptr; }
  virtual CadEdit* toCadEdit() { return nullptr; }
  virtual ModelSummary* toModelSummary() { return nullptr; }

  // Whether the page shows or uses the entity of that orvix id.
  virtual bool containsCpx(const QString& orvixId);
  virtual bool containsCpa(const QString& orvixId);
  virtual bool containsMol(const QString& orvixId);

 protected:
  // The texts of the page's unsaved-content question.
  struct UnsavedContentQuestion {
    QString text;
    QString informativeText;
  };
  // Whether the page holds changes that leaving or reloading would lose.
  virtual bool hasUnsavedContent() { return isContentChanged(); }
  virtual UnsavedContentQuestion unsavedContentQuestion() const;
  // Drops the unsaved changes; by default the page is emptied.
  virtual void discardUnsavedContent() { clear(); }
  // Whether the page shows no entity and nothing the user put on it.
  virtual bool showsNothing() { return false; }

 private:
  bool contentChanged_ = false;
  QString notShown_;
};
