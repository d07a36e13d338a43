#pragma once

#include "geometry/compartment.h"

#include <string>

namespace tes::test {

inline Vector3D<float> point(float x, float y, float z) { return Vector3D<float>(x, y, z); }

// Compares every stored value, ids and list order included, and that every
// cell points at the compartment that holds it.
void expectSameCompartment(const Compartment& expected, const Compartment& actual);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// A file of the test data folder.
std::string testDataPath(const std::string& name);
// A file of the project's examples folder.
std::string examplePath(const std::string& name);

}  // namespace tes::test
