/*
 * Finds the axis between two centres in a first pass over the points and projects the points onto
 * it in a second.
 */
#include "tesSimulator/gui/plots/polarisation_profile.h"

#include <cmath>

std::map<double, double> polarisationProfile(const std::vector<ProfilePoint>& points, double threshold) {
  std::map<double, double> profile;
  if (points.empty()) return profile;
  double sx = 0, sy = 0, sz = 0, svx = 0, svy = 0, svz = 0, sv = 0;
  for (const ProfilePoint& p : points) {
    sx += p.x;
    sy += p.y;
    sz += p.z;
    svx += p.value * p.x;
    svy += p.value * p.y;
    svz += p.value * p.z;
    sv += p.value;
  }
  const double m = static_cast<double>(points.size());
  const double cx = sx / m, cy = sy / m, cz = sz / m;
  if (sv == 0.0) return profile;
  const double dx = svx / sv - cx, dy = svy / sv - cy, dz = svz / sv - cz;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negation so that a NaN length also ends here, before the division.
  if (!(length > 0.0) || !std::isfinite(length)) return profile;
  const double ux = dx / length, uy = dy / length, uz = dz / length;
  for (const ProfilePoint& p : points) {
    const double s = (p.x - cx) * ux + (p.y - cy) * uy + (p.z - cz) * uz;
    if (!(p.value >= threshold)) continue;
    // Only exactly equal projections share an entry. Values 1, 2 and 4 arriving there in turn give
    // 1.5 and then 2.75, so the order matters.
    const auto [entry, inserted] = profile.emplace(s, p.value);
    if (!inserted) entry->second = (entry->second + p.value) / 2.0;
  }
  return profile;
}
