#include "tesSimulator/ode/element_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Tessura {
namespace {

// Elements made by hand may share an id or carry one far beyond the grid's:
// each is still marked once per pass, and a cleared table marks anew.
TEST(ElementMarksTest, EachElementOncePerPassWhateverItsId) {
  std::vector<std::unique_ptr<VolumeElement>> volumes;
  for (int id : {3, 4, 4, -1, 1 << 30}) volumes.push_back(std::make_unique<VolumeElement>(1.0, 0, 0, 0, id));
  // A membrane element with a volume element's id.
  auto membrane = std::make_unique<MembraneElement>(3, 1.0);

  ElementMarks marks;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& volume : volumes) EXPECT_TRUE(marks.mark(volume.get())) << "pass " << pass;
    EXPECT_TRUE(marks.insert(membrane.get()).second);
    for (const auto& volume : volumes) EXPECT_FALSE(marks.mark(volume.get())) << "pass " << pass;
    EXPECT_FALSE(marks.mark(membrane.get()));
    marks.clear();
  }
}

}  // namespace
}  // namespace Tessura
