#include "tesSimulator/simulation/results.h"

#include "tesSimulator/simulation/value.h"

namespace Tessura {

Results::~Results() {
  for (auto& entry : observedResults) delete entry.second;
}

void Results::add(ObservationEvent* event, Value* value) { observedResults.emplace(event, value); }

// The archive forms come with the values; until then nothing is written or read.
bool Results::save(const char*) { return false; }
bool Results::load(const char*) { return false; }

}  // namespace Tessura
