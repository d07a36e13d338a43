// The SBML writer: the document's elements for hand-worked networks, the
// documents re-read and checked by libSBML at every level the export offers,
// and the rate laws evaluated against the generator's own ODE text.

#include "modeler/export/tes_sbml.h"

#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/network/combinatorial_model.h"
#include "modeldb/tests/network/network_models.h"
#include "modeldb/tests/network/signalling_model.h"

#include <sbml/SBMLTypes.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// libSBML can be built with its C++ classes inside a namespace. This macro opens that namespace
// when there is one and expands to nothing otherwise, so plain names such as Model and Species
// compile against either build.
LIBSBML_CPP_NAMESPACE_USE
using namespace tes::test;

// An SBML level and version, in the order getSbmlText takes them: {2, 4} is level 2 version 4.
struct Level {
  unsigned int level;
  unsigned int version;
};
// The loops over levels and the SbmlLevels suite all draw on this table, so a row added here is
// tested by each of them.
const Level kLevels[] = {{3, 1}, {2, 4}, {2, 1}};

// The caller owns the returned document, and the document owns its model. Keep the pointer alive
// for as long as anything taken from getModel() is used. Text that cannot be read shows up as
// errors in the document's log, not as an exception.
std::unique_ptr<SBMLDocument> reread(const QString& text) {
  return std::unique_ptr<SBMLDocument>(readSBMLFromString(text.toStdString().c_str()));
}

// Counts what the document's log holds at the time of the call, from reading and from any check
// run since. Warnings are left out on purpose: getNumErrors() without a severity would count them
// too.
unsigned int errorCount(SBMLDocument* document) {
  return document->getNumErrors(LIBSBML_SEV_ERROR) + document->getNumErrors(LIBSBML_SEV_FATAL);
}

// The rate law as read back; libSBML writes a product of products as one
// product of all operands, in the order of the tree.
std::string treeText(const ASTNode* node) {
  // The C function hands over a malloc'ed string, so it is copied before being freed. A null
  // result becomes "", which fails a comparison with a law instead of crashing.
  char* text = SBML_formulaToString(node);
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

// One entry for each reference, in document order, with the stoichiometry left out. A species
// referenced twice is therefore listed twice, which is how the homodimer test sees A react with
// itself.
std::vector<std::string> references(const ListOfSpeciesReferences* list) {
  std::vector<std::string> ids;
  for (unsigned int i = 0; i < list->size(); ++i) ids.push_back(list->get(i)->getSpecies());
  return ids;
}

// Reactions the network implies, counted from its records: every
// transformation and decay, and each association once, though both partners
// hold a record of it (a self-association is one record, its own sister).
int expectedReactionCount(const ReactionNetwork& network) {
  // Associations are added up in halves so that both kinds come out whole. Two partners add 1 + 1
  // and a self-association adds 2 at once, and each gives one reaction after the division. The
  // homodimer's network has one self-association and one decay: 1 + 2 / 2 = 2.
  int unimolecular = 0;
  int associationHalves = 0;
  for (const MoleculeComplex* complex : network.pool->allSpecies) {
    unimolecular += static_cast<int>(complex->transformations.size() + complex->decays.size());
    for (const auto& binding : complex->bindings) associationHalves += binding->sister == binding.get() ? 2 : 1;
  }
  return unimolecular + associationHalves / 2;
}

// With no rules the seeds are the whole network, so what remains is what the writer puts into a
// document regardless of reactions: both unit definitions are there although no parameter refers
// to them.
TEST(SbmlWriter, ModelWithoutRulesGivesUnitsCompartmentSpeciesAndNoReactions) {
  TesModel model;
  ModelBuilder b(model);
  b.molecule("mol-01", "A", 1.0, 0, ModelCode::FreelyDiffusing);
  b.molecule("mol-02", "B", 1.0, 0, ModelCode::FreelyDiffusing);
  b.component("mol-01", "mcp-01", "a", ModelCode::LocationNotStated);
  b.component("mol-02", "mcp-02", "b", ModelCode::LocationNotStated);
  b.complex("cpx-01", "A", {"mol-01"});
  b.complex("cpx-02", "B", {"mol-02"});
  b.alias("cpa-01", "A", "cpx-01");
  b.alias("cpa-02", "B", "cpx-02");
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);

  TesSBML writer(network.get(), "Cell");
  // The text is asked for first, because isValid() and validationReport() are then read for the
  // document this call produced.
  const auto document = reread(writer.getSbmlText(3, 1));
  EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
  const Model* m = document->getModel();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getId(), "");
  ASSERT_EQ(m->getNumUnitDefinitions(), 2u);
  const UnitDefinition* perSecond = m->getUnitDefinition("per_second");
  ASSERT_NE(perSecond, nullptr);
  ASSERT_EQ(perSecond->getNumUnits(), 1u);
  EXPECT_EQ(perSecond->getUnit(0)->getKind(), UNIT_KIND_SECOND);
  EXPECT_EQ(perSecond->getUnit(0)->getExponent(), -1);
  const UnitDefinition* association = m->getUnitDefinition("litre_per_mole_second");
  ASSERT_NE(association, nullptr);
  ASSERT_EQ(association->getNumUnits(), 3u);
  const UnitKind_t kinds[] = {UNIT_KIND_LITRE, UNIT_KIND_MOLE, UNIT_KIND_SECOND};
  const int exponents[] = {1, -1, -1};
  // Scale 0 and multiplier 1 leave each unit unscaled, so the product is litre per mole and
  // second. With it the law compartment * k * a * b comes to l * l/(mol s) * (mol/l)^2 = mol/s,
  // the amount per time that an SBML rate law states.
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(association->getUnit(i)->getKind(), kinds[i]);
    EXPECT_EQ(association->getUnit(i)->getExponent(), exponents[i]);
    EXPECT_EQ(association->getUnit(i)->getScale(), 0);
    EXPECT_EQ(association->getUnit(i)->getMultiplier(), 1.0);
  }
  ASSERT_EQ(m->getNumCompartments(), 1u);
  EXPECT_EQ(m->getCompartment(0)->getId(), "Cell");
  EXPECT_EQ(m->getCompartment(0)->getSize(), 1.0);
  EXPECT_EQ(m->getCompartment(0)->getUnits(), "litre");
  EXPECT_FALSE(m->getCompartment(0)->getConstant());
  ASSERT_EQ(m->getNumSpecies(), 2u);
  // Ids count from 1 while pool positions count from 0: the species at position 0 is cpx_1. The
  // position in the document equals the position in the pool, which other tests rely on when they
  // look up a species by poolIndex. The notation is kept as the name.
  EXPECT_EQ(m->getSpecies(0)->getId(), "cpx_1");
  EXPECT_EQ(m->getSpecies(1)->getId(), "cpx_2");
  EXPECT_EQ(m->getSpecies(0)->getName(), network->pool->allSpecies[0]->notation);
  EXPECT_EQ(m->getNumReactions(), 0u);
  EXPECT_EQ(m->getNumParameters(), 0u);
}

