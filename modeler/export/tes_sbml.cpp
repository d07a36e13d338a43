/*
 * Turns a generated reaction network into SBML text and checks the result with libSBML.
 * getSbmlText first refuses an unusable compartment name or concentration, so a refused request
 * builds no document. ModelWriter then fills the libSBML model in a fixed order: writing the
 * species fills the map from complex to id that the concentrations and reactions look up, and
 * writing the reactions collects the rate parameters that are written last. The document is turned
 * into text before it is validated, and the findings stay in the TesSBML object until its next
 * run.
 */
#include "modeler/export/tes_sbml.h"

#include "common/c_numbers.h"
#include "common/diagnostics.h"
#include "common/widgets/typed_numbers.h"
#include "modeldb/network/reaction_network.h"

#include <sbml/SBMLTypes.h>
#include <sbml/SyntaxChecker.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

LIBSBML_CPP_NAMESPACE_USE

namespace {

// These ids tie writeUnits to the rate parameters: a parameter names its unit by one of them, so a
// definition under another id would leave that reference dangling.
const char* const kPerSecond = "per_second";
const char* const kLitrePerMoleSecond = "litre_per_mole_second";

std::unique_ptr<ASTNode> nameNode(const std::string& name) {
  auto node = std::make_unique<ASTNode>(AST_NAME);
  node->setName(name.c_str());
  return node;
}

// addChild takes ownership of the node it is given, hence the release() calls: the parent frees
// both factors.
std::unique_ptr<ASTNode> product(std::unique_ptr<ASTNode> left, std::unique_ptr<ASTNode> right) {
  auto node = std::make_unique<ASTNode>(AST_TIMES);
  node->addChild(left.release());
  node->addChild(right.release());
  return node;
}

struct RateParameter {
  std::string id;
  double value;
  const char* units;  // null: the rate has no unit the document can state
};

// Builds the model of one document; lives for one getSbmlText call.
class ModelWriter {
 public:
  // The model stays owned by its document, and the names are held by reference, so both must
  // outlive the writer.
  ModelWriter(Model* model, unsigned int level, const std::string& compartment, const TesSBML& names)
      : model_(model), level_(level), compartment_(compartment), names_(names) {}

  void writeUnits() {
    UnitDefinition* perSecond = model_->createUnitDefinition();
    perSecond->setId(kPerSecond);
    addUnit(perSecond, UNIT_KIND_SECOND, -1);
    UnitDefinition* association = model_->createUnitDefinition();
    association->setId(kLitrePerMoleSecond);
    addUnit(association, UNIT_KIND_LITRE, 1);
    addUnit(association, UNIT_KIND_MOLE, -1);
    addUnit(association, UNIT_KIND_SECOND, -1);
  }

  void writeCompartment() {
    Compartment* compartment = model_->createCompartment();
    compartment->setId(compartment_);
    compartment->setConstant(false);
    compartment->setUnits("litre");
    // At a size of 1 litre the compartment factor in each rate law leaves the number unchanged,
    // and an amount in mole equals the concentration in mol/l.
    compartment->setSize(1.0);
  }

  // Ids follow the position in the list, so the first complex becomes cpx_1. This must run before
  // setInitialConcentration and writeReactions, which find species only through the map filled
  // here.
  void writeSpecies(const ComplexList& species) {
    int number = 1;
    for (const MoleculeComplex* complex : species) {
      const std::string id = "cpx_" + std::to_string(number++);
      speciesIds_[complex] = id;
      Species* s = model_->createSpecies();
      s->setId(id);
      s->setCompartment(compartment_);
      // With this false, a species' name in a formula stands for its concentration, which is what
      // the mass-action laws need.
      s->setHasOnlySubstanceUnits(false);
      s->setBoundaryCondition(false);
      s->setConstant(false);
      // Every species starts from a stated amount: one that was not chosen
      // starts from none (level 3 has no default initial value).
      s->setInitialConcentration(0.0);
      // The id is an identifier; the name carries the notation's text whole.
      s->setName(complex->notation);
      // A membrane complex is counted per area, which the volume compartment
      // cannot state, so its substance unit is left open.
      if (!complex->outerMembrane && !complex->transMembrane && !complex->innerMembrane) {
        s->setSubstanceUnits("mole");
      }
    }
  }

  // Replaces the zero writeSpecies stored. An alias the network does not resolve, or whose complex
  // has no species, is only logged: the document is still written without that concentration. If
  // an alias comes twice, the later value stays.
  void setInitialConcentration(const ReactionNetwork& network, const QString& alias, double concentration) {
    const MoleculeComplex* complex = network.getComplex(alias);
    const auto found = complex ? speciesIds_.find(complex) : speciesIds_.end();
    if (found == speciesIds_.end()) {
      tes::diag::line(
          "Error found at initialassignemt of QString TesSBML::getSbmlText(unsigned int level, unsigned int version)");
      return;
    }
    model_->getSpecies(found->second)->setInitialConcentration(concentration);
  }

