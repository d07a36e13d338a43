#pragma once

// The situation in which a rule editor asks how to save a rule whose
// definition clashes with what the model file holds.
namespace SaveConfirmationMode {
enum : int {
  // The rule has no id yet and a stored rule has the same definition:
  // overwrite the stored one.
  Overwrite = 1,
  // The rule has an id and its changed definition matches no stored rule:
  // update the rule or store it as a new one.
  UpdateOrCreate = 2,
  // The rule and another stored rule have the same definition: keep one.
  KeepOne = 3,
};
}  // namespace SaveConfirmationMode
