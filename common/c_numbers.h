#pragma once
// Numbers the programs write and read back (files, archives, settings,
// exports, texts that are parsed or compared) are in the C form, a point
// before the decimals, whatever the user's locale.

#include <QLocale>
#include <QString>

#include <optional>
#include <string>

namespace tes {

// The finite number a text holds in the C form ("0.5", "1e6", "-1"; blanks
// around it are ignored); none for any other text: a comma ("0,5", "1,5e6"),
// "inf", "nan", "0x1", digits of other scripts, an empty text. Typed fields
// and stored rates and positions are read through it.
std::optional<double> finiteCNumber(const QString& text);

// The C locale that reads and writes no group separator: Qt's default in the
// programs, and what every typed number is read with.
QLocale typedNumberLocale();

// Qt's application object sets the C library's locale from the user's
// environment, which turns the C library's number functions over to a
// decimal comma under many locales. Called by every program right after its
// application object: the C library's numbers and Qt's default locale (the
// fields, validators and spin boxes) take the C form; messages, character
// classes and collation stay the user's.
void useCNumbers();

// snprintf in the C form, whatever the locale of the process or thread.
std::string cFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod in the C form, whatever the locale of the process or thread.
double cStrtod(const char* text, char** end);

// The number `text` holds as a whole (strtod's grammar, the C form); none
// when it holds anything more or less.
std::optional<double> wholeCNumber(const char* text);

}  // namespace tes
