/*
 * Turns the concentrations that membrane and volume elements report into figures for one element
 * or a whole region. Each function finds the membranes through faceElement, multiplies
 * concentration by area or litres to get mol, adds these up, and divides again only where a
 * concentration is asked for. getVolumeElementQuantity drops excluded faces and splits contacts
 * between two membranes, while getVolumeElementTotal takes whole faces and ignores contacts. The
 * region functions add up the results of the element functions. Nothing is kept between calls.
 */
#include "tesSimulator/simulation/display_quantities.h"

#include "common/diagnostics.h"
#include "modeldb/model/model_records.h"

#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QByteArray>

#include <cstddef>
#include <iterator>

namespace Tessura {
namespace StandardCocentration {

namespace {

// Every loop over faces runs to this number whatever the element's slot list holds: a shorter list
// yields null for the rest, and slots past the sixth are not read.
constexpr int kFaceCount = 6;
// Volume (m^3) times this gives litres.
constexpr double kLitresPerCubicMetre = 1000.0;

// Relies on the codes running without a gap from SpeciesMolecules to SpeciesPattern. A code added
// at either end needs this range moved as well as a case in each switch below.
bool isKnownSpeciesType(int speciesType) { return speciesType >= SpeciesMolecules && speciesType <= SpeciesPattern; }

// The membrane element on a face: a cube keeps one slot per side (0 +x,
// 1 -x, 2 +z, 3 -z, 4 -y, 5 +y), empty ones null. Other elements have no
// sides; their attached membrane elements stand in, in stored order.
const MembraneElement* faceElement(const VolumeElement* element, int face) {
  const auto& slots = element->membraneElementSlots();
  // The sign is tested before the cast, since a negative face would turn into a huge index. Out of
  // range and empty both end as null, so callers need a single test.
  if (face < 0 || face >= kFaceCount || static_cast<std::size_t>(face) >= slots.size()) return nullptr;
  return slots[static_cast<std::size_t>(face)];
}

void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}

// Answers mol/l, so callers multiply by litres to get mol. An unknown type gives 0 and adds
// nothing to their sums.
double volumeConcentration(const VolumeElement* element, const QByteArray& name, MoleculeComplex* complex,
                           int speciesType) {
  switch (speciesType) {
    case SpeciesMolecules:
      return element->getMoleculeConc(name.constData());
    case SpeciesComplex:
      return element->getMoleculeComplexConc(complex);
    case SpeciesComplexWithMolecule:
      return element->getComplexesWithMoleculeConc(name.constData());
    case SpeciesPattern:
      return element->getPatternConc(name.constData());
    default:
      return 0.0;
  }
}

// Concentration on one membrane element; type 1 needs a complex.
double membraneConcentration(const MembraneElement* element, const QByteArray& name, MoleculeComplex* complex,
                             int speciesType) {
  switch (speciesType) {
    case SpeciesMolecules:
      return element->getMoleculeConc(name.constData());
    case SpeciesComplex:
      // A null complex counts as absent from the membrane, and the element is not asked.
      return complex != nullptr ? element->getMoleculeComplexConc(complex) : 0.0;
    case SpeciesComplexWithMolecule:
      return element->getComplexesWithMoleculeConc(name.constData());
    case SpeciesPattern:
      return element->getPatternConc(name.constData());
    default:
      return 0.0;
  }
}

// The concentrations at a contact between two membrane elements: what lies on this side, what lies
// on the partner's side, and what spans both. They start at zero because splitAtContact leaves
// them untouched for an unknown type.
struct ContactSplit {
  double own = 0.0;
  double partner = 0.0;
  double shared = 0.0;
};

// Asks the element for all three parts in one call, which fills the fields through their
// addresses. Swapping element and partner swaps the meaning of own and partner.
ContactSplit splitAtContact(const MembraneElement* element, MembraneElement* partner, const QByteArray& name,
                            MoleculeComplex* complex, int speciesType) {
  ContactSplit s;
  switch (speciesType) {
    case SpeciesMolecules:
      element->getMoleculeConcAtContact(name.constData(), partner, &s.own, &s.partner, &s.shared);
      break;
    case SpeciesComplex:
      element->getMoleculeComplexConcAtContact(complex, partner, &s.own, &s.partner, &s.shared);
      break;
    case SpeciesComplexWithMolecule:
      element->getComplexesWithMoleculeConcAtContact(name.constData(), partner, &s.own, &s.partner, &s.shared);
      break;
    case SpeciesPattern:
      element->getPatternConcAtContact(name.constData(), partner, &s.own, &s.partner, &s.shared);
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

// With ExcludeOrtho each orientation keeps the pair of faces on its normal: for SliceXY faces 2
// and 3 (+z and -z) stay, so face 0 answers true and face 2 false. The numbers must match the slot
// order in faceElement. Any other mode, or an unknown orientation, excludes nothing.
bool isFaceExcluded(int orientation, int face, int exclusionMode) {
  if (exclusionMode != ExcludeOrtho) return false;
  switch (orientation) {
    case SliceXY:
      return face != 2 && face != 3;
    case SliceYZ:
      return face != 0 && face != 1;
    case SliceXZ:
      return face != 4 && face != 5;
    default:
      return false;
  }
}

double getMembraneElementAmount(const MembraneElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType) {
  return membraneConcentration(element, modelTextBytes(name), complex, speciesType) * element->area;
}

double getMembraneFaceQuantity(const VolumeElement* element, int face, const QString& name, MoleculeComplex* complex,
                               int speciesType) {
  const MembraneElement* membrane = faceElement(element, face);
  if (membrane == nullptr) return 0.0;
  const QByteArray nameBytes = modelTextBytes(name);
  switch (speciesType) {
    case SpeciesMolecules:
      return membrane->getMoleculeConc(nameBytes.constData());
    case SpeciesPattern:
      return membrane->getPatternConc(nameBytes.constData());
    case SpeciesComplex:
      return membrane->getMoleculeComplexConc(complex);
    // An unknown type lands here, whereas membraneConcentration answers 0 for it, so replacing
    // this switch with that helper would change the result.
    default:
      return membrane->getComplexesWithMoleculeConc(nameBytes.constData());
  }
}

// Gathers amount and area over the counted faces, then the amount in the volume, and only then
// picks the figure by quantityKind. Both parts are computed for every kind, so a surface kind also
// reads the volume concentration.
double getVolumeElementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType, int orientation, int exclusionMode, int quantityKind,
                                const CountedElements& counted) {
  const QByteArray nameBytes = modelTextBytes(name);
  double membraneAmount = 0.0;
  double membraneArea = 0.0;
  for (int face = 0; face < kFaceCount; ++face) {
    const MembraneElement* membrane = faceElement(element, face);
    // A skipped face adds neither amount nor area, so the surface concentration is a mean over the
    // counted faces alone.
    if (membrane == nullptr || isFaceExcluded(orientation, face, exclusionMode)) continue;
    double area = membrane->area;
    double amount = 0.0;
    // Only a membrane with exactly one partner is split. With none or several it counts as a
    // whole, with its own area.
    if (membrane->contactPartners.size() == 1) {
      MembraneElement* partner = membrane->contactPartners.front().partner;
      if (!isKnownSpeciesType(speciesType))
        printLine("StandardCocentration: unknown species type in membrane for loop");
      const ContactSplit split = splitAtContact(membrane, partner, nameBytes, complex, speciesType);
      // A complex spanning the contact counts half on each side when the
      // caller sums both cells; the partner's own part belongs to the partner.
      const double sharedWeight = counted.count(partner->innerElement) != 0 ? 0.5 : 1.0;
      // The mean area is the same seen from either side, so two half shares add up to one whole.
      // With areas 1 and 3 and a shared concentration of 4, the area is 2; each side adds 0.5 * 4
      // * 2 = 4, together 8 = 4 * 2.
      area = (partner->area + membrane->area) / 2.0;
      amount = (split.own + sharedWeight * split.shared) * area;
    } else {
      amount = membraneConcentration(membrane, nameBytes, complex, speciesType) * area;
    }
    membraneAmount += amount;
    membraneArea += area;
  }

  // A cube with 1 micrometre sides has 1e-18 m^3, which is 1e-15 litres; at 1e-6 mol/l it holds
  // 1e-21 mol.
  const double litres = element->volume * kLitresPerCubicMetre;
  // The problem is reported but the calculation goes on. Every concentration reads 0 for an
  // unknown type, so the result is 0 for each kind.
  if (!isKnownSpeciesType(speciesType)) {
    tes::diag::errorAt(Q_FUNC_INFO, QStringLiteral("unknown species type %1").arg(speciesType));
  }
  const double volumeAmount = volumeConcentration(element, nameBytes, complex, speciesType) * litres;

  switch (quantityKind) {
    case SurfaceConcentration:
      // An element without counted faces has area 0; the test gives 0 instead of dividing zero by
      // zero.
      return membraneArea > 0.0 ? membraneAmount / membraneArea : 0.0;
    case VolumeConcentration:
      return litres > 0.0 ? (membraneAmount + volumeAmount) / litres : 0.0;
    case SurfaceAmount:
      return membraneAmount;
    case VolumeAmount:
      return volumeAmount + membraneAmount;
    default:
      return 0.0;
  }
}

// With an empty set no partner is ever found in it, so what spans a contact counts with weight 1,
// not one half.
double getVolumeElementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                int speciesType, int orientation, int exclusionMode, int quantityKind) {
  return getVolumeElementQuantity(element, name, complex, speciesType, orientation, exclusionMode, quantityKind,
                                  CountedElements());
}

double getVolumeElementTotal(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                             int speciesType, bool meanSurface, bool perVolume) {
  // Holds for SpeciesComplex too, so a caller that selects by complex must still pass a name that
  // is not empty.
  if (name.isEmpty()) return 0.0;
  const QByteArray nameBytes = modelTextBytes(name);
  double membraneAmount = 0.0;
  double membraneArea = 0.0;
  for (int face = 0; face < kFaceCount; ++face) {
    const MembraneElement* membrane = faceElement(element, face);
    if (membrane == nullptr) continue;
    membraneArea += membrane->area;
    membraneAmount += membraneConcentration(membrane, nameBytes, complex, speciesType) * membrane->area;
  }
  // Tested before perVolume, which therefore has no effect when both are set. The volume part is
  // not read on this path.
  if (meanSurface) return membraneArea > 0.0 ? membraneAmount / membraneArea : 0.0;
  const double litres = element->volume * kLitresPerCubicMetre;
  const double total = volumeConcentration(element, nameBytes, complex, speciesType) * litres + membraneAmount;
  return perVolume ? total / litres : total;
}

// With both flags false each element yields its total in mol, so the sum is an amount. An empty
// region gives 0.
double getRegionQuantity(const SpatialRegion* region, const QString& name, MoleculeComplex* complex,
                         int speciesType) {
  double sum = 0.0;
  for (const VolumeElement* element : region->volumeElements)
    sum += getVolumeElementTotal(element, name, complex, speciesType, false, false);
  return sum;
}

// The elements' values are added for every kind, concentrations included: two elements at 1 mol/l
// give 2, not their mean.
double getRegionVolumeQuantity(const SpatialRegion* region, const QString& name, MoleculeComplex* complex,
                               int speciesType, int orientation, int exclusionMode, int quantityKind) {
  double sum = 0.0;
  for (const VolumeElement* element : region->volumeElements)
    sum += getVolumeElementQuantity(element, name, complex, speciesType, orientation, exclusionMode, quantityKind);
  return sum;
}

// Adds each membrane's own area. At a contact getVolumeElementQuantity uses the mean of both areas
// instead, so a surface amount divided by this area can differ from the surface concentration.
double getMembraneArea(const VolumeElement* element, int orientation, int exclusionMode) {
  double area = 0.0;
  for (int face = 0; face < kFaceCount; ++face) {
    const MembraneElement* membrane = faceElement(element, face);
    if (membrane != nullptr && !isFaceExcluded(orientation, face, exclusionMode)) area += membrane->area;
  }
  return area;
}

double getRegionMembraneArea(const SpatialRegion* region, int orientation, int exclusionMode) {
  double area = 0.0;
  for (const VolumeElement* element : region->volumeElements) area += getMembraneArea(element, orientation, exclusionMode);
  return area;
}

void getDisplayModeTexts(int speciesType, int orientation, int exclusionMode, int quantityKind, QString& speciesText,
                         QString& orientationText, QString& exclusionText, QString& quantityText) {
  // The position in each table is the code itself, so the order must follow the enums in the
  // header.
  static const char* const kSpecies[] = {"Molecules", "Complex", "Complex with molecule", "Pattern"};
  static const char* const kOrientation[] = {"XY", "YZ", "XZ"};
  static const char* const kExclusion[] = {"Exclude Ortho", "Exclude None"};
  static const char* const kQuantity[] = {"Surface Concentration", "Volume Concentration", "Surface Amount",
                                          "Volume Amount"};
  // Takes the table by reference so that its length is kept and std::size can bound the code; the
  // tables differ in length.
  auto pick = [](const auto& texts, int code, QString& out) {
    if (code >= 0 && static_cast<std::size_t>(code) < std::size(texts))
      out = QString::fromLatin1(texts[static_cast<std::size_t>(code)]);
  };
  pick(kSpecies, speciesType, speciesText);
  pick(kOrientation, orientation, orientationText);
  pick(kExclusion, exclusionMode, exclusionText);
  pick(kQuantity, quantityKind, quantityText);
}

void printDisplayMode(int speciesType, int orientation, int exclusionMode, int quantityKind) {
  // These start empty, so a code without a text is printed as an empty line and the order of the
  // four lines holds.
  QString species, orientationText, exclusion, quantity;
  getDisplayModeTexts(speciesType, orientation, exclusionMode, quantityKind, species, orientationText, exclusion,
                      quantity);
  for (const QString* text : {&species, &orientationText, &exclusion, &quantity})
    printLine(text->toLatin1().constData());
}

}  // namespace StandardCocentration
}  // namespace Tessura
