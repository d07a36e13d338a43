// A volume chemistry's list keeps its entries as compact terms while every
// entry fits one, and turns into full records otherwise: readers must see
// the same entries, compiled fields and revision either way.

#include "tesSimulator/chemistry/term_kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Tessura {
namespace {

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field, bit for bit (the record's tail padding left out).
bool sameTerm(const Term& a, const Term& b) {
  return sameBits(a.index, b.index) && sameBits(a.variable, b.variable) && sameBits(a.factor, b.factor) &&
         sameBits(a.chemistry, b.chemistry) && sameBits(a.rate, b.rate) && sameBits(a.scaledRate, b.scaledRate) &&
         a.rule == b.rule && a.contactElement == b.contactElement && a.product1Element == b.product1Element &&
         a.product2Element == b.product2Element && a.twoDimensionalRate == b.twoDimensionalRate &&
         a.fixed == b.fixed && a.allIntegrated == b.allIntegrated && a.innerLeaflet == b.innerLeaflet;
}

int partnerA = 0, partnerB = 0;

Term diffusionTerm(int local, int remote, void* partner, double rate) {
  Term term;
  term.index[VolumeDiffusionField::Local] = local;
  term.index[VolumeDiffusionField::Remote] = remote;
  term.factor[VolumeDiffusionField::Local] = 1.0;
  term.factor[VolumeDiffusionField::Remote] = 1.0;
  term.chemistry[VolumeDiffusionField::Remote] = partner;
  term.rate = rate;
  return term;
}

void expectEntries(const TermList& list, const std::vector<Term>& expected) {
  ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.count(); ++i)
    EXPECT_TRUE(sameTerm(list.entry(i), expected[static_cast<std::size_t>(i)])) << "entry " << i;
}

TEST(TermListTest, DiffusionListStaysCompactThroughAppendsCompilingAndRemovals) {
  TermList list(TermKindId::VolumeDiffusion);
  std::vector<Term> expected;
  for (int i = 0; i < 7; ++i) {
    expected.push_back(diffusionTerm(i, 6 - i, i % 2 ? &partnerA : &partnerB, 1e-3 * (i + 1)));
    list.append(expected.back());
  }
  // Compiled: two positions and flags; a refused term has every position -1.
  for (int i = 0; i < list.count(); ++i) {
    Term& term = expected[static_cast<std::size_t>(i)];
    if (i == 3) {
      term.variable.fill(-1);
    } else {
      term.variable[0] = 100 + i;
      term.variable[1] = 200 + i;
      term.fixed[1] = static_cast<std::uint8_t>(i % 2);
      term.allIntegrated = i % 2 == 0;
    }
    list.setCompiled(i, term);
  }
  list.removeSwappingLast(2);
  expected[2] = expected.back();
  expected.pop_back();

  EXPECT_TRUE(list.isCompact());
  expectEntries(list, expected);
  std::vector<Term> copied = list.entries();
  ASSERT_EQ(copied.size(), expected.size());
  EXPECT_TRUE(sameTerm(copied[2], expected[2]));

  // A reference to an entry needs the full record: same entries, same revision.
  const std::uint64_t revision = list.revision();
  const int capacity = list.capacity();
  const TermList& reader = list;
  EXPECT_TRUE(sameTerm(reader[0], expected[0]));
  EXPECT_FALSE(list.isCompact());
  EXPECT_EQ(list.revision(), revision);
  EXPECT_EQ(list.capacity(), capacity);
  expectEntries(list, expected);
}

TEST(TermListTest, ReactionTermsWithRulesAndHeldFactorsStayCompact) {
  TermList list(TermKindId::VolumeHeldBinding);
  std::vector<Term> expected;
  for (int i = 0; i < 5; ++i) {
    Term term;
    term.index = {i, i + 1, i + 2, 0, 0, 0};
    term.factor = {1.0, i % 2 ? 0.0 : 1.0, i % 3 ? 1.0 : 0.0, 0.0, 0.0, 0.0};
    term.rate = 0.5 * i;
    term.rule = i % 2 ? &partnerA : nullptr;
    expected.push_back(term);
    list.append(term);
  }
  Term& compiled = expected[4];
  compiled.variable = {7, 8, 9, 0, 0, 0};
  compiled.fixed = {1, 0, 1, 0, 0, 0};
  compiled.allIntegrated = true;
  list.setCompiled(4, compiled);
  EXPECT_TRUE(list.isCompact());
  expectEntries(list, expected);
}

TEST(TermListTest, AnyOtherFieldTurnsTheListIntoFullRecordsWithEveryEntryKept) {
  const struct {
    const char* what;
    void (*change)(Term&);
  } cases[] = {
      {"a factor other than 0 and 1", [](Term& t) { t.factor[1] = 2.0; }},
      {"a factor of -0", [](Term& t) { t.factor[0] = -0.0; }},
      {"a factor past the third", [](Term& t) { t.factor[3] = 1.0; }},
      {"a fourth index", [](Term& t) { t.index[3] = 4; }},
      {"a third participant's chemistry", [](Term& t) { t.chemistry[2] = &partnerB; }},
      {"both a partner and a rule", [](Term& t) { t.rule = &partnerB; }},
      {"an own-side chemistry", [](Term& t) { t.chemistry[0] = &partnerB; }},
      {"a scaled rate", [](Term& t) { t.scaledRate = 5.0; }},
      {"a two-dimensional rate", [](Term& t) { t.twoDimensionalRate = 1; }},
      {"the inner leaflet", [](Term& t) { t.innerLeaflet = true; }},
      {"a fourth fixed flag", [](Term& t) { t.fixed[3] = 1; }},
      {"a fixed flag other than 0 and 1", [](Term& t) { t.fixed[0] = 2; }},
      {"a product element", [](Term& t) { t.product1Element = reinterpret_cast<MembraneElement*>(&partnerA); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TermList compact(TermKindId::VolumeDiffusion);
    TermList full(TermKindId::LocalDecay);  // a membrane list: always full records
    std::vector<Term> expected{diffusionTerm(0, 1, &partnerA, 0.5), diffusionTerm(1, 0, &partnerB, 0.25)};
    Term odd = diffusionTerm(2, 2, &partnerA, 0.125);
    c.change(odd);
    expected.push_back(odd);
    for (const Term& term : expected) {
      compact.append(term);
      full.append(term);
    }
    EXPECT_FALSE(compact.isCompact());
    expectEntries(compact, expected);
    EXPECT_EQ(compact.revision(), full.revision());
  }
}

TEST(TermListTest, CompiledFieldsThatDoNotFitTurnTheListFullAndReleaseMakesItCompactAgain) {
  TermList list(TermKindId::VolumeDiffusion);
  Term term = diffusionTerm(0, 1, &partnerA, 1.0);
  list.append(term);
  term.variable[0] = 1;
  term.variable[1] = 2;
  term.variable[4] = 3;  // the positions past the second differ
  list.setCompiled(0, term);
  EXPECT_FALSE(list.isCompact());
  expectEntries(list, {term});

  list.release();
  EXPECT_TRUE(list.empty());
  list.append(diffusionTerm(0, 1, &partnerA, 1.0));
  EXPECT_TRUE(list.isCompact());
}

}  // namespace
}  // namespace Tessura
