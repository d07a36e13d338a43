#pragma once
// Cell-shape (Potts) settings of a run: the weights of the energy terms, the
// step schedule, the binding strengths between touching cells and further
// pluggable terms. The grid's cell-shape step reads them through a pointer.

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>

#include <string>
#include <vector>

struct ModelBindingPair;

namespace Tessura {

class VolumeElement;

// A pluggable energy term; the base contributes nothing.
class PottsTerm {
 public:
  PottsTerm() = default;
  virtual ~PottsTerm() = default;
  virtual double neighbourMoveEnergy(VolumeElement* element, int direction);
  virtual double elementEnergy(VolumeElement* element);

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  double potts_scale = 0.0;
};

// A binding between a site of one molecule and a site of another, with a
// strength. Equal when molecules, component indices and site indices are.
class BindingTerm {
 public:
  BindingTerm() = default;
  BindingTerm(const ModelBindingPair& pair, double strength);

  bool operator==(const BindingTerm& other) const;
  bool operator!=(const BindingTerm& other) const { return !(*this == other); }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::string molecules[2];
  int components[2] = {0, 0};
  std::string componentName[2];
  int sites[2] = {0, 0};
  std::string siteName[2];
  double strength = 0.0;
};

// The texts of the Potts dialog: 0 "Changing Membranes", 1 "Next Neighbors",
// 2 "Reconstitute", 3 "Reconst. keep Nb.".
enum RedistributionType { ChangingMembranes = 0, NextNeighbors = 1, Reconstitute = 2, ReconstituteKeepNeighbors = 3 };

class PottsParameters {
 public:
  // Appends the term; the parameters do not delete it.
  void addPottsTerm(PottsTerm* term) { pottsterms.push_back(term); }

  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

  double areaConservation = 1.0;
  double volumeConservation = 1.0;
  double coherence = 1.0;
  double direction = 0.0;
  std::string polarizationComplex;
  double morphologyStepSize = 10.0;
  double surfaceFraction = 0.1;
  int theRedistributionType = NextNeighbors;
  std::vector<BindingTerm> BindingTerms;
  bool doPottsUpdate = true;
  std::vector<PottsTerm*> pottsterms;  // not owned
};

}  // namespace Tessura

// Version 1 added "direction" and "polarizationComplex", version 2 "pottsterms".
BOOST_CLASS_VERSION(Tessura::PottsParameters, 2)
