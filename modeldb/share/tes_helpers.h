#pragma once

#include <QString>

// Small helpers of the editor that need no widgets.
namespace tes {

// Label of a model in the model-selection combo boxes: 0 the current model,
// n > 0 the reference model n, a negative index no model.
QString getModelTag(int modelIndex);

double sinDeg(double angleDegrees);
double cosDeg(double angleDegrees);

// Prints the debug line "test".
void printTest();

}  // namespace tes
