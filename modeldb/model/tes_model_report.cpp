// The self-report: the loaded model written out as text, record by record,
// for checking what the loader made of a model database.
#include "modeldb/model/tes_model.h"

namespace {

QString text(const char* recordText) { return modelText(recordText); }
QString num(int value) { return QString::number(value); }
// Six significant digits: 1234567.0 prints as "1.23457e+06" and 0.00001 as "1e-05", so two rates
// that differ only beyond the sixth digit look the same in the report.
QString rate(double value) { return QString::number(value, 'g', 6); }

QString orientationWord(int code) {
  switch (code) {
    case ModelCode::OrientationNone: return "no";
    case ModelCode::OrientationCis: return "cis";
    case ModelCode::OrientationTrans: return "trans";
    // An unset or unknown orientation gives an empty text, so the report line keeps its label with
    // nothing after it.
    default: return QString();
  }
}

QString stateWord(int value) {
  if (value == ModelCode::StateOff) return "Inactive";
  if (value == ModelCode::StateDontCare) return "Don't Care";
  // Every other value reads as "Active", an unexpected one too; aliasBlock prints the number
  // beside the word so that the two cases can be told apart.
  return "Active";
}

// Zero for a missing alias or one without a complex, which makes molMapping write no items for it.
int moleculeCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : 0; }

// "[<from>(i)-<to>(map[i])]" for every molecule position, joined by two spaces.
QString molMapping(const QString& from, const QString& to, const int* map, int count) {
  // The map carries no length of its own, so count must be the molecule count of the alias whose
  // positions index it. With map {2, 0}, from "cpx1" and to "cpxResult" the text is
  // "[cpx1(0)-cpxResult(2)]  [cpx1(1)-cpxResult(0)]". A null map gives an empty text.
  QStringList items;
  for (int i = 0; map && i < count; ++i) {
    items << "[" + from + "(" + num(i) + ")-" + to + "(" + num(map[i]) + ")]";
  }
  return items.join("  ");
}

// Appends to a list that the caller owns and that must outlive the writer. An entry may hold line
// breaks of its own, so the entries of the list are not one to one with the lines of the finished
// report.
class ReportWriter {
 public:
  explicit ReportWriter(QStringList& lines) : lines_(lines) {}

  void line(const QString& text) { lines_.append(text); }

  void aliasBlock(const ModelCpa* alias) {
    // Written before the null check, so an alias that a rule lacks still leaves its separator in
    // the report.
    line("======");
    if (!alias) return;
    line("id = " + text(alias->orvixId));
    // The loader leaves the name null when the file has an empty one; the line is then left out.
    if (alias->name) line("alias = " + text(alias->name));
    const ModelCpx* cpx = alias->cpx;
    const ModelStateNames* cpxStates = cpx ? cpx->states : nullptr;
    const int cpxStateCount = cpxStates ? cpxStates->count : 0;
    line("Num of Cpx states = " + num(cpxStateCount));
    // "None" is tested before the range check, so that it is told apart from an index that has no
    // name.
    if (alias->cpxState == ModelCode::NoComplexState) {
      line("complex state = none");
    } else {
      // The state is an index into the complex's state names. With two names, 0 and 1 are known
      // and 2 prints an empty text instead of reading past the array.
      const bool known = alias->cpxState >= 0 && alias->cpxState < cpxStateCount;
      line("complex state = " + (known ? text(cpxStates->names[alias->cpxState]) : QString()));
    }
    line("num of mols = " + num(moleculeCount(alias)));
    if (!cpx || !alias->mcpStates) return;
    // mcpStates is indexed by molecule position in the complex, then by component position in that
    // molecule. The same molecule record can stand at several positions, each with state values of
    // its own.
    for (int i = 0; i < cpx->nMol; ++i) {
      const int components = cpx->mol[i] ? cpx->mol[i]->nMcp : 0;
      for (int j = 0; j < components; ++j) {
        // The two positions are written without a separator: component 2 of molecule 1 gives "12".
        line("mcp index = " + num(i) + num(j));
        const ModelMcpStateValues* states = alias->mcpStates[i][j];
        // A component without state values keeps its index line and gets no state lines.
        if (!states || !states->names || !states->values) continue;
        // names and values run in parallel: values[k] is the value of the state named names[k],
        // and the count is held on the names side only.
        for (int k = 0; k < states->names->count; ++k) {
          const int value = states->values[k];
          line("\t state name = " + text(states->names->names[k]) + ", state code = " + num(value) +
               ", state = " + stateWord(value));
        }
      }
    }
  }

