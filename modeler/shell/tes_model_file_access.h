#pragma once

#include <QString>

// Why the model file at the path cannot be saved, in words for the user;
// empty when it can (or when there is no readable file there). A save
// writes the file and, for a moment, a journal beside it, so the folder
// must allow new files as well.
QString modelFileWriteProblem(const QString& path);
