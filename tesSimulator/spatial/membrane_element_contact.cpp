// Concentration queries of a membrane element over a contact pair.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <functional>

namespace Tessura {

namespace {
using Plain = std::function<double(const MembraneChemistry&)>;
using Split = std::function<void(const MembraneChemistry&, const MembraneElement*, double*, double*, double*)>;
using Combined = std::function<double(const MembraneChemistry&, const MembraneElement*)>;
}  // namespace

// Reads chemistry_ directly instead of through chemistry(), so asking about a bond on an element
// that has no chemistry yet answers 0 and does not make one. The contact queries below go through
// chemistry(), which makes a missing one.
double MembraneElement::getBondConc(const char* type1, const char* type2, int component1, int component2,
                                    int site1, int site2) const {
  return chemistry_ ? chemistry_->getBondConc(type1, type2, component1, component2, site1, site2) : 0.0;
}

double MembraneElement::getBoundSiteConc(const char* typeName, int component, int site) const {
  return chemistry_ ? chemistry_->getBoundSiteConc(typeName, component, site) : 0.0;
}

namespace {
// Common frame of the ...AtContact queries: it decides which chemistry answers, while the caller
// supplies the question as two callables. With both sides present, split fills all three outputs;
// with one side only, plain fills that side's output and the others keep the 0 set here.
void atContact(const MembraneElement& self, MembraneElement* partner, const Plain& plain, const Split& split,
               double* own, double* partnerValue, double* shared) {
  *own = *partnerValue = *shared = 0.0;
  // The link is looked up on self alone, so a partner that lists this element without being listed
  // here does not count. An unlinked partner is treated like null: own gets self's whole value and
  // partnerValue stays 0.
  const bool isContact = partner != nullptr && self.hasContactPartner(partner);
  const MembraneChemistry* theirs = isContact ? partner->chemistry() : nullptr;
  if (self.chemistry() != nullptr) {
    if (theirs != nullptr)
      split(*self.chemistry(), partner, own, partnerValue, shared);
    else
      *own = plain(*self.chemistry());
  } else if (theirs != nullptr) {
    *partnerValue = plain(*theirs);
  }
}

// Single-value counterpart of atContact, with a different rule for partners. A null partner means
// the element alone and gives its plain value, but a partner that is passed and not linked gives
// 0, so that 0 does not tell the caller that this element is empty.
double withContact(const MembraneElement& self, MembraneElement* partner, const Plain& plain,
                   const Combined& combined) {
  const bool isContact = partner != nullptr && self.hasContactPartner(partner);
  const MembraneChemistry* theirs = isContact ? partner->chemistry() : nullptr;
  if (self.chemistry() == nullptr) return theirs != nullptr ? plain(*theirs) : 0.0;
  if (partner == nullptr) return plain(*self.chemistry());
  if (!isContact) return 0.0;
  // The pair is asked for in one call on self's chemistry, because adding two plain values would
  // count complexes that span the contact twice.
  return theirs != nullptr ? combined(*self.chemistry(), partner) : plain(*self.chemistry());
}
}  // namespace

void MembraneElement::getMoleculeConcAtContact(const char* typeName, MembraneElement* partner, double* own,
                                               double* partnerValue, double* shared) const {
  // Both lambdas have to ask for the same quantity, since the contact link alone decides which of
  // them runs. They hold the bare typeName pointer, which is enough because atContact calls them
  // before it returns.
  atContact(
      *this, partner, [typeName](const MembraneChemistry& c) { return c.getMoleculeConc(typeName); },
      [typeName](const MembraneChemistry& c, const MembraneElement* p, double* o, double* v, double* s) {
        c.getMoleculeConcAtContact(typeName, p, o, v, s);
      },
      own, partnerValue, shared);
}

void MembraneElement::getComplexesWithMoleculeConcAtContact(const char* typeName, MembraneElement* partner,
                                                            double* own, double* partnerValue, double* shared) const {
  atContact(
      *this, partner, [typeName](const MembraneChemistry& c) { return c.getComplexesWithMoleculeConc(typeName); },
      [typeName](const MembraneChemistry& c, const MembraneElement* p, double* o, double* v, double* s) {
        c.getComplexesWithMoleculeConcAtContact(typeName, p, o, v, s);
      },
      own, partnerValue, shared);
}

void MembraneElement::getPatternConcAtContact(const char* patternName, MembraneElement* partner, double* own,
                                              double* partnerValue, double* shared) const {
  atContact(
      *this, partner, [patternName](const MembraneChemistry& c) { return c.getPatternConc(patternName); },
      [patternName](const MembraneChemistry& c, const MembraneElement* p, double* o, double* v, double* s) {
        c.getPatternConcAtContact(patternName, p, o, v, s);
      },
      own, partnerValue, shared);
}

void MembraneElement::getMoleculeComplexConcAtContact(MoleculeComplex* complex, MembraneElement* partner,
                                                      double* own, double* partnerValue, double* shared) const {
  *own = *partnerValue = *shared = 0.0;
  // The outputs are zeroed before this test because the return skips atContact, which does the
  // zeroing for the other queries.
  if (complex == nullptr) return;
  atContact(
      *this, partner, [complex](const MembraneChemistry& c) { return c.getMoleculeComplexConc(complex); },
      [complex](const MembraneChemistry& c, const MembraneElement* p, double* o, double* v, double* s) {
        c.getMoleculeComplexConcAtContact(complex, p, o, v, s);
      },
      own, partnerValue, shared);
}

double MembraneElement::getComplexesWithMoleculeConcWithContact(const char* typeName, MembraneElement* partner) const {
  return withContact(
      *this, partner, [typeName](const MembraneChemistry& c) { return c.getComplexesWithMoleculeConc(typeName); },
      [typeName](const MembraneChemistry& c, const MembraneElement* p) {
        return c.getComplexesWithMoleculeConcWithContact(typeName, p);
      });
}

double MembraneElement::getMoleculeComplexConcWithContact(MoleculeComplex* complex, MembraneElement* partner) const {
  // A null complex gives 0 before the link is looked up, so no chemistry is made for it on either
  // side.
  if (complex == nullptr) return 0.0;
  return withContact(
      *this, partner, [complex](const MembraneChemistry& c) { return c.getMoleculeComplexConc(complex); },
      [complex](const MembraneChemistry& c, const MembraneElement* p) {
        return c.getMoleculeComplexConcWithContact(complex, p);
      });
}

}  // namespace Tessura
