#pragma once
// Holds a pass in progress inside its integration, for tests of what a
// pause does to a pass that takes long: the first right-hand side the run
// evaluates waits there until released. The evaluators of every partition
// numbered when it is made are replaced by ones that compute the same;
// they are put back when it goes. A renumbering replaces them as any.

#include "tesSimulator/ode/ode_system.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessura::test {

class HeldEvaluation {
 public:
  explicit HeldEvaluation(OdeSystem& ode);
  // Releases a pass still held and puts the run's own evaluators back.
  ~HeldEvaluation();
  HeldEvaluation(const HeldEvaluation&) = delete;
  HeldEvaluation& operator=(const HeldEvaluation&) = delete;

  // True once a pass waits in its evaluation (from any thread); false when
  // none got there within `limit`.
  bool waitUntilHeld(std::chrono::milliseconds limit);
  // Lets the held evaluation, and every later one, compute at once.
  void release();

 private:
  class Module;
  // Called by the modules before they compute.
  void holdUntilReleased();

  OdeSystem& ode_;
  std::vector<std::unique_ptr<RightHandModule>> own_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

}  // namespace Tessura::test