 private:
  QStringList& lines_;
};

void reportMolecules(ReportWriter& out, const ModelTable<ModelMol>& table) {
  out.line("\n\n************* test molecules *****************");
  out.line("Num of mol: " + num(table.size()));
  for (const ModelMol* mol : table) {
    out.line("\n*** mol");
    out.line("id = " + text(mol->orvixId));
    out.line("name = " + text(mol->name));
    out.line("num of component = " + num(mol->nMcp));
    out.line("DiffusionCoefficient = " + rate(mol->diffCoeff));
    out.line("Category = " + num(mol->category));
    // Stays empty for a code other than the two below.
    QString status;
    if (mol->memAssocStatus == ModelCode::FreelyDiffusing) status = "Freely Diffusing";
    if (mol->memAssocStatus == ModelCode::MembraneAssociated) status = "Membrane Associated";
    out.line("MemAssocStatus = " + status);
    out.line("\n");
  }
}

void reportComponents(ReportWriter& out, const ModelTable<ModelMcp>& table) {
  out.line("\n\n************* test molecule components *****************");
  out.line("Num of mcp: " + num(table.size()));
  for (const ModelMcp* mcp : table) {
    out.line("\n*** mcp");
    out.line("id = " + text(mcp->orvixId));
    out.line("name = " + text(mcp->name));
    out.line("num of bindigsites = " + num(mcp->nBst));
    out.line("owner =" + (mcp->mol ? text(mcp->mol->name) : QString()));
    out.line("location = " + num(mcp->location));
    out.line("\n");
  }
}

void reportSites(ReportWriter& out, const ModelTable<ModelBst>& table) {
  out.line("\n\n************* test binding sites *****************");
  out.line("num of bst: " + num(table.size()));
  for (const ModelBst* bst : table) {
    out.line("\n*** bst");
    out.line("id = " + text(bst->orvixId));
    out.line("name = " + text(bst->name));
    out.line("num of binding possibilities = " + num(bst->nBinding));
    for (int i = 0; i < bst->nBinding; ++i) {
      const ModelBinding* binding = bst->binding[i];
      const QString partner = binding->partner ? text(binding->partner->name) : QString();
      // The loader gives a binding whose interaction it did not find the rate 0.0 both ways, so
      // such a binding shows here as "assoc = 0, dissoc  = 0".
      out.line("binding possibility " + num(i) + ": " + "assoc = " + rate(binding->assocRate) +
               ", dissoc  = " + rate(binding->dissocRate) + ", orientation int = " + num(binding->orientation) +
               ", partner binding name = " + partner);
    }
    out.line("\n");
  }
}

void reportComplexes(ReportWriter& out, const ModelTable<ModelCpx>& table) {
  out.line("\n\n************* test complex, binding code *****************");
  out.line("num of cpx: " + num(table.size()));
  for (const ModelCpx* cpx : table) {
    out.line("\n*** cpx");
    out.line("id = " + text(cpx->orvixId));
    out.line("name = " + text(cpx->name));
    out.line("num of mols = " + num(cpx->nMol));
    out.line("binding code = ");
    // Walks every site by position: molecule in the complex, component in the molecule, site in
    // the component. The loader stores a bond at both of its ends, so it is listed twice: a bond
    // from 0 0 1 to 1 2 0 appears at "0 0 1" with partner mol 1, mcp 2, bst 0, and at "1 2 0" with
    // partner mol 0, mcp 0, bst 1.
    for (int i = 0; cpx->bondCode && i < cpx->nMol; ++i) {
      const ModelMol* mol = cpx->mol[i];
      for (int j = 0; mol && j < mol->nMcp; ++j) {
        const ModelMcp* mcp = mol->mcp[j];
        for (int k = 0; mcp && k < mcp->nBst; ++k) {
          const ModelBondPartner& partner = cpx->bondCode[i][j][k];
          out.line(num(i) + " " + num(j) + " " + num(k) + "\t\"" + text(mcp->bst[k]->name) + "\" \tcode:" +
                   "To mol = " + num(partner.mol) + ", \tmcp = " + num(partner.mcp) + ", \tbst = " +
                   num(partner.site));
        }
      }
    }
    out.line("\n");
  }
}

