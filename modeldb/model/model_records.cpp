/*
 * Implements the allocation and release of the model's plain records. Texts and int arrays are
 * copied out of Qt types into new[] memory, and the destructors give back what each record owns
 * while leaving linked records alone. Complexes and aliases also hold nested arrays whose extents
 * are not stored: building and releasing both recompute them from the linked molecules and
 * components. Those links and counts must therefore stay unchanged and alive from the init call
 * until the destructor has run.
 */
#include "modeldb/model/model_records.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>

char* newModelText(const QString& text) {
  const QByteArray bytes = modelTextBytes(text);
  char* copy = new char[bytes.size() + 1];
  // The extra byte is the NUL that QByteArray keeps after its data, so the copy is terminated
  // without a separate write.
  std::memcpy(copy, bytes.constData(), bytes.size() + 1);
  return copy;
}

QString modelText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QByteArray modelTextBytes(const QString& text) { return text.toUtf8(); }

int* newModelIntArray(const QVector<int>& values) {
  if (values.isEmpty()) return nullptr;
  int* array = new int[values.size()];
  std::copy(values.begin(), values.end(), array);
  return array;
}

namespace {

// Extents of the nested per-molecule arrays of complexes and aliases: a
// missing molecule or component record counts as having no parts.
int componentCount(const ModelMol* mol) { return mol ? mol->nMcp : 0; }

// Yields 0 for a missing molecule, component array or component, but does not check the index:
// callers keep component below componentCount(mol).
int siteCount(const ModelMol* mol, int component) {
  const ModelMcp* mcp = mol && mol->mcp ? mol->mcp[component] : nullptr;
  return mcp ? mcp->nBst : 0;
}

}  // namespace

ModelStateNames::ModelStateNames(const QStringList& stateNames) : count(stateNames.size()) {
  if (count == 0) return;
  names = new char*[count];
  for (int i = 0; i < count; ++i) names[i] = newModelText(stateNames[i]);
}

ModelStateNames::~ModelStateNames() {
  for (int i = 0; i < count; ++i) delete[] names[i];
  delete[] names;
}

ModelMol::~ModelMol() {
  delete[] mcp;
  delete[] name;
  delete[] orvixId;
}

ModelMcp::~ModelMcp() {
  delete[] name;
  delete[] bst;
  delete states;
  delete[] orvixId;
}

ModelBst::~ModelBst() {
  std::free(freeSites);
  freeSites = nullptr;
  delete[] name;
  for (int i = 0; i < nBinding; ++i) delete binding[i];
  delete[] binding;
  delete[] orvixId;
}

// The defaults of ModelBondPartner mark every site free. A molecule whose two components have 1
// and 3 sites gets two inner arrays of those lengths. Call it once, after nMol and mol are filled,
// since an earlier array would not be released.
void ModelCpx::initBondCode() {
  bondCode = new ModelBondPartner**[nMol];
  for (int i = 0; i < nMol; ++i) {
    const int components = componentCount(mol[i]);
    bondCode[i] = new ModelBondPartner*[components];
    for (int j = 0; j < components; ++j) {
      const int sites = siteCount(mol[i], j);
      bondCode[i][j] = new ModelBondPartner[sites];
    }
  }
}

ModelCpx::~ModelCpx() {
  delete[] name;
  if (bondCode) {
    for (int i = 0; i < nMol; ++i) {
      for (int j = 0; j < componentCount(mol[i]); ++j) delete[] bondCode[i][j];
      delete[] bondCode[i];
    }
    delete[] bondCode;
  }
  delete states;
  delete[] orvixId;
  // The molecule array sizes the bond code above, so it goes last.
  delete[] mol;
}

ModelMcpStateValues::~ModelMcpStateValues() { delete[] values; }

void ModelCpa::initMcpStates() {
  if (!cpx) return;
  mcpStates = new ModelMcpStateValues**[cpx->nMol];
  for (int i = 0; i < cpx->nMol; ++i) {
    const ModelMol* mol = cpx->mol[i];
    const int components = componentCount(mol);
    mcpStates[i] = new ModelMcpStateValues*[components];
    for (int j = 0; j < components; ++j) {
      // Every component gets an entry, even one without states, so readers may follow
      // mcpStates[i][j] without a null check, though its names and values can be null.
      auto* entry = new ModelMcpStateValues;
      const ModelMcp* mcp = mol->mcp[j];
      entry->names = mcp ? mcp->states : nullptr;
      const int stateCount = entry->names ? entry->names->count : 0;
      if (stateCount > 0) entry->values = new int[stateCount]();  // all "don't care"
      mcpStates[i][j] = entry;
    }
  }
}

ModelCpa::~ModelCpa() {
  // The loop bounds come from the complex, so it must still exist here.
  if (mcpStates && cpx) {
    for (int i = 0; i < cpx->nMol; ++i) {
      for (int j = 0; j < componentCount(cpx->mol[i]); ++j) delete mcpStates[i][j];
      delete[] mcpStates[i];
    }
  }
  delete[] mcpStates;
  delete[] name;
  delete[] orvixId;
}

ModelCai::~ModelCai() {
  delete[] molMap1;
  delete[] molMap2;
  delete[] orvixId;
}

ModelCad::~ModelCad() {
  delete[] molMap1;
  delete[] molMap2;
  delete[] orvixId;
}

ModelTrn::~ModelTrn() {
  delete[] orvixId;
  delete[] molMap;
}
