#pragma once

#include "modeldb/share/lock_editor.h"

#include <QString>

#include <optional>

#include <sys/types.h>

namespace tes::lock {

// The lock every editor of a model file sees, whoever and wherever it runs:
// a file beside the model file (".<file name>.netwright-lock"), written
// whole (naming its editor) without a name, or under a temporary one, and
// linked to the lock's name in one step, so that of two editors only one
// places it and a kill never leaves half a lock. Its
// editor holds an operating-system lock on it (flock) while the file is
// open: the kernel frees that lock when the process ends however it ends,
// so a lock whose flock is free and that names a process of this machine
// that no longer runs is left over and is replaced. A lock naming an editor
// on another machine is never replaced: whether that one still runs cannot
// be told from here. An editor that holds the lock beside the file also
// holds the lock on the file itself (lock_on_model_file.h), which every
// other name of the file finds: a file held under another name is refused.
//
// The lock's name and the temporary names beside it are the program's own:
// a link or anything else that is no plain file under the lock's name is
// never followed, written or removed, only named.
struct BesideOutcome {
  enum class Kind {
    taken,          // this editor holds the lock
    notHeld,        // the folder takes no new files, so no editor can save the model there; nothing is held
    held,           // another editor holds it (the holder as the lock names it, if it does)
    heldElsewhere,  // it names an editor on another machine
    heldUnderAnotherName,  // the file itself is held by an editor whose lock is not beside this name
    unnamed,        // no editor holds it, and it names none
    leftInStickyFolder,    // an editor that ended left it (holder), and the folder's sticky bit keeps
                           // this user from removing it: only its owner (lockOwner), the folder's
                           // owner (folderOwner) or an administrator may
    inTheWay,       // something that is no plain file stands under the lock's name
    unreadable,     // it cannot be read (reason)
    failed,         // it cannot be made or replaced (reason)
  };
  Kind kind = Kind::failed;
  std::optional<Editor> holder;  // taken: the editor that ended, whose lock was replaced
  QString path;                  // the lock's path
  QString reason;                // unreadable, failed: what the system said, to follow a colon
  uid_t lockOwner = 0;           // leftInStickyFolder
  uid_t folderOwner = 0;         // leftInStickyFolder
};

// The lock's path beside the model file (a resolved path).
QString lockBesidePath(const QString& modelPath);

// Takes the lock beside the model file for this process.
BesideOutcome takeLockBeside(const QString& modelPath);

// Removes the lock this process holds for the model file (named as when it
// was taken; the file itself may be gone) and frees its flock and the lock
// on the file. Nothing happens when this process holds none.
void releaseLockBeside(const QString& modelPath);

// The file at the model's path was replaced under the lock (a new model, a
// copy, written whole and then given the name): the lock on the file moves
// to the file now there. Nothing happens when this process holds no lock
// for the path.
void followReplacedModelFile(const QString& modelPath);

}  // namespace tes::lock