void reportAssociations(ReportWriter& out, const ModelTable<ModelCai>& table) {
  out.line("\n\n************* test association *****************");
  out.line("num of association: " + num(table.size()));
  for (const ModelCai* cai : table) {
    out.line("\n\n*** assoc ");
    out.line("id = " + text(cai->orvixId));
    out.line("\ncpx alias 1: ");
    out.aliasBlock(cai->cpa1);
    out.line("\ncpx alias 2: ");
    out.aliasBlock(cai->cpa2);
    out.line("\ncpx alias Result: ");
    out.aliasBlock(cai->cpaResult);
    // mol1 is a position in the complex of alias 1, and molResult1 one in the complex of the
    // result; mcp1 and bst1 count within the molecule and the component.
    out.line("\ncpx1-mol1: " + num(cai->mol1) + ", cpxR-mol1: " + num(cai->molResult1) + ", mcp1: " +
             num(cai->mcp1) + ", bst1: " + num(cai->bst1));
    out.line("cpx2-mol2: " + num(cai->mol2) + ", cpxR-mol2: " + num(cai->molResult2) + ", mcp2: " +
             num(cai->mcp2) + ", bst2: " + num(cai->bst2));
    out.line("assocRate: " + rate(cai->rate));
    // Stays empty for a rule whose type the file leaves empty, which the loader stores as
    // TypeUnset.
    QString type;
    if (cai->type == ModelCode::Assoc2D) type = "2D";
    if (cai->type == ModelCode::Assoc3D) type = "3D";
    if (cai->type == ModelCode::IntraComplex) type = "Intra Complex";
    out.line("RateUnitType: " + type);
    out.line("Orientation: " + orientationWord(cai->orientation));
    // Each map is indexed by the molecules of the alias going in and gives positions in the
    // result, so the count comes from that alias and not from the result.
    out.line("assoc mol mapping from cpx1: " +
             molMapping("cpx1", "cpxResult", cai->molMap1, moleculeCount(cai->cpa1)));
    out.line("assoc mol mapping from cpx2: " +
             molMapping("cpx2", "cpxResult", cai->molMap2, moleculeCount(cai->cpa2)));
  }
}

void reportDissociations(ReportWriter& out, const ModelTable<ModelCad>& table) {
  out.line("\n\n************* test dissociation *****************");
  out.line("num of dissociation: " + num(table.size()));
  for (const ModelCad* cad : table) {
    out.line("\n\n*** dissoc");
    out.line("id = " + text(cad->orvixId));
    out.line("\ncpx alias S: ");
    out.aliasBlock(cad->cpaSrc);
    out.line("\ncpx alias 1: ");
    out.aliasBlock(cad->cpa1);
    out.line("\ncpx alias 2: ");
    out.aliasBlock(cad->cpa2);
    out.line("\ncpxS-mol1: " + num(cad->molSrc1) + ", cpx1-mol1: " + num(cad->mol1) + ", mcp1: " +
             num(cad->mcp1) + ", bst1: " + num(cad->bst1));
    out.line("cpxS-mol2: " + num(cad->molSrc2) + ", cpx2-mol2: " + num(cad->mol2) + ", mcp2: " +
             num(cad->mcp2) + ", bst2: " + num(cad->bst2));
    out.line("dissocRate: " + rate(cad->rate));
    // A dissociation between complexes has no word of its own and leaves the text after the label
    // empty.
    out.line("RateUniteType: " + QString(cad->type == ModelCode::IntraComplex ? "Intra Complex" : ""));
    out.line("Orientation: " + orientationWord(cad->orientation));
    // The maps run from product to source: molMap1 is indexed by the molecules of alias 1 and
    // gives positions in the source. Counting by the source, which can hold more molecules, would
    // read past the end of the map.
    out.line("dissoc mol mapping from cpx1: " +
             molMapping("cpx1", "cpxSrc", cad->molMap1, moleculeCount(cad->cpa1)));
    out.line("dissoc mol mapping from cpx2: " +
             molMapping("cpx2", "cpxSrc", cad->molMap2, moleculeCount(cad->cpa2)));
  }
}

