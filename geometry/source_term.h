#pragma once

#include "geometry/geometry_id.h"
#include "geometry/vector3d.h"

namespace boost::serialization {
class access;
}

namespace tes {

// One signed spherical source of a cell. Its position is relative to the cell
// that holds it; the cell owns it and deletes it.
class SourceTerm {
 public:
  // Position (0, 0, 0), radius 0, a new id; the file loader fills it.
  SourceTerm();
  // Radius 2.0, a new id: the editor's new protrusion or nucleus source.
  explicit SourceTerm(const Vector3D<float>& position);
  SourceTerm(const Vector3D<float>& position, float radius);
  // Copies keep the id; clones get a new one.
  SourceTerm(const SourceTerm&) = default;
  SourceTerm& operator=(const SourceTerm&) = default;
  virtual ~SourceTerm() = default;

  const Vector3D<float>& getPosition() const { return position; }
  void setPosition(const Vector3D<float>& value) { position = value; }
  float getRadius() const { return radius; }
  void setRadius(float value) { radius = value; }
  GeometryId getId() const { return sourceId; }

  // Kernel value at point p (relative to the cell position). The compact form
  // is a bump of height +-1 that vanishes at distance |radius|; the long-range
  // form decays with the squared distance and only measures crowding.
  float valueAt(const Vector3D<float>& p, bool compact) const;

  // A new source with the same shape and a new id; owned by the caller.
  virtual SourceTerm* clone() const;

 private:
  friend class boost::serialization::access;
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  Vector3D<float> position;
  float radius = 0.0f;
  GeometryId sourceId;
};

// A source that names a region of its cell.
class LabeledSourceTerm : public SourceTerm {
 public:
  LabeledSourceTerm() = default;
  LabeledSourceTerm(const Vector3D<float>& position, float radius);
  LabeledSourceTerm(const Vector3D<float>& position, float radius, const std::string& label);
  LabeledSourceTerm(const LabeledSourceTerm&) = default;
  LabeledSourceTerm& operator=(const LabeledSourceTerm&) = default;
  ~LabeledSourceTerm() override = default;

  std::string getLabel() const { return label; }
  void setLabel(const std::string& value) { label = value; }

  LabeledSourceTerm* clone() const override;

 private:
  friend class boost::serialization::access;
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::string label;
};

}  // namespace tes
