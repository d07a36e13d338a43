#pragma once

#include <QString>

#include <functional>

namespace tes::db {

// What was done with the rollback journal beside a model file before the
// file is read.
struct JournalSettlement {
  enum class Outcome {
    none,            // no journal SQLite would play back
    inUse,           // another program holds the file in SQLite: its journal is live, nothing was touched
    rolledBack,      // played back on a copy, the copy was sound and replaced the file
    unfit,           // not the file's own, or its playback damages the file: both left as they are
    setAside,        // the same, and the journal renamed so that nothing plays it back
    readOnly,        // the file's own, but the file or its folder is read-only: nothing was tried
    cannotComplete,  // the copy or the replacement cannot be made here: nothing was changed
    damaged,         // not the file's own, and the file fails the integrity check: both left as they are
    cannotSetAside,  // not the file's own, the file is sound, but the journal cannot be renamed
    unreadable,      // the journal cannot be read, so nothing is known of it: both left as they are
    incomplete,      // the file's own, but played back it gives no sound model, and the file fails the
                     // integrity check: the last save cannot be restored, both left as they are
  };
  Outcome outcome = Outcome::none;
  QString journal;     // the journal's path (beside the file a link points to)
  QString setAsideAs;  // setAside: the journal's new path
  QString reason;      // cannotComplete, cannotSetAside, unreadable: what failed
  QString what;        // what stood under the journal's name when it was no plain file
                       // (see tes::entryDescription); empty for a file
};

// What to do with a journal whose playback damages the file.
enum class UnfitJournal { leave, setAside };

// Whether SQLite would play the journal back: it exists and has a header.
bool isHotJournal(const QString& journal);

// SQLite cannot tell a journal of the file from one of another database, or
// from a stale one beside a copy put back over the file; played back, those
// damage the file. So a journal is never played back onto the only copy of
// a model: the file and its journal are copied, the copy rolled back and
// checked (SQLite's integrity check and `isModel`; a journal whose copy of
// the first page the file's first page cannot have grown from is not even
// tried), and only a sound copy
// replaces the file (atomically; the journal is removed afterwards, and a
// journal played back twice gives the same file). Otherwise the file stays
// byte for byte as it was, and `unfit` says what becomes of the journal:
// setAside renames it to "<file>.unapplied-journal" (numbered when taken).
// Whatever `unfit` says, a journal that cannot be read, and the file's own
// journal that restores no sound model beside a file that is damaged as it
// stands, stay under the journal's name: they may be all that is left of
// the last save.
// A caller that may write the file holds its lock list entry.
JournalSettlement settleRollbackJournal(const QString& modelFile, UnfitJournal unfit,
                                       const std::function<bool(const QString&)>& isModel);

// Renames the journal beside the file to "<file>.unapplied-journal"
// (numbered when taken); false when it cannot be renamed.
bool setJournalAside(const QString& modelFile, QString* newName);

// Whether something that is not the file's own journal lies under the
// journal's name (and no program writes the file right now): SQLite would
// play it back on the first read, so the file is read only as it stands.
bool isJournalInTheWay(const QString& modelFile);

// Removes the copies a settle of the file left when it was stopped, unless
// a settle of the file runs right now. Only what is certainly such a copy
// goes: a folder of the settle's name holding nothing but the settle's
// files, each a regular file (never what a link points to).
void removeStoppedSettles(const QString& modelFile);

}  // namespace tes::db
