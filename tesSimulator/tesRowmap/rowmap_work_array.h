#pragma once
// The integrator's work array for callers that keep one over many calls. Its
// workspace is only written by the integrator before it is read, so only the
// parameter entries need a value; the rest is fresh anonymous memory whose
// pages cost nothing until the integrator first writes them. A run that
// builds a short Krylov basis thus never pays for the basis vectors it does
// not use, although the array is as long as the largest basis needs.
#include <cstddef>

namespace tes {

class RowmapWorkArray {
 public:
  RowmapWorkArray() = default;
  explicit RowmapWorkArray(std::size_t length) { resize(length); }
  ~RowmapWorkArray();
  RowmapWorkArray(const RowmapWorkArray&) = delete;
  RowmapWorkArray& operator=(const RowmapWorkArray&) = delete;

  // A new array of length entries, none of its pages touched but those of
  // the parameter entries, which are zero (the integrator's defaults).
  // Throws std::bad_alloc when the memory cannot be mapped.
  void resize(std::size_t length);

  // Parameter entries (work entries 1 to 9) back to zero, so a call takes the
  // integrator's defaults; the workspace is left as it is.
  void clearParameters();

  double* data() const { return data_; }
  std::size_t size() const { return length_; }

 private:
  void release();

  double* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace tes