  // Writes each reaction record once, however often it is reached. A record is marked before it is
  // written, so one that writeReaction drops is not tried again.
  void writeReactions(const ComplexList& species) {
    for (const MoleculeComplex* complex : species) {
      const std::string own = idOf(complex);
      if (own.empty()) {
        tes::diag::line("Error, empty species ID found in retrieving from hash");
        continue;
      }
      for (const auto& transformation : complex->transformations) {
        if (!written_.insert(transformation.get()).second) continue;
        // The counter advances in the call itself, so a dropped reaction leaves a gap: if number 2
        // is dropped, transformation_1 is followed by transformation_3.
        writeReaction(names_.transformationPrefix, ++transformations_, {own}, {idOf(transformation->product)},
                      transformation->rate, kPerSecond);
      }
      for (const auto& binding : complex->bindings) {
        // An association can have two records linked through sister. If b1 was written first, b2
        // is skipped because its sister b1 is in the set; without that test the reaction would
        // appear twice and run at double speed.
        if (written_.count(binding.get()) || written_.count(binding->sister)) continue;
        written_.insert(binding.get());
        // A "2D" association has its rate per membrane area, which the
        // volume compartment cannot state: the parameter stays without unit,
        // the law is the same mass action the ODE text writes.
        writeReaction(names_.associationPrefix, ++associations_, {own, idOf(binding->partner)},
                      {idOf(binding->product)}, binding->rate,
                      binding->twoDimensional ? nullptr : kLitrePerMoleSecond);
      }
      for (const auto& decay : complex->decays) {
        if (!written_.insert(decay.get()).second) continue;
        std::vector<std::string> products{idOf(decay->product1)};
        // A decay may have a single product. Passing a null second one on would give an empty id,
        // and writeReaction would drop the whole reaction.
        if (decay->product2) products.push_back(idOf(decay->product2));
        writeReaction(names_.dissociationPrefix, ++dissociations_, {own}, products, decay->rate, kPerSecond);
      }
    }
  }

  // Must follow writeReactions, which fills the list. Level 3 demands the constant attribute on a
  // parameter, while in level 2 it is true by default.
  void writeParameters() {
    for (const RateParameter& rate : parameters_) {
      Parameter* parameter = model_->createParameter();
      parameter->setId(rate.id);
      parameter->setValue(rate.value);
      if (rate.units) parameter->setUnits(rate.units);
      if (level_ >= 3) parameter->setConstant(true);
    }
  }

 private:
  // Level 3 has no defaults for scale, multiplier and exponent, so all of them are stated even
  // where they are neutral.
  static void addUnit(UnitDefinition* definition, UnitKind_t kind, int exponent) {
    Unit* unit = definition->createUnit();
    unit->setKind(kind);
    unit->setScale(0);
    unit->setMultiplier(1.0);
    unit->setExponent(exponent);
  }

  // The empty string means "no species": it is the answer for null and for a complex outside the
  // written list, and callers test for it.
  std::string idOf(const MoleculeComplex* complex) const {
    const auto found = speciesIds_.find(complex);
    return found == speciesIds_.end() ? std::string() : found->second;
  }

  void addReference(SpeciesReference* reference, const std::string& species) {
    reference->setSpecies(species);
    // Level 3 requires these; without a stoichiometry the amount a reaction
    // moves would be undefined.
    if (level_ >= 3) {
      reference->setConstant(true);
      reference->setStoichiometry(1.0);
    }
  }