// The smallest network in which a species is its own partner. The writer has to produce one
// association from the single record that stands for both sides.
TEST(SbmlWriter, HomodimerIsOneAssociationOfTheSpeciesWithItself) {
  TesModel model;
  buildHomodimerModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A"});
  ASSERT_TRUE(network);
  TesSBML writer(network.get(), "Cell");
  const auto document = reread(writer.getSbmlText(3, 1));
  const Model* m = document->getModel();
  ASSERT_EQ(m->getNumReactions(), 2u);
  const Reaction* association = m->getReaction("association_1");
  ASSERT_NE(association, nullptr);
  // A is referenced twice, and with each reference counting once it is used up at twice the rate
  // of the law. At k1 = 0.001 and cpx_1 = 2 the rate per volume is 0.001 * 2 * 2 = 0.004, and A
  // falls by 0.008. The law itself carries no factor of two or one half.
  EXPECT_EQ(references(association->getListOfReactants()), (std::vector<std::string>{"cpx_1", "cpx_1"}));
  EXPECT_EQ(references(association->getListOfProducts()), (std::vector<std::string>{"cpx_2"}));
  EXPECT_EQ(treeText(association->getKineticLaw()->getMath()), "Cell * k1 * cpx_1 * cpx_1");
  EXPECT_FALSE(association->getReversible());
  const Reaction* dissociation = m->getReaction("dissociation_1");
  ASSERT_NE(dissociation, nullptr);
  EXPECT_EQ(references(dissociation->getListOfReactants()), (std::vector<std::string>{"cpx_2"}));
  EXPECT_EQ(references(dissociation->getListOfProducts()), (std::vector<std::string>{"cpx_1", "cpx_1"}));
  // Reactions are numbered by kind but parameters by one common counter, so dissociation_1 goes
  // with k2 here.
  EXPECT_EQ(treeText(dissociation->getKineticLaw()->getMath()), "Cell * k2 * cpx_2");
  ASSERT_EQ(m->getNumParameters(), 2u);
  EXPECT_DOUBLE_EQ(m->getParameter("k1")->getValue(), 0.001);
  EXPECT_EQ(m->getParameter("k1")->getUnits(), "litre_per_mole_second");
  EXPECT_DOUBLE_EQ(m->getParameter("k2")->getValue(), 0.1);
  EXPECT_EQ(m->getParameter("k2")->getUnits(), "per_second");
}

