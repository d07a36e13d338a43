#pragma once

#include <QString>

namespace tes::test {

// Leaves a model file as a program killed in the middle of a save leaves it:
// a child process adds molecules to it in one transaction, and once SQLite
// has written part of them into the file itself (its rollback journal beside
// it), the child is killed. The file then holds half a write and a hot
// journal. Answers an empty text on success, otherwise what went wrong.
QString leaveInterruptedWrite(const QString& modelFile);

}  // namespace tes::test