  // All ids are checked before the reaction is created, so a refusal leaves no half-built reaction
  // in the model. A complex that binds itself is listed as two reactants, and its concentration
  // enters the law twice.
  void writeReaction(const QString& prefix, int number, const std::vector<std::string>& reactants,
                     const std::vector<std::string>& products, double rate, const char* units) {
    for (const auto& ids : {reactants, products}) {
      for (const std::string& id : ids) {
        if (id.empty()) {
          // A product outside the species list cannot be referenced.
          tes::diag::line("Error, empty species ID found in retrieving from hash");
          return;
        }
      }
    }
    Reaction* reaction = model_->createReaction();
    reaction->setId(prefix.toStdString() + std::to_string(number));
    reaction->setReversible(false);
    reaction->setFast(false);
    for (const std::string& id : reactants) addReference(reaction->createReactant(), id);
    for (const std::string& id : products) addReference(reaction->createProduct(), id);

    // Parameters are numbered across all three reaction kinds, unlike the reaction ids. The number
    // is taken before the push, so the first is k1.
    const std::string parameter = "k" + std::to_string(parameters_.size() + 1);
    parameters_.push_back({parameter, rate, units});
    std::unique_ptr<ASTNode> species = nameNode(reactants[0]);
    if (reactants.size() > 1) species = product(std::move(species), nameNode(reactants[1]));
    // For reactants cpx_1 and cpx_2 and parameter k3 in compartment Cell this is Cell * (k3 *
    // (cpx_1 * cpx_2)). The compartment factor turns a change of concentration into the amount per
    // time that SBML expects of a kinetic law.
    const std::unique_ptr<ASTNode> formula =
        product(nameNode(compartment_), product(nameNode(parameter), std::move(species)));
    // setMath copies the tree, so the formula remains owned here and is freed on return.
    reaction->createKineticLaw()->setMath(formula.get());
  }

  Model* model_;
  unsigned int level_;
  std::string compartment_;
  const TesSBML& names_;
  std::unordered_map<const MoleculeComplex*, std::string> speciesIds_;
  // Addresses of records of all three kinds share this set, hence the untyped pointer.
  std::unordered_set<const void*> written_;
  std::vector<RateParameter> parameters_;
  int transformations_ = 0;
  int associations_ = 0;
  int dissociations_ = 0;
};

struct CheckCount {
  unsigned int errors = 0;
  unsigned int warnings = 0;
  std::string messages;
};

// NaN and both infinities fail the finite test; zero itself is allowed.
bool isInitialValue(double value) { return std::isfinite(value) && value >= 0; }

// The concentration a text gives, read as a typed number; none where it
// gives no initial value.
std::optional<double> initialConcentrationOf(const QString& text) {
  const std::optional<double> value = tes::typedNumber(text.trimmed());
  if (!value || !isInitialValue(*value)) return std::nullopt;
  return value;
}

// libSBML's checks take any number as a species' initial value; a model
// starts from amounts that are finite and zero or more.
CheckCount countInitialValueFailures(const Model* model) {
  CheckCount count;
  if (!model) return count;
  for (unsigned int i = 0; i < model->getNumSpecies(); ++i) {
    const Species* species = model->getSpecies(i);
    const auto check = [&](bool set, double value, const char* what) {
      // An unset value is no finding, as what its getter returns then means nothing.
      if (!set || isInitialValue(value)) return;
      ++count.errors;
      count.messages += "Species '" + species->getId() + "' starts from the initial " + what + " " +
                        tes::cFormat("%g", value) + ", which is not a finite number of zero or more.\n";
    };
    check(species->isSetInitialConcentration(), species->getInitialConcentration(), "concentration");
    check(species->isSetInitialAmount(), species->getInitialAmount(), "amount");
  }
  return count;
}

// Reads the first entries of the document's error log, so the log must hold only the findings of
// the check that returned this number. Whatever is neither fatal nor an error counts as a warning.
CheckCount countFailures(SBMLDocument* document, unsigned int failures) {
  CheckCount count;
  for (unsigned int i = 0; i < failures; ++i) {
    const SBMLError* error = document->getError(i);
    if (error->isFatal() || error->isError()) {
      ++count.errors;
    } else {
      ++count.warnings;
    }
  }
  std::ostringstream messages;
  document->printErrors(messages);
  count.messages = messages.str();
  return count;
}

// The noun is passed in the singular with its leading space: 2 and " validation error" give "2
// validation errors", 1 gives "1 validation error".
std::string countLine(const char* prefix, unsigned int count, const char* what, const std::string& modelId) {
  return std::string(prefix) + std::to_string(count) + what + (count == 1 ? "" : "s") + " in model '" + modelId +
         "'.\n";
}

}  // namespace

TesSBML::TesSBML(ReactionNetwork* network, const QString& compartmentName)
    : transformationPrefix(QStringLiteral("transformation_")),
      dissociationPrefix(QStringLiteral("dissociation_")),
      associationPrefix(QStringLiteral("association_")),
      network_(network),
      compartmentName_(compartmentName) {}

// Replaces any earlier list. The texts are not read until getSbmlText, which reports the unusable
// ones.
void TesSBML::setInitialConcentrations(const QList<QStringList>& concentrations) {
  initialConcentrations_ = concentrations;
}

bool TesSBML::isValidCompartmentId(const QString& id) {
  return SyntaxChecker::isValidSBMLSId(id.toStdString());
}

