#pragma once
// One patch of cell membrane on one side of a volume interface, between an
// inner volume element (inside the cell or nucleus) and an outer one (the
// cube beyond the face, the interface's layer element, or none). It carries
// its own membrane chemistry and the links the chemistry turns into terms:
// lateral neighbours, contact partners across the interface, and pores.
//
// Units: areas in m^2, concentrations in mol/m^2, amounts in molecules.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/membrane_polygon.h"

#include "geometry/vector3d.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class ComplexList;
struct MoleculeComplex;

namespace Tessura {

class Membrane;
class MembraneChemistry;
class MembraneElement;
class OdeSystem;
class VolumeElement;
class VolumeInterface;

struct LateralNeighbour {
  MembraneElement* partner;
  double distance;
  double coupling;  // the given length / distance
  int partnerEdge;
  int ownEdge;
};

struct ContactPartner {
  MembraneElement* partner;
  double thickness;
};

struct PoreEntry {
  MoleculeComplex* complex;
  bool import;
  double density;  // pores per m^2
};

class MembraneElement {
 public:
  MembraneElement(VolumeInterface* face, tes::Vector3D<double> direction, int id);
  // The structure's placeholder: no interface, empty polygon.
  MembraneElement(int id, double area);
  // Does not notify partners, neighbours or membranes: callers unlink first.
  ~MembraneElement();
  MembraneElement(const MembraneElement&) = delete;
  MembraneElement& operator=(const MembraneElement&) = delete;

  // --- membership, pores, chemistry ---
  void addMembrane(Membrane* membrane);
  void removeMembrane(Membrane* membrane);
  bool isInMembrane(const Membrane* membrane) const;
  void addPore(MoleculeComplex* complex, double density, bool import);
  // An element's chemistry is made when something first needs it: until
  // then the element reads as one with an empty chemistry (no species, no
  // terms, zero amounts) and keeps the changed flag such a chemistry would
  // carry.
  void createChemistry();
  void markChemistryChanged();
  void clearChemistry();
  // The chemistry, made now when missing (with the changed flag the element
  // kept for it).
  MembraneChemistry* chemistry() const;
  // The chemistry if one was made, else null: for readers to whom a missing
  // chemistry means an empty one.
  MembraneChemistry* existingChemistry() const { return chemistry_.get(); }
  // The chemistry's changed flag, or the one kept for it.
  bool isChemistryMarkedChanged() const;
  // Back to no chemistry when the one made holds nothing (no species, rows
  // or terms) and is not marked changed: no term can name it then.
  void releaseEmptyChemistry();
  // Molecule positions on the old outer element move to the new one; the
  // caller sets outerElement.
  void replaceOuter(VolumeElement* oldOuter, VolumeElement* newOuter);

  // New texts owned by the caller: the chemistry's reports (no position header).
  QString* getInfoText(const QString& pattern) const;
  QString* getReactionInfoText() const;

  // --- links ---
  void linkSharedEdge(MembraneElement* other);
  void setEdgeLink(MembraneElement* other, int edge, int otherEdge);
  void removeEdgeLink(MembraneElement* other);
  void addLateralNeighbour(MembraneElement* partner, double distance, double length, int ownEdge, int partnerEdge);
  void addLateralNeighbourByLink(MembraneElement* partner, double distance, double length);
  void addLateralNeighbourByCorners(MembraneElement* partner, double distance, double length);
  void removeLateralNeighbour(MembraneElement* partner);
  void clearLateralNeighbours();
  void addContact(MembraneElement* partner, double thickness);
  void removeContact(MembraneElement* partner);
  void clearContacts();
  bool hasContactPartner(const MembraneElement* partner) const;