// A and B each hold a record of the same association. Writing both would double the rate of
// binding, so the test asks for the one seen from cpx_1 and for no association_2.
TEST(SbmlWriter, AssociationOfTwoComplexesIsWrittenOnceFromTheFirstSpecies) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  TesSBML writer(network.get(), "Cyto");
  const auto document = reread(writer.getSbmlText(3, 1));
  const Model* m = document->getModel();
  ASSERT_EQ(m->getNumReactions(), 2u);
  // The association takes only one place in the list, which puts the dissociation at index 1. Its
  // number starts at 1 again because each kind has its own counter.
  EXPECT_EQ(m->getReaction(1)->getId(), "dissociation_1");
  const Reaction* association = m->getReaction("association_1");
  ASSERT_NE(association, nullptr);
  EXPECT_EQ(references(association->getListOfReactants()), (std::vector<std::string>{"cpx_1", "cpx_2"}));
  EXPECT_EQ(treeText(association->getKineticLaw()->getMath()), "Cyto * k1 * cpx_1 * cpx_2");
  EXPECT_EQ(m->getReaction("association_2"), nullptr);
}

// The size limit of 1 leaves room for no bound complex, so the chain is made of transformations
// only. Reaction and parameter numbers run in step here because no other kind uses up a parameter
// in between.
TEST(SbmlWriter, TransformationsAreNumberedWithTheirOwnCounterAndShareTheParameterCounter) {
  TesModel model;
  buildTransformationChainModel(model);
  auto network = ReactionNetwork::create(&model, 1, {"A0"});
  ASSERT_TRUE(network);
  TesSBML writer(network.get(), "Cell");
  const auto document = reread(writer.getSbmlText(2, 4));
  const Model* m = document->getModel();
  ASSERT_EQ(m->getNumReactions(), 2u);
  EXPECT_EQ(m->getReaction(0)->getId(), "transformation_1");
  EXPECT_EQ(m->getReaction(1)->getId(), "transformation_2");
  EXPECT_EQ(treeText(m->getReaction(1)->getKineticLaw()->getMath()), "Cell * k2 * cpx_2");
  // The value ties k2 to the second step of the chain: an id alone would not show that two
  // constants had been swapped.
  EXPECT_DOUBLE_EQ(m->getParameter("k2")->getValue(), 2.0);
}

TEST(SbmlWriter, TwoDimensionalAssociationHasAValidMassActionLawWithoutUnit) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  // The records carry the rule's type; mark this association as one on a membrane.
  for (const MoleculeComplex* complex : network->pool->allSpecies)
    for (const auto& binding : complex->bindings) binding->twoDimensional = 1;
  // The marks set above are in the network's records, which every writer in this loop shares, so
  // they hold for all three levels. Both partners' records are marked, so it does not matter from
  // which one the association is written.
  for (const Level& level : kLevels) {
    TesSBML writer(network.get(), "Cell");
    const auto document = reread(writer.getSbmlText(level.level, level.version));
    EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
    const Model* m = document->getModel();
    const Reaction* association = m->getReaction("association_1");
    ASSERT_NE(association, nullptr);
    EXPECT_EQ(treeText(association->getKineticLaw()->getMath()), "Cell * k1 * cpx_1 * cpx_2");
    // litre_per_mole_second belongs to an association in a volume, so k1 is left without a unit
    // here, and the document must still pass as valid. The dissociation is first order and keeps
    // per_second.
    EXPECT_FALSE(m->getParameter("k1")->isSetUnits());
    EXPECT_EQ(m->getParameter("k2")->getUnits(), "per_second");
  }
}

TEST(SbmlWriter, MembraneComplexesHaveNoSubstanceUnits) {
  TesModel model;
  buildMembraneModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"T", "Y"});
  ASSERT_TRUE(network);
  TesSBML writer(network.get(), "Cell");
  const auto document = reread(writer.getSbmlText(3, 1));
  EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
  const Model* m = document->getModel();
  // Both kinds are counted so that the checks at the end can show that each branch ran. Without
  // them the test would also pass on a network with no membrane complex at all.
  int membrane = 0;
  int free = 0;
  for (const MoleculeComplex* complex : network->pool->allSpecies) {
    // This lookup relies on the species standing in pool order. The name is asserted next, so that
    // a change of order stops the test here instead of comparing the wrong pair.
    const Species* species = m->getSpecies(static_cast<unsigned int>(complex->poolIndex));
    ASSERT_EQ(species->getName(), complex->notation);
    const bool onMembrane = complex->outerMembrane || complex->innerMembrane || complex->transMembrane;
    if (onMembrane) {
      ++membrane;
      EXPECT_FALSE(species->isSetSubstanceUnits()) << complex->notation;
    } else {
      ++free;
      EXPECT_EQ(species->getSubstanceUnits(), "mole") << complex->notation;
    }
  }
  EXPECT_GT(membrane, 0);
  EXPECT_GT(free, 0);
}

