#pragma once
// A snapshot of the running simulation: the simulated time it was taken at
// and, in the derived kinds, its data. The archive forms are in
// observation_archive.h.

#include <boost/units/quantity.hpp>
#include <boost/units/systems/si/area.hpp>
#include <boost/units/systems/si/volume.hpp>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessura {

class Value {
 public:
  Value() = default;
  explicit Value(double time) : time(time) {}
  virtual ~Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  double getTime() const { return time; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 protected:
  double time = -1.0;
};

// Concentrations by species name in one element, with the element's size
// (its volume, or the area of a membrane element).
template <class Quantity>
class AbundanceData {
 public:
  AbundanceData() = default;
  AbundanceData(const AbundanceData&) = default;
  AbundanceData& operator=(const AbundanceData&) = default;
  virtual ~AbundanceData() = default;

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  Quantity extent = Quantity::from_value(0.0);  // SI: m^2 or m^3
  std::map<std::string, double> Abundance;
};

using VolumeAbundanceData = AbundanceData<boost::units::quantity<boost::units::si::volume>>;
using AreaAbundanceData = AbundanceData<boost::units::quantity<boost::units::si::area>>;

// The species at one volume element (mol/l) and at each of its membrane
// elements (amount per area, as the elements keep them). Entry k of the four
// surface lists belongs to the same membrane element.
class PointValue : public Value {
 public:
  PointValue() = default;
  explicit PointValue(double time) : Value(time) {}

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  VolumeAbundanceData VolumeMoleculeConcentrations;
  VolumeAbundanceData VolumeComplexConcentrations;
  VolumeAbundanceData VolumeComplexWithMoleculeConcentrations;
  VolumeAbundanceData VolumePatternConcentrations;
  std::list<AreaAbundanceData> SurfaceMoleculeConcentrations;
  std::list<AreaAbundanceData> SurfaceComplexConcentrations;
  std::list<AreaAbundanceData> SurfaceComplexWithMoleculeConcentrations;
  std::list<AreaAbundanceData> SurfacePatternConcentrations;
};

// One number per ODE variable, with the variable's species as its annotation.
class VectorValue : public Value {
 public:
  VectorValue() = default;
  explicit VectorValue(double time) : Value(time) {}

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::vector<double> data;
  std::vector<std::string> annotation;
};

// A sparse matrix stored by columns: each column lists (row, entry) for its
// nonzero entries in increasing row order; one annotation per column.
class MatrixValue : public Value {
 public:
  using Column = std::vector<std::pair<int, double>>;

  MatrixValue() = default;
  explicit MatrixValue(double time) : Value(time) {}

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::vector<Column> data;
  std::vector<std::string> annotation;
};

}  // namespace Tessura
