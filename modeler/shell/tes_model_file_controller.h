#pragma once

#include <QList>
#include <QMap>
#include <QString>

class TesMainWindow;

// The model file operations of the main window: new, open (with the version
// check and the upgrade of an older file), open recent, save, save as and
// close. The open file is guarded by the per-user model-file lock, so two
// editors never change one file. Every operation first checks what could
// refuse it (the lock, the file being open already, a failed copy) and only
// then changes the open model or a file on disk; whatever fails is told to
// the user through the prompter.
class TesModelFileController {
 public:
  explicit TesModelFileController(TesMainWindow& window);

  void newModel();
  void openModel();
  void openRecentModel(const QString& path);
  // Saves every page with unsaved changes; pages that could not save, or
  // that an abort skipped, are named in a warning.
  void saveModel();
  void saveModelAs();
  // Refreshes the stored icons, saves (when save is true), empties the pages
  // and closes the file. False, with the model still open, when pages could
  // not save and the user keeps their changes.
  bool closeCurrentModel(bool save);
  // Whether the open model's file is no longer at its path: moved, deleted
  // or replaced outside the program while it was open.
  bool openFileVanished() const;
  // Tells the user that the open model's file is gone from its path, and
  // that unsaved changes could not be written.
  void tellVanishedFile();

  // The name of the copy kept before an upgrade: the path without a
  // lower-case ".dbf", "_old_v", the first free number and the ending.
  static QString oldVersionCopyName(const QString& path);

 private:
  // The keys of the pages a save left unsaved.
  struct SaveOutcome {
    QList<int> failed;
    QList<int> skipped;
    // Why a failed page refused, where it said so (by page key).
    QMap<int, QString> reasons;
    bool complete() const { return failed.isEmpty() && skipped.isEmpty(); }
  };

  SaveOutcome savePages();
  QString saveOutcomeText(const SaveOutcome& outcome) const;
  // Saves before the open model is left; true when everything was saved or
  // the user lets the unsaved changes go.
  bool saveBeforeLeaving();

  enum class OpenVia { Dialog, RecentList };
  void openChecked(const QString& chosenPath, OpenVia via);
  bool askToLeaveOpenModel(const QString& path, OpenVia via);
  // Copies the file to its old-version name and upgrades it in place; false
  // (told to the user) when either fails, the file then unchanged.
  bool backUpAndUpgrade(const QString& path, const QString& copyName);
  // A name ending in ".dbf" in any case is kept; otherwise ".dbf" is appended.
  static QString withModelExtension(const QString& name);
  bool confirmReplace(const QString& path);
  // Redraws the stored icons of the open model, unless it cannot be written.
  void refreshStoredIcons();
  // Empties the pages and closes the open model's file, releasing its lock
  // unless the caller keeps it (for a new model at the same path).
  void leaveOpenModel(bool releaseLock);

  TesMainWindow& window_;
};