// Chosen complexes start from their concentration, every other species from
// zero: level 3 has no default, so a species without one would be undefined.
TEST(SbmlWriter, ChosenComplexesStartFromTheirConcentrationTheOthersFromZero) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  TesSBML writer(network.get(), "Cell");
  // Covers three entries at once: blanks around a number are accepted, an alias the network does
  // not know is passed over, and a typed "0" is written like any other value. The entries are
  // keyed by alias, not by species id.
  writer.setInitialConcentrations({{"B", " 2.5e-6 "}, {"NoSuchAlias", "1"}, {"A", "0"}});
  const auto document = reread(writer.getSbmlText(3, 1));
  const Model* m = document->getModel();
  const Species* a = m->getSpecies(static_cast<unsigned int>(network->getComplex("A")->poolIndex));
  const Species* b = m->getSpecies(static_cast<unsigned int>(network->getComplex("B")->poolIndex));
  EXPECT_DOUBLE_EQ(b->getInitialConcentration(), 2.5e-6);
  EXPECT_TRUE(a->isSetInitialConcentration());
  EXPECT_EQ(a->getInitialConcentration(), 0.0);
  const Species* product = m->getSpecies("cpx_3");
  ASSERT_NE(product, nullptr);
  // Whether the value is set is asked separately from what it is, so that a zero really written is
  // told apart from a value the getter supplies by default.
  EXPECT_TRUE(product->isSetInitialConcentration());
  EXPECT_EQ(product->getInitialConcentration(), 0.0);
  // A, B and their product: the unknown alias has added no species.
  EXPECT_EQ(m->getNumSpecies(), 3u);
}

// A concentration is a typed number in the C form, finite and zero or
// more. Any other text refuses the whole document, named in the report,
// instead of being written as NaN, INF, a negative amount or 0.
TEST(SbmlWriter, AConcentrationThatGivesNoInitialValueRefusesTheDocument) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  // NaN serves as the mark for a refused text because no accepted concentration can be NaN. It is
  // equal to nothing, itself included, so the loop has to test for it with std::isnan.
  struct Case {
    const char* text;
    double written;  // NaN: refused
  };
  const double refused = std::numeric_limits<double>::quiet_NaN();
  // "1e999" is well formed but too large for a double, so it is refused just as "inf" is. "1,5"
  // must not be cut short to 1, and an empty text must not count as 0.
  const Case cases[] = {{"-1", refused},  {"nan", refused}, {"inf", refused}, {"-inf", refused},
                        {"1,5", refused}, {"abc", refused}, {"", refused},    {"1e999", refused},
                        {"-0.5", refused}, {"1.5", 1.5},    {"0", 0.0},       {"2e-3", 2e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const Level& level : kLevels) {
      TesSBML writer(network.get(), "Cell");
      // B has a valid value in each case, which shows that a single bad entry is enough to
      // withhold the whole document.
      writer.setInitialConcentrations({{"B", "1"}, {"A", QString::fromLatin1(c.text)}});
      const QString text = writer.getSbmlText(level.level, level.version);
      if (std::isnan(c.written)) {
        // Qt compares a null and an empty QString as equal, so this accepts either.
        EXPECT_EQ(text, QString());
        EXPECT_FALSE(writer.isValid());
        EXPECT_EQ(writer.checkReport().errors, 1u);
        // The whole report is compared, not just a part of it: the refusal is its only content,
        // and it quotes the text as typed along with the alias.
        EXPECT_EQ(writer.validationReport(), QStringLiteral("The initial concentration \"%1\" of \"A\" is not a "
                                                            "finite number of zero or more.")
                                                 .arg(QString::fromLatin1(c.text)));
        continue;
      }
      EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
      const auto document = reread(text);
      ASSERT_EQ(errorCount(document.get()), 0u);
      const Species* a =
          document->getModel()->getSpecies(static_cast<unsigned int>(network->getComplex("A")->poolIndex));
      // Compared exactly, because a value such as 2e-3 must come through being written and read
      // back without losing a digit.
      EXPECT_EQ(a->getInitialConcentration(), c.written);
    }
  }
}

