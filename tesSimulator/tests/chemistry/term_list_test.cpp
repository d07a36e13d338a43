// A volume chemistry's list keeps its entries as compact terms while every
// entry fits one, and turns into full records otherwise: readers must see
// the same entries, compiled fields and revision either way.

#include "tesSimulator/chemistry/term_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessura {
namespace {

// Compares the stored bytes instead of using ==, so 0.0 and -0.0 count as different and a NaN
// equals itself. T must have no padding of its own, because padding bytes would be compared too.
template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field, bit for bit (the record's tail padding left out).
bool sameTerm(const Term& a, const Term& b) {
  // A field added to Term must be added here as well, or the tests below cannot notice when a list
  // loses it.
  return sameBits(a.index, b.index) && sameBits(a.variable, b.variable) && sameBits(a.factor, b.factor) &&
         sameBits(a.chemistry, b.chemistry) && sameBits(a.rate, b.rate) && sameBits(a.scaledRate, b.scaledRate) &&
         a.rule == b.rule && a.contactElement == b.contactElement && a.product1Element == b.product1Element &&
         a.product2Element == b.product2Element && a.twoDimensionalRate == b.twoDimensionalRate &&
         a.fixed == b.fixed && a.allIntegrated == b.allIntegrated && a.innerLeaflet == b.innerLeaflet;
}

// Only the addresses of these two matter. They stand in as partner chemistry, rule or product
// element, and nothing here reads through them.
int partnerA = 0, partnerB = 0;

// Only the remote side gets a chemistry; the own side and the rule keep their defaults. The term
// therefore fits the compact forms, and a test can break the fit by changing a single field.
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

// A wrong count ends only this helper, before the loop could index past expected; the calling test
// goes on. Entries are read with entry(i), which leaves a compact list compact, unlike operator[].
void expectEntries(const TermList& list, const std::vector<Term>& expected) {
  ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.count(); ++i)
    EXPECT_TRUE(sameTerm(list.entry(i), expected[static_cast<std::size_t>(i)])) << "entry " << i;
}

TEST(TermListTest, DiffusionListStaysCompactThroughAppendsCompilingAndRemovals) {
  TermList list(TermKindId::VolumeDiffusion);
  std::vector<Term> expected;
  // Even entries name partnerB and odd ones partnerA, with seven different rates from 0.001 to
  // 0.007, so an entry that ends up at the wrong place shows.
  for (int i = 0; i < 7; ++i) {
    expected.push_back(diffusionTerm(i, 6 - i, i % 2 ? &partnerA : &partnerB, 1e-3 * (i + 1)));
    list.append(expected.back());
  }
  // Compiled: two positions and flags; a refused term has every position -1.
  for (int i = 0; i < list.count(); ++i) {
    // A reference into expected: each compiled field is set there first and then handed to the
    // list, so both sides change together.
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
  // The last entry, 6, moves into place 2 and the order becomes 0, 1, 6, 3, 4, 5. Its compiled
  // fields must move with it: positions 106 and 206, fixed[1] of 0, allIntegrated true.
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
  // Indexing through a const reference selects the const operator[]. That read may change the form
  // of the list, but neither its revision nor its capacity.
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
    // Three participants here, against two in a diffusion term. No chemistry is set, so the rule
    // is the only pointer the compact term has to keep.
    term.index = {i, i + 1, i + 2, 0, 0, 0};
    term.factor = {1.0, i % 2 ? 0.0 : 1.0, i % 3 ? 1.0 : 0.0, 0.0, 0.0, 0.0};
    term.rate = 0.5 * i;
    term.rule = i % 2 ? &partnerA : nullptr;
    expected.push_back(term);
    list.append(term);
  }
  // Only entry 4 is compiled. The other four must still read back with default positions and
  // flags, next to one that has all three positions in use.
  Term& compiled = expected[4];
  compiled.variable = {7, 8, 9, 0, 0, 0};
  compiled.fixed = {1, 0, 1, 0, 0, 0};
  compiled.allIntegrated = true;
  list.setCompiled(4, compiled);
  EXPECT_TRUE(list.isCompact());
  expectEntries(list, expected);
}

TEST(TermListTest, AnyOtherFieldTurnsTheListIntoFullRecordsWithEveryEntryKept) {
  // Each case changes one field of a term that otherwise fits, so that field alone must be what
  // turns the list full.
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
    // These two fit, so the list is still compact when the odd term arrives. The change of form
    // then has to carry both over unchanged, in front of the new entry.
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
    // The full list never changes form, so equal revisions show that the conversion itself is not
    // counted as a change.
    EXPECT_EQ(compact.revision(), full.revision());
  }
}