void reportTransformations(ReportWriter& out, const ModelTable<ModelTrn>& table) {
  out.line("\n\n************* test transformation *****************");
  out.line("num of trn: " + num(table.size()));
  for (const ModelTrn* trn : table) {
    out.line("\n\n*** transformation");
    out.line("id = " + text(trn->orvixId));
    out.line("transformation rate = " + rate(trn->rate));
    out.line("\n*** from cpxAlias *** ");
    out.aliasBlock(trn->cpaFrom);
    out.line("\n*** to cpxAlias ***");
    out.aliasBlock(trn->cpaTo);
    // This map runs backwards, from the molecules of the "to" alias to those of the "from" alias,
    // hence the count from cpaTo.
    out.line("\ntrn mol mapping: " + molMapping("to", "from", trn->molMap, moleculeCount(trn->cpaTo)));
    // The loader stores OrientationUnknown for a rule that keeps the species, whatever the file
    // says, so only the code is printed and no word.
    if (trn->sameSpecies) {
      out.line("Orientation: same from and to complexes, no orientation defined. code = " +
               num(trn->orientation));
    } else {
      // Covers every code but cis and trans; the number on the same line shows which one it was.
      QString word = "No orientation";
      if (trn->orientation == ModelCode::OrientationCis) word = "cis";
      if (trn->orientation == ModelCode::OrientationTrans) word = "trans";
      out.line("\tOrientation: " + word + ", code = " + num(trn->orientation));
    }
  }
}

void reportAliases(ReportWriter& out, const ModelTable<ModelCpa>& table) {
  out.line("\n\n************* test complex alias *****************");
  out.line("num of cpx alias: " + num(table.size()));
  for (const ModelCpa* cpa : table) {
    out.line("\n");
    out.aliasBlock(cpa);
  }
}

// Reads the pairs up to the closing null and leaves freeing them to the caller. The components and
// sites are used unchecked, because getBindingBetweenMolecules keeps a pair only when all four
// were found.
void reportTransPairs(ReportWriter& out, ModelBindingPair** pairs) {
  out.line("\n\n************* test BindingBetweenMolecules: trans *****************");
  for (int n = 0; pairs[n]; ++n) {
    const ModelBindingPair* pair = pairs[n];
    out.line("*** Mol binding " + num(n + 1));
    out.line("component 1: " + text(pair->component1->name));
    out.line("site 1:      " + text(pair->site1->name));
    out.line("component 2: " + text(pair->component2->name));
    out.line("site 2:      " + text(pair->site2->name));
  }
}

void reportAliasNames(ReportWriter& out, const QString& heading, ModelCpa** aliases) {
  out.line(heading);
  for (int n = 0; aliases[n]; ++n) out.line("\t" + text(aliases[n]->name));
}

}  // namespace

QString TesModel::getTestReport() {
  // runModelTest only appends, so without this a second call would return the earlier report
  // followed by the new one.
  testReport.clear();
  runModelTest();
  return testReport.join("\n");
}

// Writes the sections from the loaded records alone, without reading the database, then runs two
// of the list queries so that their results can be checked against those records.
void TesModel::runModelTest() {
  ReportWriter out(testReport);
  out.line("test started");
  reportMolecules(out, molHash);
  reportComponents(out, mcpHash);
  reportSites(out, bstHash);
  reportComplexes(out, cpxHash);
  reportAssociations(out, caiHash);
  reportDissociations(out, cadHash);
  reportTransformations(out, trnHash);
  reportAliases(out, cpaHash);

  ModelBindingPair** pairs = getBindingBetweenMolecules(ModelCode::OrientationTrans);
  reportTransPairs(out, pairs);
  // Both the pairs and the array were made for this call: the pairs go first, while the array
  // still leads to them. The components and sites they point to stay with the model.
  for (int n = 0; pairs[n]; ++n) delete pairs[n];
  delete[] pairs;

  out.line("\n\n***************** test list of cpa without orientation/mcpstatetype ********");
  // NoFilter switches off one of the two tests. The state test drops an alias as soon as one state
  // of one component has the value; the orientation test drops results of trans associations and
  // sources of trans dissociations.
  const struct {
    const char* heading;
    int stateValue;
    int orientation;
  } filters[] = {
      {"\n *** without don't care and trans ***", ModelCode::StateDontCare, ModelCode::OrientationTrans},
      {"\n *** without don't care only ***", ModelCode::StateDontCare, ModelCode::NoFilter},
      {"\n *** without trans only ***", ModelCode::NoFilter, ModelCode::OrientationTrans},
  };
  for (const auto& filter : filters) {
    ModelCpa** aliases = getCpaList_except(filter.stateValue, filter.orientation);
    reportAliasNames(out, filter.heading, aliases);
    // Only the array is freed here; its entries are the model's own alias records.
    delete[] aliases;
  }
}