  // --- concentrations ---
  // A complex that cannot be placed here (see ChemistryFailure) is reported
  // to the caller, which ends the run; the value is then left as it was.
  std::optional<ChemistryFailure> setMoleculeComplexConc(MoleculeComplex* complex, double concentration);
  std::optional<ChemistryFailure> setMoleculeComplexAmount(MoleculeComplex* complex, double molecules);
  std::optional<ChemistryFailure> addMoleculeComplexConc(MoleculeComplex* complex, double concentration);
  std::optional<ChemistryFailure> addMoleculeComplexAmount(MoleculeComplex* complex, double molecules);
  double getMoleculeComplexConc(MoleculeComplex* complex) const;
  double getMoleculeComplexAmount(MoleculeComplex* complex) const;
  double getPatternConc(const char* patternName) const;
  double getComplexesWithMoleculeConc(const char* typeName) const;
  double getMoleculeConc(const char* typeName) const;
  double getLocalMoleculeConc(const char* typeName) const;
  double getBondConc(const char* type1, const char* type2, int component1, int component2, int site1,
                     int site2) const;
  double getBoundSiteConc(const char* typeName, int component, int site) const;
  // Split over this element and a contact partner: own, partner and shared
  // parts (0 where not filled). A partner that is not a contact partner
  // counts as none.
  void getMoleculeConcAtContact(const char* typeName, MembraneElement* partner, double* own, double* partnerValue,
                                double* shared) const;
  void getComplexesWithMoleculeConcAtContact(const char* typeName, MembraneElement* partner, double* own,
                                             double* partnerValue, double* shared) const;
  void getPatternConcAtContact(const char* patternName, MembraneElement* partner, double* own, double* partnerValue,
                               double* shared) const;
  void getMoleculeComplexConcAtContact(MoleculeComplex* complex, MembraneElement* partner, double* own,
                                       double* partnerValue, double* shared) const;
  // Element and contact partner together, shared complexes counted once.
  double getComplexesWithMoleculeConcWithContact(const char* typeName, MembraneElement* partner) const;
  double getMoleculeComplexConcWithContact(MoleculeComplex* complex, MembraneElement* partner) const;

  // --- content transfer between membrane elements ---
  // Every movable row's amount (concentration x area) moves: the source loses
  // the fraction, the target(s) gain it.
  void transferFraction(MembraneElement* target, double fraction);
  void distributeFraction(MembraneElement* const* targets, int count, double fraction, bool areaWeighted);
  void transferFractionOfComplexes(const ComplexList* complexes, MembraneElement* target, double fraction);
  void distributeChange(MembraneElement* const* targets, int count, const double* snapshot);

  // --- geometry ---
  // Fits a circle through the centres of this element and its neighbours
  // across edges d and d + 2; stores the signed radius and arc lengths.
  void computeCurvature(int direction);

  std::vector<Membrane*> membranes;
  OdeSystem* odeSystem = nullptr;
  std::vector<PoreEntry> pores;
  double area;
  double previousArea;
  MembranePolygon polygon;
  bool odeFlag = false;
  VolumeElement* innerElement = nullptr;
  VolumeElement* outerElement = nullptr;
  std::vector<ContactPartner> contactPartners;
  std::array<double, 2> curvatureRadius{};
  std::array<double, 2> meanArcLength{};
  std::array<double, 2> arcLengthBack{};
  std::array<double, 2> arcLengthFore{};
  std::array<double, 4> averagedEdgeLength{};
  std::array<double, 4> averagedCentreDistance{};
  VolumeInterface* sourceInterface;
  tes::Vector3D<double> direction;
  tes::Vector3D<double> position;
  int id;
  int slot = -1;
  std::vector<LateralNeighbour> lateralNeighbours;
  bool fresh = false;

 private:
  // The changed flag of the chemistry while it is not made yet.
  bool chemistryMarked_ = false;

  // Shared edge found from two corners with the same grid point: own and
  // other's edge index; false with fewer than two matches.
  bool sharedEdgeWith(const MembraneElement* other, int* ownEdge, int* otherEdge) const;
  void dropLateralTermsWith(MembraneElement* partner);
  void dropContactTermsWith(MembraneElement* partner);

  // Moves factor x (concentration of each movable row) of one instance into
  // the target's translated row; flags kept and moved source slots.
  void moveInstanceRows(int instance, MembraneElement* target, double factor, std::vector<bool>& keep,
                        std::vector<bool>& moved);

  std::unique_ptr<MembraneChemistry> chemistry_;
};

}  // namespace Tessura
