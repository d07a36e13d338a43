// Integrated reaction terms are gathered into runs: like terms of many
// elements, one after another with their positions advancing evenly. The
// order of the runs may differ from the list order, but never for a row:
// every row must receive its terms in the block's own order (then its sum
// is that of the terms one by one).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tesSimulator/ode/code_tables.h"

namespace Tessura {
namespace {

constexpr int kWidth = 2;  // a first-order term: the row it reads and loses from, the row it gains

struct Transfer {
  int from;
  int to;
  double rate;
};

// One element's terms, in list order, with rows relative to the element.
using ElementTerms = std::vector<Transfer>;

CompiledBlock blockOf(const std::vector<ElementTerms>& elements, int rowsPerElement) {
  CompiledBlock block;
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const int base = static_cast<int>(e) * rowsPerElement;
    for (std::size_t t = 0; t < elements[e].size(); ++t) {
      const Transfer& term = elements[e][t];
      block.position.insert(block.position.end(), {base + term.from, base + term.to});
      block.weight.insert(block.weight.end(), {-1.0, 1.0});
      block.rate.push_back(term.rate);
      block.listPosition.push_back(static_cast<int>(t));
    }
  }
  return block;
}

// The terms of the runs in evaluation order, as indices into the block
// (every term of the blocks below has its own positions).
std::vector<int> evaluationOrder(const TermRuns& runs, const CompiledBlock& block) {
  std::map<std::tuple<int, int>, int> termAt;
  for (int t = 0; t < block.count(); ++t)
    termAt[{block.position[static_cast<std::size_t>(kWidth * t)], block.position[static_cast<std::size_t>(kWidth * t + 1)]}] =
        t;
  std::vector<int> order;
  for (int u = 0; u < runs.runCount(); ++u) {
    const auto at = static_cast<std::size_t>(kWidth * u);
    for (int j = 0; j < runs.length[static_cast<std::size_t>(u)]; ++j) {
      const int shift = j * runs.stride[static_cast<std::size_t>(u)];
      const auto found = termAt.find({runs.position[at] + shift, runs.position[at + 1] + shift});
      if (found == termAt.end()) {
        ADD_FAILURE() << "run " << u << " names no term at its " << j << "th place";
        return order;
      }
      const int t = found->second;
      EXPECT_EQ(runs.rate[static_cast<std::size_t>(u)], block.rate[static_cast<std::size_t>(t)]);
      order.push_back(t);
    }
  }
  return order;
}

// Every term once, and on every row in the block's order.
void expectEveryRowInListOrder(const std::vector<int>& order, const CompiledBlock& block) {
  ASSERT_EQ(static_cast<int>(order.size()), block.count());
  std::map<int, int> lastOnRow;
  std::vector<bool> seen(static_cast<std::size_t>(block.count()), false);
  for (int t : order) {
    EXPECT_FALSE(seen[static_cast<std::size_t>(t)]) << "term " << t << " twice";
    seen[static_cast<std::size_t>(t)] = true;
    for (int r = 0; r < kWidth; ++r) {
      const int row = block.position[static_cast<std::size_t>(kWidth * t + r)];
      const auto last = lastOnRow.find(row);
      if (last != lastOnRow.end()) {
        EXPECT_LT(last->second, t) << "row " << row;
      }
      lastOnRow[row] = t;
    }
  }
}

struct RunCase {
  std::string name;
  std::vector<ElementTerms> elements;
  int rowsPerElement;
  int runs;  // what the terms come to
};

std::vector<RunCase> runCases() {
  constexpr int kElements = 8;
  // Two reactions of one rate in each element, on rows of their own: the
  // like terms of all elements form one run per reaction.
  const ElementTerms twoAlike{{0, 1, 0.5}, {2, 3, 0.5}};
  // A chain through row 1: row 1 gains from the first and loses by the
  // second term.
  const ElementTerms chain{{0, 1, 0.5}, {1, 2, 0.5}};
  // The same chain with another first rate: its first term is of a pattern
  // met later in the block than the second's, so taking whole patterns in
  // turn would give row 1 its terms the wrong way round.
  const ElementTerms otherChain{{0, 1, 0.25}, {1, 2, 0.5}};
  RunCase alike{"two reactions of one rate per element", std::vector<ElementTerms>(kElements, twoAlike), 5, 2};
  RunCase chained{"a chain through one row", std::vector<ElementTerms>(kElements, chain), 3, 2};
  RunCase mixed{"unlike elements whose patterns come in turn", std::vector<ElementTerms>(kElements, chain), 3, 3};
  mixed.elements.insert(mixed.elements.end(), kElements, otherChain);
  return {alike, chained, mixed};
}

TEST(ReactionRuns, LikeTermsOfManyElementsFormOneRunAndEveryRowKeepsItsOrder) {
  for (const RunCase& c : runCases()) {
    SCOPED_TRACE(c.name);
    const CompiledBlock block = blockOf(c.elements, c.rowsPerElement);
    TermRuns runs;
    runs.gather(block, kWidth);
    EXPECT_EQ(runs.runCount(), c.runs);
    const std::vector<int> order = evaluationOrder(runs, block);
    expectEveryRowInListOrder(order, block);
    for (int u = 0; u < runs.runCount(); ++u) {
      if (runs.length[static_cast<std::size_t>(u)] > 1) {
        EXPECT_EQ(runs.stride[static_cast<std::size_t>(u)], c.rowsPerElement);
      }
    }
  }
}

}  // namespace
}  // namespace Tessura
