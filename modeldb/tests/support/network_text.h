#pragma once
// What a run of a loaded model integrates, as text: for tests that compare
// the network of a model file with the example's.

#include <QString>

class TesModel;

namespace tes::test {

// The ODE text of the model's network from every named alias (in name
// order), up to three molecules a complex; empty when none is made.
QString networkText(TesModel& model);

}  // namespace tes::test
