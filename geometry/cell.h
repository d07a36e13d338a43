#pragma once

#include "geometry/geometry_id.h"
#include "geometry/source_term.h"
#include "geometry/vector3d.h"

#include <list>
#include <string>

namespace tes {

class Compartment;
class VoxelOwnership;

// One cell: a position in the compartment's grid and three lists of source
// terms placed relative to it. Protrusions decide the voxels the cell owns,
// labelled regions name parts of it, nucleus sources mark its nucleus.
// The cell owns every source in its lists.
class Cell {
 public:
  static constexpr int kColorCount = 12;  // the designer's palette
  // The smallest relative relaxed volume or surface: the run's relaxed sizes
  // stay above zero. A file holds them as floats, compared as floats.
  static constexpr double kSmallestRelaxedTerm = 1e-9;

  // Defaults, no compartment, a new id; the file loader fills it.
  Cell();
  Cell(const Vector3D<float>& position, int colorIndex, Compartment* compartment);
  // A deep copy that keeps every id, also of the sources.
  Cell(const Cell& other);
  Cell& operator=(const Cell&) = delete;
  virtual ~Cell();

  const Vector3D<float>& getPosition() const { return position; }
  void setPosition(const Vector3D<float>& value) { position = value; }
  std::string getName() const { return name; }
  void setName(const std::string& value) { name = value; }
  int getColorIndex() const { return colorIndex; }
  float getRelativeRelaxedVolume() const { return relativeRelaxedVolume; }
  void setRelativeRelaxedVolume(float value) { relativeRelaxedVolume = value; }
  float getRelativeRelaxedSurface() const { return relativeRelaxedSurface; }
  void setRelativeRelaxedSurface(float value) { relativeRelaxedSurface = value; }
  float getRegionThreshold() const { return regionThreshold; }
  float getNuclearThreshold() const { return nuclearThreshold; }
  GeometryId getId() const { return cellId; }
  Compartment* getCompartment() const { return theCompartment; }
  void setCompartment(Compartment* compartment) { theCompartment = compartment; }

  // The source lists, in order; the cell keeps ownership.
  const std::list<SourceTerm*>& getProtrusions() const { return Protrusions; }
  const std::list<LabeledSourceTerm*>& getRegions() const { return Regions; }
  const std::list<SourceTerm*>& getNucleusSources() const { return NucleusSource; }

  SourceTerm* addProtrusion(const Vector3D<float>& position);
  SourceTerm* addNucleus(const Vector3D<float>& position);
  LabeledSourceTerm* addRegion(const Vector3D<float>& position, float radius);
  // Take the source out of its list and delete it; a source the cell does
  // not hold is left alone.
  void removeProtrusion(SourceTerm* source);
  void removeNucleusSource(SourceTerm* source);
  void removeRegion(LabeledSourceTerm* region);

  int getNumberOfRegions() const { return static_cast<int>(Regions.size()); }
  LabeledSourceTerm* getRegionById(const GeometryId& id) const;
  // Signed sum of the protrusion radii.
  float getTotalProtrusionRadius() const;

  // Region and nucleus membership of a grid point (absolute coordinates);
  // ownership of the point is not tested here.
  float getNucleusDensity(const Vector3D<float>& point) const;
  void getNucleusVoxels(std::list<Vector3D<float>>& out) const;
  // The same with its compartment's ownership worked out once.
  void getNucleusVoxels(const VoxelOwnership& ownership, std::list<Vector3D<float>>& out) const;
  int getRegionIndexAt(const Vector3D<float>& point) const;
  bool isInRegion(const Vector3D<float>& point, const GeometryId& id) const;

 private:
  friend class boost::serialization::access;
  friend class Compartment;
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::list<SourceTerm*> Protrusions;
  std::list<LabeledSourceTerm*> Regions;
  std::list<SourceTerm*> NucleusSource;
  int colorIndex = 0;
  std::string name = "Cell";
  Vector3D<float> position;
  float regionThreshold = 0.5f;
  float nuclearThreshold = 0.5f;
  float relativeRelaxedSurface = 1.0f;
  float relativeRelaxedVolume = 1.0f;
  Compartment* theCompartment = nullptr;
  GeometryId cellId;
};

}  // namespace tes
