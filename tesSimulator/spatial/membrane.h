#pragma once
// The named set of membrane elements that forms the surface of one cell or
// nucleus ("Membrane1", "NuclearMembrane"). Keeps the total area and acts on
// all its elements at once: pores spread by area, amounts and totals.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
struct SpeciesNode;

class Membrane {
 public:
  explicit Membrane(const QString& name);
  // The elements' own membrane lists are not touched.
  Membrane(MembraneElement* const* elements, int count, const QString& name);
  virtual ~Membrane();
  Membrane(const Membrane&) = delete;
  Membrane& operator=(const Membrane&) = delete;

  void addElement(MembraneElement* element);
  void removeElement(MembraneElement* element);
  bool containsElement(const MembraneElement* element) const;
  const std::vector<MembraneElement*>& elementList() const { return elements; }
  const QString& name() const { return name_; }

  // n pores of the complex, spread over the elements in proportion to area.
  void addMoleculeComplexAmount(MoleculeComplex* complex, int n, bool import);
  // Every element is set; the first element's refusal is reported.
  std::optional<ChemistryFailure> setMoleculeComplexAmount(MoleculeComplex* complex, double n);
  std::optional<ChemistryFailure> setMoleculeComplexAmountRandomly(MoleculeComplex* complex, double n);
  double getComplexesWithMoleculeAmount(const char* typeName) const;
  double getMoleculeAmount(const char* typeName) const;
  double getLocalMoleculeAmount(const char* typeName) const;
  double getMoleculeComplexAmount(MoleculeComplex* complex) const;
  // Membrane-associated single molecules (null-terminated node list) and the
  // sum of their first-row concentrations over the elements.
  void sumMembraneSpeciesConcs(std::vector<SpeciesNode*>* nodes, std::vector<double>* sums) const;

  // Sets the total to the sum of the element areas (after a refit).
  void recomputeTotalArea();

  double totalArea = 0.0;

 private:
  std::vector<MembraneElement*> elements;
  // Position of each element in `elements`, so that the shape step's many
  // removals and membership tests need no scan. An element listed twice
  // keeps the later position; removal then falls back to a scan.
  std::unordered_map<const MembraneElement*, std::size_t> positions;
  bool listedTwice = false;
  QString name_;
};

}  // namespace Tessura
