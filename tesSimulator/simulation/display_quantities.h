#pragma once
// Display quantities: how much of a chosen species a volume element holds,
// with or without the membrane elements on its faces, as the views colour
// cells and slices by it. A quantity is selected by four small codes (plain
// ints, as the views pass them) and a species selector: a name, or a complex
// for SpeciesComplex.
//
// Units: volume concentrations in mol/l, volumes in m^3, membrane
// concentrations in mol/m^2, areas in m^2; amounts are added in mol.
//
// The functions only read the elements; they take no locks.

#include <QString>

#include <set>

struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
class SpatialRegion;
class VolumeElement;

// How the species is selected.
enum SpeciesType : int {
  SpeciesMolecules = 0,            // a molecule type by name, with its multiplicity in every complex
  SpeciesComplex = 1,              // one complex species
  SpeciesComplexWithMolecule = 2,  // every complex containing a molecule type, by name
  SpeciesPattern = 3               // every species matching a pattern, by name
};

// The plane of the slice the user looks at.
enum SliceOrientation : int {
  SliceXY = 0,  // normal to z
  SliceYZ = 1,  // normal to x
  SliceXZ = 2   // normal to y
};

// Which faces of a cube count.
enum ExclusionMode : int {
  ExcludeOrtho = 0,  // only the two faces parallel to the slice plane
  ExcludeNone = 1    // all faces
};

enum SpeciesQuantityKind : int {
  SurfaceConcentration = 0,  // membrane amount / membrane area
  VolumeConcentration = 1,   // total amount / element volume, mol/l
  SurfaceAmount = 2,         // amount on the counted faces
  VolumeAmount = 3           // amount in the element and on its counted faces
};

// Volume elements a caller sums together (a selection): a complex spanning a
// contact between two of them counts half on each side.
using CountedElements = std::set<const VolumeElement*>;

namespace StandardCocentration {

// The display quantity of one volume element with its (not excluded) faces.
double getVolumeElementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType, int orientation, int exclusionMode, int quantityKind,
                                const CountedElements& counted);
double getVolumeElementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType, int orientation, int exclusionMode, int quantityKind);

// The concentration on the membrane element of one face (0-5); 0 without one.
// Any type other than 0, 1 and 3 reads the complexes with the molecule.
double getMembraneFaceQuantity(const VolumeElement* element, int face, const QString& name, MoleculeComplex* complex,
                               int speciesType);

// Concentration times area; 0 for an unknown type, and for a complex without one.
double getMembraneElementAmount(const MembraneElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType);

// Amount in the element and on all its faces (no exclusion, contacts not
// split); with meanSurface the mean concentration over the faces (0 without
// faces), else with perVolume the amount per litre. 0 for an empty name.
double getVolumeElementTotal(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                             int speciesType, bool meanSurface, bool perVolume);

// Sums over the region's volume elements, in the region's order.
double getRegionQuantity(const SpatialRegion* region, const QString& name, MoleculeComplex* complex, int speciesType);
double getRegionVolumeQuantity(const SpatialRegion* region, const QString& name, MoleculeComplex* complex,
                               int speciesType, int orientation, int exclusionMode, int quantityKind);

bool isFaceExcluded(int orientation, int face, int exclusionMode);
// Area of the membrane elements on the faces that count.
double getMembraneArea(const VolumeElement* element, int orientation, int exclusionMode);
double getRegionMembraneArea(const SpatialRegion* region, int orientation, int exclusionMode);

// The text of each code; a code without a text leaves its string as it was.
void getDisplayModeTexts(int speciesType, int orientation, int exclusionMode, int quantityKind, QString& speciesText,
                         QString& orientationText, QString& exclusionText, QString& quantityText);
// The four texts, one diagnostics line each.
void printDisplayMode(int speciesType, int orientation, int exclusionMode, int quantityKind);

}  // namespace StandardCocentration
}  // namespace Tessura
