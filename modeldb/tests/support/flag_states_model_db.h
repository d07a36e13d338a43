#pragma once
// A model whose components carry their states as independent flags, each
// on, off or left as the species has it: rows of a model database written
// through the entity operations, as Netwright's pages write them.
//
// A has one component s with the flags P (phosphorylated) and O (occupied)
// and one site b; L has one site r that binds b; C has one component c with
// the flags x, y and z and no site. Seeds: "A" (s with P and O off), "L" and
// "C" (x, y and z off).
//
// Rules (rates in brackets):
//   binding    A with O off + L -> A-L with O on, P kept         (kBind)
//   release    A-L -> A with O off, P kept + L                   (kRelease)
//   phos       A-L with P off -> P on                            (kPhosphorylate)
//   dephos     A with P on and O off -> P off                    (kDephosphorylate)
//   x on       C with x, y off -> x on                           (kXOn)
//   y on       C with x on, y and z off -> y on                  (kYOn)
//   z on       C with y on, z off -> z on                        (kZOn)
//   z off      C with z on -> z off                              (kZOff)
//   y off      C with y on, z off -> y off                       (kYOff)
//   x off      C with x on, y and z off -> x off                 (kXOff)
//
// Counted by hand from the rules: nine species, A[], A[P], L, A[O]-L,
// A[O,P]-L, C[], C[x], C[x,y], C[x,y,z], and twelve reactions (the two
// bindings and their two releases, the phosphorylation of A-L and the
// dephosphorylation of free A, and the six switches of C's chain).

class TesDbSqliteModel;

namespace tes::test {

namespace flagRates {
constexpr double kBind = 1e6;  // 1/(M s)
constexpr double kRelease = 0.1;
constexpr double kPhosphorylate = 0.5;
constexpr double kDephosphorylate = 0.2;
constexpr double kXOn = 1.0;
constexpr double kYOn = 0.5;
constexpr double kZOn = 0.25;
constexpr double kZOff = 0.3;
constexpr double kYOff = 0.7;
constexpr double kXOff = 0.4;
}  // namespace flagRates

// Writes the model into the open model database; false when a write is
// refused.
bool writeFlagStatesModel(TesDbSqliteModel& db);

}  // namespace tes::test
