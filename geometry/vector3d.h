#pragma once

#include <cmath>
#include <type_traits>

namespace tes {

// A point or displacement with three components. The geometry model uses
// Vector3D<float> for every position; arithmetic is done in T, so a float
// vector rounds every intermediate result to float.
template <typename T>
class Vector3D {
 public:
  Vector3D() = default;
  Vector3D(T x, T y, T z) : x_(x), y_(y), z_(z) {}

  T x() const { return x_; }
  T y() const { return y_; }
  T z() const { return z_; }
  void setX(T value) { x_ = value; }
  void setY(T value) { y_ = value; }
  void setZ(T value) { z_ = value; }

  T norm() const { return static_cast<T>(std::sqrt(x_ * x_ + y_ * y_ + z_ * z_)); }
  T length() const { return norm(); }

  // Halves go away from zero: 2.5 -> 3, -2.5 -> -3.
  Vector3D& round() {
    if constexpr (std::is_floating_point_v<T>) {
      x_ = std::round(x_);
      y_ = std::round(y_);
      z_ = std::round(z_);
    }
    return *this;
  }

  Vector3D& normalize() { return *this /= norm(); }

  Vector3D& operator+=(const Vector3D& other) {
    x_ += other.x_;
    y_ += other.y_;
    z_ += other.z_;
    return *this;
  }
  Vector3D& operator-=(const Vector3D& other) {
    x_ -= other.x_;
    y_ -= other.y_;
    z_ -= other.z_;
    return *this;
  }
  Vector3D& operator*=(T scalar) {
    x_ *= scalar;
    y_ *= scalar;
    z_ *= scalar;
    return *this;
  }
  // The reciprocal is rounded to T first and then multiplied in, so results
  // agree to the last bit with files and grids made by earlier versions.
  Vector3D& operator/=(T scalar) {
    if constexpr (std::is_floating_point_v<T>) {
      return *this *= static_cast<T>(T(1) / scalar);
    } else {
      x_ /= scalar;
      y_ /= scalar;
      z_ /= scalar;
      return *this;
    }
  }

  T dot(const Vector3D& other) const { return x_ * other.x_ + y_ * other.y_ + z_ * other.z_; }
  Vector3D cross(const Vector3D& other) const {
    return Vector3D(y_ * other.z_ - z_ * other.y_, z_ * other.x_ - x_ * other.z_, x_ * other.y_ - y_ * other.x_);
  }

  bool operator==(const Vector3D& other) const { return x_ == other.x_ && y_ == other.y_ && z_ == other.z_; }
  bool operator!=(const Vector3D& other) const { return !(*this == other); }

  // Writes and reads the elements "x", "y", "z" (the geometry file).
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  T x_ = T(0);
  T y_ = T(0);
  T z_ = T(0);
};

template <typename T>
Vector3D<T> operator+(Vector3D<T> left, const Vector3D<T>& right) {
  return left += right;
}
template <typename T>
Vector3D<T> operator-(Vector3D<T> left, const Vector3D<T>& right) {
  return left -= right;
}
template <typename T>
Vector3D<T> operator*(Vector3D<T> vector, T scalar) {
  return vector *= scalar;
}
template <typename T>
Vector3D<T> operator/(Vector3D<T> vector, T scalar) {
  return vector /= scalar;
}

template <typename T>
T norm(const Vector3D<T>& v) {
  return v.norm();
}
template <typename T>
T distance(const Vector3D<T>& a, const Vector3D<T>& b) {
  return (a - b).norm();
}
template <typename T>
T dot(const Vector3D<T>& a, const Vector3D<T>& b) {
  return a.dot(b);
}
template <typename T>
Vector3D<T> cross(const Vector3D<T>& a, const Vector3D<T>& b) {
  return a.cross(b);
}
template <typename T>
T cosAngle(const Vector3D<T>& a, const Vector3D<T>& b) {
  return a.dot(b) / (a.norm() * b.norm());
}

}  // namespace tes
