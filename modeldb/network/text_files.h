#pragma once

#include <optional>
#include <string>

// Ends the program with exit code 1 after showing the text.
[[noreturn]] void abortWithMessage(const char* text);

// The whole file; no value (after the path and the system's error message on
// the warning output) when it cannot be read.
std::optional<std::string> readTextFile(const char* path);

// Writes the text to the file, replacing it; false (with the same message)
// when the file cannot be written.
bool writeTextFile(const char* path, const std::string& text);
