#pragma once

#include <map>
#include <vector>

// A grid point of a cell as the polarisation profile reads it.
struct ProfilePoint {
  int x = 0;
  int y = 0;
  int z = 0;
  double value = 0.0;
};

// The polarisation profile of a cell: each point projected onto the unit
// vector from the cell's centre to its value-weighted centre, mapped to the
// point's value, for points whose value reaches the threshold (all points
// count in both centres). Points at the same projection are combined pairwise
// in list order: (entry + value) / 2. With no direction (no points, values
// summing to 0, or both centres at one place) the profile is empty.
std::map<double, double> polarisationProfile(const std::vector<ProfilePoint>& points, double threshold);
