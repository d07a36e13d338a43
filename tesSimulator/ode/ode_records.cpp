/*
 * Keeps the two-way numbering between global variables and the places they have in one partition.
 * Integrated variables are appended first, each with a slot in the local state; the terms' global
 * indices are then resolved against that numbering, and whatever is not integrated gets a fixed
 * entry.
 */
#include "tesSimulator/ode/ode_records.h"

namespace Tessura {

OdePartition::OdePartition(int count)
    : variableCount(count),
      fixedOfGlobal(static_cast<std::size_t>(count), -1),
      localOfGlobal(static_cast<std::size_t>(count), -1) {}

int OdePartition::addLocal(int global) {
  const int local = size++;
  globalOfLocal.push_back(global);
  y.push_back(0.0);
  localOfGlobal[static_cast<std::size_t>(global)] = local;
  return local;
}

int OdePartition::fixedEntryOf(int global) {
  int& entry = fixedOfGlobal[static_cast<std::size_t>(global)];
  if (entry < 0) {
    entry = fixedCount++;
    // Most partitions read few fixed entries: the two lists grow by entry
    // instead of holding one per global variable.
    fixedGlobal.push_back(global);
    fixedValues.push_back(0.0);
  }
  return entry;
}

void OdePartition::resolveVariables(unsigned char* allIntegrated, int* fixed, int* positions, int n) {
  *allIntegrated = 1;
  for (int i = 0; i < n; ++i) {
    const int global = positions[i];
    const int local = localOfGlobal[static_cast<std::size_t>(global)];
    fixed[i] = local < 0 ? 1 : 0;
    if (local < 0) *allIntegrated = 0;
    // With global 7 at local 0 and global 2 not integrated, positions {7, 2} become {0, 0} and
    // fixed {0, 1}: only the flag tells which array a position indexes.
    positions[i] = local >= 0 ? local : fixedEntryOf(global);
  }
}

}  // namespace Tessura