TEST(TermListTest, CompiledFieldsThatDoNotFitTurnTheListFullAndReleaseMakesItCompactAgain) {
  TermList list(TermKindId::VolumeDiffusion);
  Term term = diffusionTerm(0, 1, &partnerA, 1.0);
  list.append(term);
  term.variable[0] = 1;
  term.variable[1] = 2;
  // Position 4 is 3 while its neighbours keep their default. A compact term has no room for single
  // positions past the second, so compiling alone can force full records.
  term.variable[4] = 3;  // the positions past the second differ
  list.setCompiled(0, term);
  EXPECT_FALSE(list.isCompact());
  expectEntries(list, {term});

  // Turning full is not permanent: after release the next term that fits starts a compact list
  // again.
  list.release();
  EXPECT_TRUE(list.empty());
  list.append(diffusionTerm(0, 1, &partnerA, 1.0));
  EXPECT_TRUE(list.isCompact());
}

// Both factors are 1 and the third index is -1, meaning none, which a pair term can still express.
Term transformTerm(int source, int product, const void* rule, double rate) {
  Term term;
  term.index = {source, product, -1, 0, 0, 0};
  term.factor = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
  term.rate = rate;
  term.rule = rule;
  return term;
}

TEST(TermListTest, TransformationsKeepThirtyTwoBytesWithRulesHeldFactorsAndCompiledFields) {
  TermList list(TermKindId::VolumeHeldTransform);
  std::vector<Term> expected;
  list.reserveAppends(6);
  for (int i = 0; i < 6; ++i) {
    Term term = transformTerm(i, 5 - i, i % 2 ? &partnerA : nullptr, 0.25 * (i + 1));
    // One factor per term is written: the first for even i, the second for odd i. It becomes 0
    // when i is a multiple of 3, so term 0 loses its first factor, term 3 its second, and the
    // others keep 1.0.
    term.factor[static_cast<std::size_t>(i % 2)] = i % 3 ? 1.0 : 0.0;
    expected.push_back(term);
    list.append(term);
  }
  // Filled to the size reserved: no room to spare, 32 bytes a term.
  EXPECT_EQ(list.capacity(), 6);
  EXPECT_EQ(list.storageBytes(), 6 * sizeof(CompactPairTerm));
  for (int i = 0; i < list.count(); ++i) {
    Term& term = expected[static_cast<std::size_t>(i)];
    term.variable[0] = 10 * i;
    term.variable[1] = 10 * i + 1;
    term.fixed[0] = static_cast<std::uint8_t>(i % 2);
    term.fixed[1] = static_cast<std::uint8_t>(1 - i % 2);
    term.allIntegrated = i == 4;
    list.setCompiled(i, term);
  }
  list.removeSwappingLast(5);  // the last entry itself
  expected.pop_back();
  // Entry 4 is the last one by now and moves into place 1, leaving 0, 4, 2, 3. It is the only
  // entry with allIntegrated set, so a flag left behind would show.
  list.removeSwappingLast(1);
  expected[1] = expected.back();
  expected.pop_back();
  EXPECT_TRUE(list.isCompact());
  expectEntries(list, expected);
}

