#pragma once
// Writes a generated reaction network as an SBML document: one compartment
// of fixed size, one species per complex (its finger print as name) and one
// irreversible mass-action reaction per transformation, association and
// dissociation, each with its own global rate parameter. The document is
// built, written and validated with libSBML.

#include <QList>
#include <QString>
#include <QStringList>

class ReactionNetwork;

#include <sbml/common/libsbml-namespace.h>

LIBSBML_CPP_NAMESPACE_BEGIN
class SBMLDocument;
LIBSBML_CPP_NAMESPACE_END

// What libSBML's checks found in one document: errors (fatal ones
// included) and warnings of both checks, and the library's own listing of
// every finding.
struct SbmlCheckReport {
  unsigned int errors = 0;
  unsigned int warnings = 0;
  QString details;
};

class TesSBML {
 public:
  // The network is read, never owned; it must outlive the writer.
  TesSBML(ReactionNetwork* network, const QString& compartmentName);
  virtual ~TesSBML() = default;
  TesSBML(const TesSBML&) = delete;
  TesSBML& operator=(const TesSBML&) = delete;

  // Pairs of complex-alias name and concentration text (mol/l), a typed
  // number in the C form.
  void setInitialConcentrations(const QList<QStringList>& concentrations);

  // The document's XML text in the given SBML level and version; empty
  // without a network, when the compartment name is no SBML identifier or
  // when a concentration text is no finite number of zero or more (each
  // such text is an error of checkReport()).
  // The text is the document alone: whether it passed libSBML's checks, and
  // the checks' report, are asked with isValid() and validationReport().
  QString getSbmlText(unsigned int level, unsigned int version);

  // Runs libSBML's internal-consistency check and, when that finds no
  // error, its full consistency check, and counts as an error each species'
  // initial value that is not a finite number of zero or more (libSBML
  // takes any); keeps the findings (checkReport()) and answers whether no
  // errors (warnings aside) were found. Nothing is printed: the export
  // dialog shows the findings.
  bool validateExampleSBML(LIBSBML_CPP_NAMESPACE_QUALIFIER SBMLDocument* document);

  bool isValid() const { return valid_; }
  const SbmlCheckReport& checkReport() const { return report_; }
  QString validationReport() const { return report_.details; }

  static bool isValidCompartmentId(const QString& id);

  const QString transformationPrefix;
  const QString dissociationPrefix;
  const QString associationPrefix;

 private:
  ReactionNetwork* network_;
  QString compartmentName_;
  QList<QStringList> initialConcentrations_;
  bool valid_ = false;
  SbmlCheckReport report_;
};
