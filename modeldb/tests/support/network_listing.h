#pragma once
// A generated network as the tests read it, in words counted by hand from
// the rules: each species by its molecules and the states that are on, each
// reaction once.

#include <QString>
#include <QStringList>

struct MoleculeComplex;
class ReactionNetwork;

namespace tes::test {

// The molecules in text order joined by "-", each its name and the states
// on, in their components' order: "A[P,O]-L[]".
QString speciesText(const MoleculeComplex& species);

// Every species of the network, sorted.
QStringList speciesTexts(const ReactionNetwork& network);

// Every reaction of the network once (a binding and its sister record on
// the partner are one reaction), the reactants and the products each in
// text order joined by " + ": "A[] + L[] -> A[O]-L[]", "C[] -> C[x]";
// sorted.
QStringList reactionTexts(const ReactionNetwork& network);

}  // namespace tes::test