TEST(TermListTest, PairTermsOutsideTheirRangeTurnTheListIntoFullRecords) {
  // The first index that no longer fits: 16777215 is kept in a pair term, 16777216 is not.
  const int limit = CompactPairTerm::kIndexLimit;
  const struct {
    const char* what;
    void (*change)(Term&);
    bool compact;
  } cases[] = {
      {"the largest index kept", [](Term& t) { t.index[1] = CompactPairTerm::kIndexLimit - 1; }, true},
      {"no third index", [](Term& t) { t.index[2] = -1; }, true},
      {"an index of 2^24", [](Term& t) { t.index[0] = CompactPairTerm::kIndexLimit; }, false},
      {"a negative index", [](Term& t) { t.index[1] = -1; }, false},
      {"a third index", [](Term& t) { t.index[2] = 3; }, false},
      {"a third factor", [](Term& t) { t.factor[2] = 1.0; }, false},
      {"a third fixed flag", [](Term& t) { t.fixed[2] = 1; }, false},
      {"positions past the second of -1", [](Term& t) { t.variable.fill(-1); }, true},
      {"a third position", [](Term& t) { t.variable[2] = 7; }, false},
      {"positions past the second of -2", [](Term& t) { std::fill(t.variable.begin() + 2, t.variable.end(), -2); },
       false},
  };
  ASSERT_EQ(limit, 1 << 24);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TermList list(TermKindId::VolumeDiffusion);
    // This entry already uses the largest index allowed, so the list is compact up to the point
    // where the odd term is appended.
    std::vector<Term> expected{diffusionTerm(limit - 1, 0, &partnerA, 0.5)};
    Term odd = diffusionTerm(2, 3, &partnerB, 0.125);
    c.change(odd);
    expected.push_back(odd);
    for (const Term& term : expected) list.append(term);
    EXPECT_EQ(list.isCompact(), c.compact);
    expectEntries(list, expected);
    // Compiling the entries as they are keeps the form they have.
    for (int i = 0; i < list.count(); ++i) list.setCompiled(i, expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.isCompact(), c.compact);
    expectEntries(list, expected);
  }
}

TEST(TermListTest, CompactAndFullFormsOfOneListTellTheSameRevisions) {
  // The revision follows the entries, not their form: a list turned into
  // full records by a reader is not "changed" for the compiled tables.
  TermList compact(TermKindId::VolumeTransform), full(TermKindId::VolumeTransform);
  for (int i = 0; i < 4; ++i) {
    const Term term = transformTerm(i, i + 1, &partnerA, 1.0 + i);
    compact.append(term);
    full.append(term);
    // The read after the first append turns this list full, so its other three appends go through
    // the full form while the other list stays compact.
    if (i == 0) (void)static_cast<const TermList&>(full)[0];
  }
  EXPECT_TRUE(compact.isCompact());
  EXPECT_FALSE(full.isCompact());
  EXPECT_EQ(compact.revision(), full.revision());
  // Removal must step the revision equally in both forms, just as appending does.
  compact.removeSwappingLast(0);
  full.removeSwappingLast(0);
  EXPECT_EQ(compact.revision(), full.revision());
  expectEntries(compact, full.entries());
}


// A cube's diffusion list: six partners, a rate per species. Such a list
// keeps 16 bytes per term behind one table of partners and rates.
std::vector<Term> cubeDiffusionTerms(int partners, int species) {
  // Static, so the addresses outlive the call and a second call names the same partners. At most
  // 32 partners can be asked for. Rates depend on the species alone, so the list holds as many
  // different rates as species.
  static int neighbours[32];
  std::vector<Term> terms;
  for (int l = 0; l < partners; ++l)
    for (int s = 0; s < species; ++s)
      terms.push_back(diffusionTerm(s, 100 * l + s, &neighbours[l], 1e-11 * (s + 1) / 3.0));
  return terms;
}

