#pragma once
// A snapshot of the running simulation: the simulated time it was taken at
// and, in the derived kinds, its data.

namespace Tessura {

class Value {
 public:
  Value() = default;
  explicit Value(double time) : time(time) {}
  virtual ~Value() = default;

  double getTime() const { return time; }

 protected:
  double time = -1.0;
};

}  // namespace Tessura
