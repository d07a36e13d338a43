#pragma once
// A rate or coefficient as the model file stores it (an interaction's
// association and dissociation rates, an association's, a dissociation's and
// a transformation's rate, a molecule's diffusion coefficient): decimal
// text in the C form. Netwright's pages and Runwright's loader read every
// one here, so that a text one program refuses the other does not take.

#include <QString>

#include <optional>

namespace tes::db {

// Which rates a column holds.
enum class RateColumn {
  // The rates of the network's rules and the molecules' diffusion
  // coefficients: a number of 0 or more that must be given (no default
  // stands in for a missing one).
  ofNetwork,
  // An interaction's rates, which the interaction page stores as "-1" (not
  // set) and which never enter the network: any finite number, a missing
  // one 0.
  ofInteraction,
};

// The number a stored rate holds: finite, in the C form ("0.5", "1e6",
// "1.5E-3"). A rate of the network is none below 0 ("-1") and none when
// empty; an interaction's rate takes "-1" and reads an empty text as 0.
// None for any other text ("0,5", "1,5e6", "inf", "nan").
std::optional<double> storedRate(const QString& text, RateColumn column = RateColumn::ofNetwork);

// Why a stored rate cannot be read, in words for the user; empty when it
// can. `isNull`: the column holds no text at all (SQL's NULL), which reads
// as an empty text.
QString rateProblem(const QString& text, RateColumn column = RateColumn::ofNetwork, bool isNull = false);

}  // namespace tes::db