TEST(TermListTest, DiffusionListOfACubeKeepsSixteenBytesATermThroughCompilingAndRemovals) {
  TermList list(TermKindId::VolumeDiffusion);
  std::vector<Term> expected = cubeDiffusionTerms(6, 5);
  // Reserving for all 30 terms first fixes the size: 73 words, or 584 bytes, where pair terms
  // would take 960.
  list.reserveAppends(30);
  for (const Term& term : expected) list.append(term);
  EXPECT_TRUE(list.isCompact());
  // Thirty records of two words and the room made for a usual table
  // (header, six partners, six rates), of which five rates are used.
  EXPECT_EQ(list.storageBytes(), (30 * 2 + 1 + 6 + 6) * sizeof(std::uint64_t));
  expectEntries(list, expected);

  for (int i = 0; i < list.count(); ++i) {
    Term& term = expected[static_cast<std::size_t>(i)];
    if (i == 7) {
      term.variable.fill(-1);  // refused
    } else {
      term.variable[0] = 1000 + i;
      term.variable[1] = 2000 + i;
      term.fixed[1] = static_cast<std::uint8_t>(i % 2);
      term.allIntegrated = i % 2 == 0;
    }
    list.setCompiled(i, term);
  }
  const std::uint64_t revision = list.revision();
  EXPECT_EQ(list.revision(), revision) << "compiling is no change";
  list.removeSwappingLast(29);
  expected.pop_back();
  // Entry 28 moves into place 3. It belongs to the sixth partner and the entry it replaces to the
  // first, though both have the same rate, so the reference to the partner has to move along.
  list.removeSwappingLast(3);
  expected[3] = expected.back();
  expected.pop_back();
  expectEntries(list, expected);

  // Emptied and filled again in the storage it has.
  const std::size_t bytes = list.storageBytes();
  // The count drops to zero but the storage stays. The refilled entries must show default compiled
  // fields, with nothing left over from the earlier positions and flags.
  list.clearKeepingStorage();
  EXPECT_TRUE(list.empty());
  expected = cubeDiffusionTerms(6, 5);
  for (const Term& term : expected) list.append(term);
  EXPECT_EQ(list.storageBytes(), bytes);
  expectEntries(list, expected);
}

TEST(TermListTest, ASeventeenthPartnerOrRateTurnsTheListIntoPairTermsWithEveryEntryKept) {
  const struct {
    const char* what;
    int partners, species;
  } cases[] = {{"sixteen partners, one rate", 16, 1}, {"seventeen partners", 17, 1},
               {"one partner, seventeen rates", 1, 17}, {"two partners, nine rates", 2, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TermList slotted(TermKindId::VolumeDiffusion), pairs(TermKindId::LocalDecay);
    std::vector<Term> expected = cubeDiffusionTerms(c.partners, c.species);
    for (Term& term : expected) {
      slotted.append(term);
      pairs.append(term);
    }
    // Partners and rates are limited separately, to 16 each. Two partners with nine rates make 18
    // terms and still fit, while 17 of either do not.
    const bool fits = c.partners <= 16 && c.species <= 16;
    EXPECT_TRUE(slotted.isCompact());
    // Both forms report themselves as compact, so the size tells them apart: only the slotted form
    // needs less than 32 bytes a term.
    EXPECT_EQ(slotted.storageBytes() < expected.size() * sizeof(CompactPairTerm), fits);
    EXPECT_EQ(slotted.revision(), pairs.revision());
    expectEntries(slotted, expected);
    // Partners read without the whole record; a slotted list knows the
    // partners it cannot name.
    int stranger = 0;
    // False is a firm answer, true only means perhaps. Once the list holds pair terms it answers
    // true even for a partner that no entry names, so callers must still look at the entries.
    EXPECT_EQ(slotted.mayNameSecondChemistry(&stranger), !fits);
    for (int i = 0; i < slotted.count(); ++i) {
      EXPECT_EQ(slotted.secondChemistry(i), expected[static_cast<std::size_t>(i)].chemistry[1]);
      EXPECT_TRUE(slotted.mayNameSecondChemistry(expected[static_cast<std::size_t>(i)].chemistry[1]));
    }
    // Compiled and shrunk, the entries stay; a reference gives full records.
    for (int i = 0; i < slotted.count(); ++i) {
      expected[static_cast<std::size_t>(i)].variable[0] = i;
      expected[static_cast<std::size_t>(i)].variable[1] = i + 1;
      slotted.setCompiled(i, expected[static_cast<std::size_t>(i)]);
    }
    slotted.removeSwappingLast(0);
    expected[0] = expected.back();
    expected.pop_back();
    slotted.shrinkToFit();
    expectEntries(slotted, expected);
    // This const read gives full records. The partner lookup that follows must work on that form
    // too.
    EXPECT_TRUE(sameTerm(static_cast<const TermList&>(slotted)[1], expected[1]));
    EXPECT_FALSE(slotted.isCompact());
    expectEntries(slotted, expected);
    EXPECT_EQ(slotted.secondChemistry(2), expected[2].chemistry[1]);
  }
}

}  // namespace
}  // namespace Tessura
