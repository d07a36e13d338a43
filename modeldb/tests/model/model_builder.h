#pragma once
// Assembles in-memory models in code for tests: records are created, linked
// and put into the model's tables the way a loaded model has them.

#include "modeldb/model/tes_model.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tes::test {

// Site ends of a bond or rule: positions of molecule, component and site.
struct SitePosition {
  int mol = 0;
  int mcp = 0;
  int bst = 0;
};

class ModelBuilder {
 public:
  explicit ModelBuilder(TesModel& model) : model_(model) {}

  // Molecules first, then their components, then the components' sites:
  // complexes and aliases take their shape from them.
  ModelMol* molecule(const QString& id, const QString& name, double diffCoeff, int category, int memAssocStatus);
  ModelMcp* component(const QString& molId, const QString& id, const QString& name, int location,
                      const QStringList& states = {});
  ModelBst* site(const QString& mcpId, const QString& id, const QString& name);
  // One binding possibility on each site (one only for a self-binding site).
  void interaction(const QString& bstId1, const QString& bstId2, double assocRate, double dissocRate,
                   int orientation);

  ModelCpx* complex(const QString& id, const QString& name, const QStringList& molIds,
                    const QStringList& states = {});
  // A bond listed from both sides, as a loaded complex has it.
  void bond(const QString& cpxId, SitePosition first, SitePosition second);

  // An empty name gives an alias without a name; every state starts "don't care".
  ModelCpa* alias(const QString& id, const QString& name, const QString& cpxId, int cpxState = -1);
  void aliasStates(const QString& cpaId, int molPos, int mcpPos, const QVector<int>& values);

  ModelCai* association(const QString& id, const QString& cpa1, const QString& cpa2, const QString& result,
                        double rate, int type, int orientation);
  ModelCad* dissociation(const QString& id, const QString& source, const QString& cpa1, const QString& cpa2,
                         double rate, int type, int orientation);
  ModelTrn* transformation(const QString& id, const QString& from, const QString& to, double rate,
                           const QVector<int>& molMap, bool sameSpecies, int orientation);

 private:
  TesModel& model_;
};

// A receptor-ligand model: EGFR (membrane, components "ext" with sites "L"
// and "D", "kin" with states unphos/phos and no site), EGF (one component
// "rb" with site "R"); complexes EGFR, EGF, EGF:EGFR and a trans dimer;
// six aliases (one without a name, one all "don't care"), two associations,
// two dissociations and two transformations. The values are listed in the
// test that checks its self-report.
void buildReceptorModel(TesModel& model);

}  // namespace tes::test
