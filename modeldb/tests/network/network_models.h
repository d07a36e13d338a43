#pragma once
// Small models for the tests of the network generator, built in code. Every
// builder can number its records in reverse, so that the model's own order
// of aliases and rules (by id) comes out reversed.

#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <QString>
#include <QVector>

namespace tes::test {

// Record ids "<kind>-<nn>", counted up or (reversed) down.
class IdScheme {
 public:
  explicit IdScheme(bool reversed) : reversed_(reversed) {}
  QString operator()(const QString& kind, int n) const {
    return QStringLiteral("%1-%2").arg(kind).arg(reversed_ ? 99 - n : n, 2, 10, QLatin1Char('0'));
  }

 private:
  bool reversed_;
};

// An association rule with its new bond (end 1 in reactant alias 1, end 2 in
// reactant alias 2) and molecule maps (reactant-alias molecule -> result molecule).
ModelCai* addAssociation(ModelBuilder& b, const QString& id, const QString& cpa1, const QString& cpa2,
                         const QString& result, double rate, int type, int orientation, SitePosition end1,
                         SitePosition end2, const QVector<int>& map1, const QVector<int>& map2);
// A dissociation rule with the bond in source-alias numbering and molecule
// maps (product-alias molecule -> source molecule).
ModelCad* addDissociation(ModelBuilder& b, const QString& id, const QString& source, const QString& cpa1,
                          const QString& cpa2, double rate, int type, int orientation, SitePosition end1,
                          SitePosition end2, const QVector<int>& map1, const QVector<int>& map2);

// A (component "a" with state "s", site "b") + B (component "b", site "a")
// <-> AB; aliases "A" (s on), "B", "AB"; association 0.001, dissociation 0.1.
void buildBindingModel(TesModel& model, bool reversed = false);
// The same model under other names: the molecules, their complexes and
// aliases `a` and `b`, the state `state`, the dimer's complex and alias `dimer`.
struct BindingNames {
  QString a;
  QString b;
  QString state;
  QString dimer;
};
void buildNamedBindingModel(TesModel& model, const BindingNames& names);

// A (component "d", self-binding site "d") + A <-> AA; aliases "A", "AA";
// association 0.001, dissociation 0.1.
void buildHomodimerModel(TesModel& model, bool reversed = false);

// A with states "s1" and "s2" on component "p": A0 (off, off) -> A1 (on, off)
// -> A2 (on, on), rates 1 and 2; aliases "A0", "A1", "A2".
void buildTransformationChainModel(TesModel& model, bool reversed = false);

// A, B and C, each with two sites, binding A-B, B-C and C-A; association and
// dissociation rules between complexes and inside one complex (ring closure
// and opening), all of orientation "none"; aliases "A", "B", "C", "AB",
// "BC", "CA".
void buildRingModel(TesModel& model, bool reversed = false);

// T spans the membrane (component "ext" Outside-membrane with site "x",
// component "cyt" Inside-membrane with site "y"); Y is soluble (site "r").
// Rules: T.x + T.x -> "TT", T.x + T.y -> "TxyT" (refused by the membrane),
// T.y + Y.r -> "TY", and the three dissociations; aliases "T", "Y", "TT",
// "TxyT", "TY".
void buildMembraneModel(TesModel& model, bool reversed = false);

// P with a head site "h" and a tail site "t": the tail of one binds the head
// of another, so chains grow without end; aliases "P" and "PP".
void buildPolymerModel(TesModel& model, bool reversed = false);

}  // namespace tes::test
