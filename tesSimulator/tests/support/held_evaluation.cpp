/*
 * Swaps the evaluators of an OdeSystem for ones that stop before computing, so that a test thread
 * can act while a pass is under way. The running thread enters compute, reports itself held and
 * sleeps; waitUntilHeld sees that from the test thread, and release wakes it. Release is final,
 * since released_ is not reset.
 */
#include "tesSimulator/tests/support/held_evaluation.h"

#include <utility>

namespace Tessura::test {

class HeldEvaluation::Module : public RightHandModule {
 public:
  Module(const RightHandModule& own, HeldEvaluation& holder)
      : RightHandModule(own.structure, own.firstChemistry, own.chemistryCount, own.variableCount), holder_(holder) {
    partition = own.partition;
    output = own.output;
  }
  void compute() override {
    holder_.holdUntilReleased();
    RightHandModule::compute();
  }

 private:
  HeldEvaluation& holder_;
};

HeldEvaluation::HeldEvaluation(OdeSystem& ode) : ode_(ode) {
  for (std::unique_ptr<RightHandModule>& module : ode_.rhsModules) {
    auto held = std::make_unique<Module>(*module, *this);
    // own_[p] is the original of rhsModules[p]; the destructor relies on this shared index to put
    // them back.
    own_.push_back(std::exchange(module, std::move(held)));
  }
}

HeldEvaluation::~HeldEvaluation() {
  release();
  // Modules a renumbering made since are the run's own already.
  for (std::size_t p = 0; p < own_.size() && p < ode_.rhsModules.size(); ++p)
    if (dynamic_cast<Module*>(ode_.rhsModules[p].get()) != nullptr) ode_.rhsModules[p] = std::move(own_[p]);
}

void HeldEvaluation::holdUntilReleased() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (released_) return;
  // One condition variable serves both directions, so the waits test their own flag and wake-ups
  // use notify_all.
  held_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return released_; });
}

bool HeldEvaluation::waitUntilHeld(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return held_; });
}

void HeldEvaluation::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

}  // namespace Tessura::test