// Earlier results are cleared first, so no early return can leave them standing. Without a network
// the report has no errors, yet isValid() is false. A text that fails validation is still
// returned, so callers must ask isValid() as well.
QString TesSBML::getSbmlText(unsigned int level, unsigned int version) {
  valid_ = false;
  report_ = SbmlCheckReport();
  if (!network_) return QString();
  // The name becomes the compartment's id and a name in every formula; a
  // text that is no identifier would give a document libSBML cannot read.
  if (!isValidCompartmentId(compartmentName_)) {
    report_.errors = 1;
    report_.details =
        QStringLiteral("The compartment name \"%1\" is not a valid SBML identifier.").arg(compartmentName_);
    return QString();
  }
  // Every concentration is read before anything is written: one that gives
  // no initial value refuses the whole document.
  std::vector<std::pair<QString, double>> concentrations;
  // All unusable texts are gathered, so the report names each of them and not just the first.
  QStringList refused;
  for (const QStringList& pair : initialConcentrations_) {
    if (const std::optional<double> value = initialConcentrationOf(pair.value(1))) {
      concentrations.emplace_back(pair.value(0), *value);
    } else {
      refused << QStringLiteral("The initial concentration \"%1\" of \"%2\" is not a finite number of zero or more.")
                     .arg(pair.value(1), pair.value(0));
    }
  }
  if (!refused.isEmpty()) {
    report_.errors = static_cast<unsigned int>(refused.size());
    report_.details = refused.join(QLatin1Char('\n'));
    return QString();
  }
  SBMLDocument document(level, version);
  Model* model = document.createModel();
  ModelWriter writer(model, level, compartmentName_.toStdString(), *this);
  writer.writeUnits();
  writer.writeCompartment();
  const ComplexList& species = network_->pool->allSpecies;
  writer.writeSpecies(species);
  for (const auto& [alias, concentration] : concentrations)
    writer.setInitialConcentration(*network_, alias, concentration);
  writer.writeReactions(species);
  writer.writeParameters();

  SBMLWriter sbmlWriter;
  char* written = sbmlWriter.writeToString(&document);
  const QString text = written ? QString::fromUtf8(written) : QString();
  // writeToString hands over a C string the caller must free. The text was copied into the QString
  // before, and freeing null does nothing.
  std::free(written);
  valid_ = validateExampleSBML(&document);
  return text;
}

// Replaces the report but leaves valid_ alone; getSbmlText stores the answer there.
bool TesSBML::validateExampleSBML(SBMLDocument* document) {
  if (!document) {
    tes::diag::line(QStringLiteral("validateExampleSBML: given a null SBML Document"));
    report_ = SbmlCheckReport();
    report_.errors = 1;
    report_.details = QStringLiteral("validateExampleSBML: given a null SBML Document");
    return false;
  }
  document->getErrorLog()->clearLog();
  CheckCount consistency = countFailures(document, document->checkInternalConsistency());
  CheckCount validation;
  if (consistency.errors > 0) {
    consistency.messages += "Further validation aborted.";
  } else {
    // Without this second clearing, countFailures would read old entries: after 2 consistency
    // warnings and 3 validation findings, its indexes 0 to 2 would cover both old warnings and
    // just one new finding.
    document->getErrorLog()->clearLog();
    validation = countFailures(document, document->checkConsistency());
  }
  // Runs even when the full check was skipped, so bad initial values are reported beside
  // consistency errors.
  const CheckCount initialValues = countInitialValueFailures(document->getModel());
  const std::string modelId = document->getModel() ? document->getModel()->getId() : std::string();
  std::string report;
  if (consistency.errors + consistency.warnings + validation.errors + validation.warnings > 0) {
    if (consistency.errors > 0) report += countLine("ERROR: encountered ", consistency.errors, " consistency error", modelId);
    if (consistency.warnings > 0) {
      report += countLine("Notice: encountered ", consistency.warnings, " consistency warning", modelId);
    }
    report += "\n" + consistency.messages + "\n";
    if (validation.errors > 0) report += countLine("ERROR: encountered ", validation.errors, " validation error", modelId);
    if (validation.warnings > 0) {
      report += countLine("Notice: encountered ", validation.warnings, " validation warning", modelId);
    }
    report += "\n" + validation.messages + "\n";
  }
  if (initialValues.errors > 0) {
    report += countLine("ERROR: encountered ", initialValues.errors, " initial value error", modelId);
    report += "\n" + initialValues.messages;
  }
  // A skipped validation adds zeros here, and initial values yield errors only, so they have no
  // part in the warnings.
  report_.errors = consistency.errors + validation.errors + initialValues.errors;
  report_.warnings = consistency.warnings + validation.warnings;
  report_.details = QString::fromStdString(report);
  return report_.errors == 0;
}
