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
  explicit RowmapWorkArray(std::size_t length, std::size_t vectorLength = 0) { resize(length, vectorLength); }
  ~RowmapWorkArray();
  RowmapWorkArray(const RowmapWorkArray&) = delete;
  RowmapWorkArray& operator=(const RowmapWorkArray&) = delete;

  // A new array of length entries, none of its pages touched but those of
  // the parameter entries, which are zero (the integrator's defaults).
  // vectorLength, when known, is the length of the integrator's vectors (n):
  // vectors of kShortestHugePageVector entries or more are kept on huge pages
  // where the system allows, since streaming them through small pages costs
  // a page fault per 4 KiB and misses in the address translation on every
  // pass. A run then holds at most one huge page (2 MiB) more beside each
  // region it never writes: a few MiB beside the tens of vectors a run
  // writes. Throws std::bad_alloc when the memory cannot be mapped.
  void resize(std::size_t length, std::size_t vectorLength = 0);

  // The entries of one huge page.
  static constexpr std::size_t kHugePageVector = (std::size_t{2} << 20) / sizeof(double);
  // The shortest vectors that are put on huge pages (128 KiB): from there on
  // the fewer faults and translation misses pay for the memory a huge page
  // may hold beyond what a run writes (about 20% faster at 16³ and 20³ with
  // five species, for up to 2 MiB more).
  static constexpr std::size_t kShortestHugePageVector = kHugePageVector / 16;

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