// libSBML's own checks take any number as a species' initial value; the
// writer's check counts one that is not finite or below zero as an error,
// also in a document read from a text that holds it.
TEST(SbmlWriter, TheCheckCountsAnInitialValueThatIsNoFiniteNumberOfZeroOrMore) {
  // Each row sets a concentration or an amount, never both, and NaN marks the one left out.
  // Amounts are included because a species may start from either.
  struct Case {
    double concentration;
    double amount;  // NaN: not set
    unsigned int errors;
  };
  const double unset = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {{1.5, unset, 0},      {0.0, unset, 0},      {-1.0, unset, 1}, {unset, -2.0, 1},
                        {-infinity, unset, 1}, {infinity, unset, 1}, {unset, 3.0, 0}};
  // Builds a document whose only possible error is the initial value. Level 3 has no defaults for
  // the compartment's constant or for the species' three flags, so leaving one out would add
  // errors of its own and spoil the expected count. The separate flag is needed because a NaN
  // concentration already means "not set".
  const auto documentWith = [](double concentration, double amount, bool nanConcentration) {
    auto document = std::make_unique<SBMLDocument>(3, 1);
    Model* model = document->createModel();
    Compartment* compartment = model->createCompartment();
    compartment->setId("Cell");
    compartment->setConstant(true);
    compartment->setSize(1.0);
    Species* species = model->createSpecies();
    species->setId("cpx_1");
    species->setCompartment("Cell");
    species->setHasOnlySubstanceUnits(false);
    species->setBoundaryCondition(false);
    species->setConstant(false);
    if (nanConcentration) {
      species->setInitialConcentration(std::numeric_limits<double>::quiet_NaN());
    } else if (!std::isnan(concentration)) {
      species->setInitialConcentration(concentration);
    } else if (!std::isnan(amount)) {
      species->setInitialAmount(amount);
    }
    return document;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.concentration) + " " + std::to_string(c.amount));
    const auto document = documentWith(c.concentration, c.amount, false);
    // validateExampleSBML checks the document it is given, so the writer needs no network here.
    TesSBML writer(nullptr, "Cell");
    EXPECT_EQ(writer.validateExampleSBML(document.get()), c.errors == 0) << writer.validationReport().toStdString();
    EXPECT_EQ(writer.checkReport().errors, c.errors);
    // The quotes are empty because the model built above has no id. The line must appear only when
    // an error is expected, and contains() is compared with that condition to check both
    // directions.
    EXPECT_EQ(writer.validationReport().contains("ERROR: encountered 1 initial value error in model ''.\n"),
              c.errors == 1);
  }
  // Written as libSBML writes a NaN, then read back.
  const auto written = documentWith(unset, unset, true);
  SBMLWriter sbmlWriter;
  // The caller owns this string as well, so it is copied and freed before the assertions that
  // follow can leave the test.
  char* text = sbmlWriter.writeToString(written.get());
  ASSERT_NE(text, nullptr);
  const std::string xml = text;
  std::free(text);
  // Makes sure the text really holds a NaN. If the attribute were dropped on writing, the document
  // read back would have nothing wrong with it and the check below would be testing another case.
  ASSERT_NE(xml.find("initialConcentration=\"NaN\""), std::string::npos) << xml;
  const std::unique_ptr<SBMLDocument> reread(readSBMLFromString(xml.c_str()));
  TesSBML writer(nullptr, "Cell");
  EXPECT_FALSE(writer.validateExampleSBML(reread.get()));
  EXPECT_EQ(writer.checkReport().errors, 1u);
  EXPECT_TRUE(writer.validationReport().contains(
      "Species 'cpx_1' starts from the initial concentration nan, which is not a finite number of zero or more."))
      << writer.validationReport().toStdString();
}

TEST(SbmlWriter, CompartmentNameThatIsNoIdentifierGivesNoDocument) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  // An SBML identifier starts with an ASCII letter or an underscore and goes on with letters,
  // digits and underscores. The names break this in turn by being empty, starting with a digit,
  // and holding a blank, a hyphen and a letter outside ASCII, which is why they are converted from
  // UTF-8.
  for (const char* name : {"", "2Cell", "my cell", "Cell-1", "Zelle\xc3\xa4"}) {
    TesSBML writer(network.get(), QString::fromUtf8(name));
    EXPECT_TRUE(writer.getSbmlText(3, 1).isEmpty()) << name;
    EXPECT_FALSE(writer.isValid());
    EXPECT_TRUE(writer.validationReport().contains("is not a valid SBML identifier")) << name;
  }
  // The counterpart: an underscore is allowed in front as well as inside, so the check must not
  // turn down more than the rule does.
  for (const char* name : {"Cell", "_c2", "my_cell"}) {
    TesSBML writer(network.get(), name);
    EXPECT_FALSE(writer.getSbmlText(3, 1).isEmpty()) << name;
    EXPECT_TRUE(writer.isValid()) << name;
  }
}

// A missing network is answered with an empty text and an invalid state, so a caller can find out
// without an exception.
TEST(SbmlWriter, WithoutNetworkTheTextIsEmpty) {
  TesSBML writer(nullptr, "Cell");
  EXPECT_TRUE(writer.getSbmlText(3, 1).isEmpty());
  EXPECT_FALSE(writer.isValid());
}

