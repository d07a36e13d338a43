#pragma once
// Branch codes: a text for the part of a complex reachable from one site of
// one of its molecules, the same for the same part in any complex. They find
// a molecule of one complex in another: a partner of an association in its
// result, an end of a dissociation's broken bond in its products.

#include "modeldb/db/model_reading.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace tes::db {

// The sites of a molecule, each once.
using SitesOfMolecule = std::function<QStringList(const QString& moleculeId)>;
using Bonds = std::vector<std::pair<reading::BondEnd, reading::BondEnd>>;

// The part of the complex reachable from the entry: each other site of the
// entry's molecule in character order, and beyond each bond the part
// reachable from its other end. Every bond followed is taken out of `bonds`,
// so that a ring ends at the bond that closes it.
QString branchCode(const reading::Complex& complex, const reading::BondEnd& entry, Bonds& bonds,
                   const SitesOfMolecule& sitesOf);

// The index in `target` of the molecule of `source` at the entry, found
// with the whole of `source` as the part on one side of a bond of `target`;
// -1 where `target` holds no such part.
int indexAcrossBond(const reading::Complex& source, const reading::BondEnd& entry, const reading::Complex& target,
                    const SitesOfMolecule& sitesOf);

// The index in `target` of the molecule of `source` at the entry, found
// with the part of `source` seen from that entry; of interchangeable
// molecules the first; -1 where `target` holds no such molecule.
int indexOfSameBranch(const reading::Complex& source, const reading::BondEnd& entry, const reading::Complex& target,
                      const SitesOfMolecule& sitesOf);

}  // namespace tes::db
