#pragma once
// A rate or coefficient as the model file stores it (an interaction's
// association and dissociation rates, an association's, a dissociation's and
// a transformation's rate, a molecule's diffusion coefficient): decimal
// text in the C form. Netwright's pages and Runwright's loader read every
// one here, so that a text one program refuses the other does not take.

#include <QString>

#include <optional>

namespace tes::db {

// The number a stored rate holds: finite, in the C form ("0.5", "1e6",
// "1.5E-3"; "-1", which pages store for a rate not set, too); a missing one
// (an empty text) is 0, as files hold a rate not given. None for any other
// text ("0,5", "1,5e6", "inf", "nan").
std::optional<double> storedRate(const QString& text);

// Why a stored rate cannot be read, in words for the user; empty when it
// can.
QString rateProblem(const QString& text);

}  // namespace tes::db