TEST(SbmlWriter, ValidationReportsErrorsAndFailsWithoutADocument) {
  TesSBML writer(nullptr, "Cell");
  // A null document counts as failed. The same writer is then used again below, so this first call
  // must leave it able to check a real document.
  EXPECT_FALSE(writer.validateExampleSBML(nullptr));

  // A reaction whose reactant names no species.
  SBMLDocument document(3, 1);
  // The document owns everything the create calls return, so none of these pointers is deleted.
  Model* model = document.createModel();
  Compartment* compartment = model->createCompartment();
  compartment->setId("Cell");
  compartment->setConstant(true);
  Reaction* reaction = model->createReaction();
  reaction->setId("r");
  // Level 3 version 1 requires reversible and fast on a reaction and constant on a reference. They
  // are set so that the unknown species stays the only error: the report is expected to count
  // exactly 1.
  reaction->setReversible(false);
  reaction->setFast(false);
  SpeciesReference* reactant = reaction->createReactant();
  reactant->setSpecies("missing");
  reactant->setConstant(true);
  EXPECT_FALSE(writer.validateExampleSBML(&document));
  EXPECT_TRUE(writer.validationReport().contains("\nERROR: encountered 1 validation error in model ''.\n"))
      << writer.validationReport().toStdString();
}

// --- every level, re-read by libSBML ---

struct NetworkCase {
  // One network to export: how its model is built, the largest complex allowed and the aliases it
  // grows from.
  const char* name;
  // A function pointer carries no default arguments, so the second argument, which other tests
  // leave out when they call these builders, has to be passed explicitly through it.
  void (*build)(TesModel&, bool);
  int maxSize;
  QStringList seeds;
};

// Each instance runs the test body for one level, read with GetParam(), so a failure names the
// level it belongs to.
class SbmlLevels : public ::testing::TestWithParam<Level> {};

TEST_P(SbmlLevels, EveryModelIsReadBackWithoutErrorsAndMatchesTheNetwork) {
  const Level level = GetParam();
  const NetworkCase cases[] = {
      {"binding", buildBindingModel, 2, {"A", "B"}},
      {"homodimer", buildHomodimerModel, 2, {"A"}},
      {"chain", buildTransformationChainModel, 1, {"A0"}},
      {"ring", buildRingModel, 3, {"A", "B", "C"}},
      {"membrane", buildMembraneModel, 2, {"T", "Y"}},
  };
  for (const NetworkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TesModel model;
    c.build(model, false);
    auto network = ReactionNetwork::create(&model, c.maxSize, c.seeds);
    ASSERT_TRUE(network);
    TesSBML writer(network.get(), "Cell");
    // Only the first seed is given a concentration, so each document holds chosen and unchosen
    // species side by side.
    writer.setInitialConcentrations({{c.seeds[0], "1e-6"}});
    const QString text = writer.getSbmlText(level.level, level.version);
    EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
    // An XML declaration is only allowed at the very start of a document; even a blank line before
    // it would make the text malformed.
    EXPECT_TRUE(text.startsWith("<?xml")) << "nothing may stand before the document";

    const auto document = reread(text);
    EXPECT_EQ(errorCount(document.get()), 0u);
    EXPECT_EQ(document->getLevel(), level.level);
    EXPECT_EQ(document->getVersion(), level.version);
    // Reading, internal consistency and full consistency are three separate checks. The log is
    // cleared before the last one, so that the final count covers only what checkConsistency()
    // finds.
    EXPECT_EQ(document->checkInternalConsistency(), 0u);
    document->getErrorLog()->clearLog();
    document->checkConsistency();
    EXPECT_EQ(errorCount(document.get()), 0u);

    const Model* m = document->getModel();
    // top() gives the number of species in the pool, so every complex is written, including any
    // that takes part in no reaction.
    ASSERT_EQ(m->getNumSpecies(), static_cast<unsigned int>(network->pool->allSpecies.top()));
    EXPECT_EQ(m->getNumReactions(), static_cast<unsigned int>(expectedReactionCount(*network)));
    // Each reaction has a rate constant of its own; equal values are not merged into one
    // parameter.
    EXPECT_EQ(m->getNumParameters(), m->getNumReactions());
    // Reactant and product counts per kind: one or two reactants, one or two products.
    for (unsigned int r = 0; r < m->getNumReactions(); ++r) {
      const Reaction* reaction = m->getReaction(r);
      const std::string id = reaction->getId();
      const unsigned int reactants = reaction->getNumReactants();
      const unsigned int products = reaction->getNumProducts();
      // rfind with position 0 can match only at the start, which makes it a test for a prefix.
      if (id.rfind("association_", 0) == 0) {
        EXPECT_EQ(reactants, 2u);
        EXPECT_EQ(products, 1u);
      } else if (id.rfind("transformation_", 0) == 0) {
        EXPECT_EQ(reactants, 1u);
        EXPECT_EQ(products, 1u);
      } else {
        // The last branch also catches ids of any unknown kind, and the check on the prefix makes
        // those fail. A dissociation may have a single product: breaking one bond of a ring leaves
        // the molecules joined.
        EXPECT_EQ(id.rfind("dissociation_", 0), 0u) << id;
        EXPECT_EQ(reactants, 1u);
        EXPECT_GE(products, 1u);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllOffered, SbmlLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them to be unique, hence forms like L3V1 and L2V4.
                           return "L" + std::to_string(info.param.level) + "V" + std::to_string(info.param.version);
                         });

// --- the rate laws against the ODE text ---

// dy/dt by species notation, from the generator's ODE text: the numbered
// notation list, then "ydot(n) = " lines of signed products of numbers and y(k).
std::map<std::string, double> odeRightHandSide(const QString& odeText, const std::map<std::string, double>& state) {
  // Filled while the text is read from top to bottom. The numbered list has to come before the
  // equations, since at() throws for a number not yet listed.
  std::map<int, std::string> notationOf;
  std::map<std::string, double> derivative;
  static const QRegularExpression listLine(QStringLiteral("^(\\d+): (.*)$"));
  static const QRegularExpression yFactor(QStringLiteral("^y\\((\\d+)\\)$"));
  for (const QString& line : odeText.split('\n')) {
    const QRegularExpressionMatch listed = listLine.match(line);
    if (listed.hasMatch()) {
      notationOf[listed.captured(1).toInt()] = listed.captured(2).toStdString();
      continue;
    }
    if (!line.startsWith("ydot(")) continue;
    // "ydot(" is five characters long, so for "ydot(12)" the bracket closes at 7 and mid(5, 2)
    // gives "12".
    const int close = line.indexOf(')');
    const std::string species = notationOf.at(line.mid(5, close - 5).toInt());
    double sum = 0.0;
    double sign = 1.0;
    // Splits at blanks into signs and products. For "ydot(2) = 0.5*y(1) - 2*y(2)" with y(1) = 4
    // and y(2) = 1 the products are 2 and 2, the second is taken with a minus, and the sum is 0.
    for (const QString& token : line.mid(line.indexOf('=') + 1).split(' ', Qt::SkipEmptyParts)) {
      if (token == "+" || token == "-") {
        sign = token == "-" ? -1.0 : 1.0;
        continue;
      }
      double term = sign;
      for (const QString& factor : token.split('*')) {
        const QRegularExpressionMatch y = yFactor.match(factor);
        if (y.hasMatch()) {
          term *= state.at(notationOf.at(y.captured(1).toInt()));
        } else {
          bool ok = false;
          term *= factor.toDouble(&ok);
          // A factor that is neither y(k) nor a number fails the test, so a change in the text's
          // format cannot pass unnoticed as a wrong sum.
          EXPECT_TRUE(ok) << factor.toStdString();
        }
      }
      sum += term;
    }
    // Stored under the notation, since the numbers in the ODE text and the ids in the SBML are two
    // separate numberings. The notation is what both sides share.
    derivative[species] = sum;
  }
  return derivative;
}

// Evaluates a rate law's tree over the document's values.
double evaluate(const ASTNode* node, const std::map<std::string, double>& values) {
  // Knows only names, numbers and products, which is all that a mass-action law needs. A sum, a
  // quotient or a function in a law is reported as a failure, not evaluated.
  switch (node->getType()) {
    case AST_NAME:
      return values.at(node->getName());
    case AST_REAL:
    case AST_REAL_E:
    case AST_INTEGER:
      return node->getValue();
    case AST_TIMES: {
      double result = 1.0;
      // Runs over all children because libSBML may read a chain of products as a single node with
      // several operands.
      for (unsigned int i = 0; i < node->getNumChildren(); ++i) result *= evaluate(node->getChild(i), values);
      return result;
    }
    default:
      ADD_FAILURE() << "unexpected node in a rate law";
      return 0.0;
  }
}

// dy/dt by species name (the notation) from the document: each reaction's
// law times the stoichiometry of its references, over the compartment's size.
std::map<std::string, double> sbmlRightHandSide(const Model& m, const std::map<std::string, double>& state) {
  // Compartments, parameters and species can share one map because their ids share one namespace
  // within an SBML model.
  std::map<std::string, double> values;
  std::map<std::string, std::string> notationOfId;
  for (unsigned int i = 0; i < m.getNumCompartments(); ++i)
    values[m.getCompartment(i)->getId()] = m.getCompartment(i)->getSize();
  for (unsigned int i = 0; i < m.getNumParameters(); ++i)
    values[m.getParameter(i)->getId()] = m.getParameter(i)->getValue();
  std::map<std::string, double> derivative;
  for (unsigned int i = 0; i < m.getNumSpecies(); ++i) {
    const Species* species = m.getSpecies(i);
    notationOfId[species->getId()] = species->getName();
    values[species->getId()] = state.at(species->getName());
    // Each species starts at zero, so one that no reaction touches still has an entry and the
    // sizes of the two results can be compared.
    derivative[species->getName()] = 0.0;
  }
  const double size = m.getCompartment(0)->getSize();
  for (unsigned int r = 0; r < m.getNumReactions(); ++r) {
    const Reaction* reaction = m.getReaction(r);
    // The law gives an amount per time for the whole compartment. Dividing by the size below turns
    // it into the change of concentration that the ODE text states.
    const double rate = evaluate(reaction->getKineticLaw()->getMath(), values);
    // At level 3 a reference without a stoichiometry counts as 0. The species then does not change
    // and the comparison with the ODE text fails, so a missing attribute is noticed.
    const auto stoichiometry = [&](const SpeciesReference* reference) {
      // Level 2 leaves the default of 1 unwritten.
      return reference->isSetStoichiometry() || m.getLevel() < 3 ? reference->getStoichiometry() : 0.0;
    };
    for (unsigned int i = 0; i < reaction->getNumReactants(); ++i) {
      const SpeciesReference* reference = reaction->getReactant(i);
      // Subtracted once per reference, so a species listed twice, as in a self-association, loses
      // twice the rate.
      derivative[notationOfId.at(reference->getSpecies())] -= stoichiometry(reference) * rate / size;
    }
    for (unsigned int i = 0; i < reaction->getNumProducts(); ++i) {
      const SpeciesReference* reference = reaction->getProduct(i);
      derivative[notationOfId.at(reference->getSpecies())] += stoichiometry(reference) * rate / size;
    }
  }
  return derivative;
}

// Compares two independent descriptions of the same network at one random state. The assertions in
// here only leave this helper, so callers make it their last step.
void expectLawsMatchOdeText(ReactionNetwork& network, std::size_t minimumSpecies) {
  // A floor on the size, so that a network which failed to grow cannot pass with next to nothing
  // to compare.
  ASSERT_GE(static_cast<std::size_t>(network.pool->allSpecies.top()), minimumSpecies);
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced. The
  // values differ from one another and stay clear of zero, so a swapped species or a lost term
  // changes the result.
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> concentration(0.1, 10.0);
  std::map<std::string, double> state;
  for (const MoleculeComplex* complex : network.pool->allSpecies) state[complex->notation] = concentration(random);
  const std::map<std::string, double> expected = odeRightHandSide(network.getOdeText(), state);
  // Fails when a species has no equation, and also when two complexes share a notation, as they
  // would then fall together in the state while the text still lists both under one name.
  ASSERT_EQ(expected.size(), state.size());
  for (const Level& level : kLevels) {
    SCOPED_TRACE("level " + std::to_string(level.level) + " version " + std::to_string(level.version));
    TesSBML writer(&network, "Cell");
    const auto document = reread(writer.getSbmlText(level.level, level.version));
    ASSERT_EQ(errorCount(document.get()), 0u);
    const std::map<std::string, double> actual = sbmlRightHandSide(*document->getModel(), state);
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [notation, value] : expected) {
      // The tolerance grows with the value but never falls below 1e-12: for a derivative of 999 it
      // is 1e-9, and for one that cancels to zero it is 1e-12.
      EXPECT_NEAR(actual.at(notation), value, 1e-12 * (1.0 + std::abs(value))) << notation;
    }
  }
}

// The homodimer again, this time by numbers: a wrong factor of two in the self-association or its
// dissociation would show up here.
TEST(SbmlRateLaws, TinyModelAgreesWithTheOdeText) {
  TesModel model;
  buildHomodimerModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A"});
  ASSERT_TRUE(network);
  expectLawsMatchOdeText(*network, 2);
}

TEST(SbmlRateLaws, TwentySpeciesModelAgreesWithTheOdeText) {
  TesModel model;
  buildCombinatorialModel(model, 2);
  auto network = ReactionNetwork::create(&model, 3, combinatorialSeeds(2));
  ASSERT_TRUE(network);
  // The exact size is checked here against the model's own count; the 18 passed on below is only
  // the helper's lower bound.
  EXPECT_EQ(network->pool->allSpecies.top(), combinatorialSpeciesCount(2));
  expectLawsMatchOdeText(*network, 18);
}

TEST(SbmlRateLaws, SignallingModelWithRingsAndStatesAgreesWithTheOdeText) {
  TesModel model;
  buildSignallingModel(model);
  auto network = ReactionNetwork::create(&model, 3, signallingSeeds());
  ASSERT_TRUE(network);
  expectLawsMatchOdeText(*network, 20);
}

// Besides the ring test at each level, which counts reactions and their references, this one
// checks that the rates of the same model are right.
TEST(SbmlRateLaws, RingModelWithClosuresAndOpeningsAgreesWithTheOdeText) {
  TesModel model;
  buildRingModel(model);
  auto network = ReactionNetwork::create(&model, 3, {"A", "B", "C"});
  ASSERT_TRUE(network);
  expectLawsMatchOdeText(*network, 6);
}

}  // namespace
