/*
 * Checks how the records of a TesModel are linked, which values they start with, how their text is
 * stored and who releases what. The link tests walk the receptor model from owner to part and
 * back, through tables, bond codes and state values. The lifetime tests release, refill and
 * replace records and count the deletions of a database object. Several of them have their effect
 * only when a model goes out of scope, so the braces around those models matter.
 */
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using tes::test::buildReceptorModel;

// Ids are char pointers in the records; as QString they compare by text with the table keys, not
// by address.
QString idOf(const char* orvixId) { return modelText(orvixId); }

class ReceptorModel : public testing::Test {
 protected:
  void SetUp() override { buildReceptorModel(model); }
  TesModel model;
};

TEST_F(ReceptorModel, EveryRecordSitsUnderItsOwnIdAndTablesWalkInIdOrder) {
  // Generic because each table holds another record type. Comparing keys() as a list checks the
  // order too, and the loop finds a record filed under an id that is not its own.
  auto check = [](const auto& table, const QStringList& ids) {
    EXPECT_EQ(table.keys(), ids);
    for (auto it = table.cbegin(); it != table.cend(); ++it) EXPECT_EQ(idOf(it.value()->orvixId), it.key());
  };
  check(model.molHash, {"mol-1", "mol-2"});
  check(model.mcpHash, {"mcp-1", "mcp-2", "mcp-3"});
  check(model.bstHash, {"bst-1", "bst-2", "bst-3"});
  check(model.cpxHash, {"cpx-1", "cpx-2", "cpx-3", "cpx-4"});
  check(model.cpaHash, {"cpa-1", "cpa-2", "cpa-3", "cpa-4", "cpa-5", "cpa-6"});
  check(model.caiHash, {"cai-1", "cai-2"});
  check(model.cadHash, {"cad-1", "cad-2"});
  check(model.trnHash, {"trn-1", "trn-2"});
}

TEST_F(ReceptorModel, ComponentsAndSitesLinkBackToTheirOwners) {
  for (const ModelMol* mol : model.molHash) {
    for (int j = 0; j < mol->nMcp; ++j) {
      const ModelMcp* mcp = mol->mcp[j];
      EXPECT_EQ(mcp->mol, mol);
      for (int k = 0; k < mcp->nBst; ++k) EXPECT_EQ(mcp->bst[k]->mcp, mcp);
    }
  }
  // Self-binding: one possibility whose partner is the site itself.
  const ModelBst* dimerSite = model.bstHash["bst-2"];
  ASSERT_EQ(dimerSite->nBinding, 1);
  // Site D binds the D of another molecule of the same kind. Both share one site record, so the
  // partner pointer leads back to itself.
  EXPECT_EQ(dimerSite->binding[0]->partner, dimerSite);
  EXPECT_EQ(dimerSite->binding[0]->orientation, ModelCode::OrientationTrans);
  // Generator fields start empty.
  EXPECT_EQ(dimerSite->freeSites, nullptr);
  EXPECT_EQ(dimerSite->nFreeSites, 0);
  EXPECT_EQ(model.molHash["mol-1"]->netWeight, 0.0);
  EXPECT_FALSE(model.molHash["mol-1"]->outsideFlag);
}

TEST_F(ReceptorModel, BondCodeFollowsTheMoleculesAndListsEveryBondFromBothSides) {
  for (const ModelCpx* cpx : model.cpxHash) {
    for (int i = 0; i < cpx->nMol; ++i) {
      const ModelMol* mol = cpx->mol[i];
      for (int j = 0; j < mol->nMcp; ++j) {
        for (int k = 0; k < mol->mcp[j]->nBst; ++k) {
          // Indexed by molecule in the complex, component in the molecule and site in the
          // component, with the same bounds as the three loops.
          const ModelBondPartner& p = cpx->bondCode[i][j][k];
          // A mol of -1 marks a free site, and the other two fields must agree. The loop has to go
          // on here, because -1 must not be used as an index below.
          if (p.mol == -1) {
            EXPECT_EQ(p.mcp, -1);
            EXPECT_EQ(p.site, -1);
            continue;
          }
          // Follows the bond and expects the entry there to lead back. In cpx-3, entry [0][0][0]
          // holds 1, 0, 0 and entry [1][0][0] holds 0, 0, 0.
          const ModelBondPartner& back = cpx->bondCode[p.mol][p.mcp][p.site];
          EXPECT_EQ(back.mol, i) << cpx->orvixId;
          EXPECT_EQ(back.mcp, j) << cpx->orvixId;
          EXPECT_EQ(back.site, k) << cpx->orvixId;
        }
      }
    }
  }
  // Receptor site "L" of EGF:EGFR is bound to EGF's site "R"; "D" is free.
  const ModelCpx* ligandBound = model.cpxHash["cpx-3"];
  EXPECT_EQ(ligandBound->bondCode[0][0][0].mol, 1);
  EXPECT_EQ(ligandBound->bondCode[0][0][1].mol, -1);
}

TEST_F(ReceptorModel, AliasStateValuesPointToTheComponentsOwnStateNames) {
  const ModelMcp* kin = model.mcpHash["mcp-2"];
  const ModelMcp* ext = model.mcpHash["mcp-1"];
  // A component without states still has a states object, with a count of 0, so count can be read
  // without a null check.
  EXPECT_EQ(ext->states->count, 0);
  EXPECT_EQ(ext->states->names, nullptr);
  for (const ModelCpa* cpa : model.cpaHash) {
    for (int i = 0; i < cpa->cpx->nMol; ++i) {
      const ModelMol* mol = cpa->cpx->mol[i];
      for (int j = 0; j < mol->nMcp; ++j) {
        const ModelMcpStateValues* values = cpa->mcpStates[i][j];
        // Compares addresses: the alias shares the component's name list, and an equal copy would
        // fail.
        EXPECT_EQ(values->names, mol->mcp[j]->states);
        // The value array is null exactly when the component has no states, so check the count
        // before indexing it.
        EXPECT_EQ(values->values == nullptr, values->names->count == 0);
      }
    }
  }
  const ModelCpa* phosphorylated = model.cpaHash["cpa-5"];
  EXPECT_EQ(phosphorylated->mcpStates[0][1]->names, kin->states);
  // Values run parallel to the state names: index 0 is unphos, index 1 is phos.
  EXPECT_EQ(phosphorylated->mcpStates[0][1]->values[0], ModelCode::StateOff);
  EXPECT_EQ(phosphorylated->mcpStates[0][1]->values[1], ModelCode::StateOn);
  EXPECT_EQ(model.cpaHash["cpa-4"]->name, nullptr);
  // cpxState is an index into the state names of the complex, so 0 is a real state and not "none";
  // NoComplexState stands for that.
  EXPECT_EQ(model.cpaHash["cpa-3"]->cpxState, 0);
  EXPECT_STREQ(model.cpaHash["cpa-3"]->cpx->states->names[0], "open");
}

TEST(ModelRecords, FieldsTheLoaderMayLeaveUnsetHaveDefinedValues) {
  const ModelCpa alias;
  EXPECT_EQ(alias.cpxState, ModelCode::NoComplexState);
  EXPECT_EQ(alias.name, nullptr);
  const ModelCai association;
  EXPECT_EQ(association.type, ModelCode::TypeUnset);
  EXPECT_EQ(association.orientation, ModelCode::OrientationNone);
  EXPECT_EQ(association.molMap1, nullptr);
  // A default partner reads as a free site in a bond code.
  const ModelBondPartner partner;
  EXPECT_EQ(partner.site, -1);
  EXPECT_EQ(partner.mcp, -1);
  EXPECT_EQ(partner.mol, -1);
}

// A record's text is UTF-8: every character kept, in any script, and read
// back as it was given.
TEST(ModelRecords, TextsAreUtf8Copies) {
  // Byte counts leave out the closing null. "Ca²⁺" takes 1 + 1 + 2 + 3 = 7 bytes; the last
  // character takes 4 bytes and is a surrogate pair in a QString, so a conversion by single units
  // would break it.
  const struct {
    const char* text;
    std::size_t bytes;
  } cases[] = {{"Käse", 5}, {"α", 2}, {"β", 2}, {"Ca²⁺", 7}, {"漢字", 6}, {"𠀋", 4}, {"", 0}};
  for (const auto& c : cases) {
    // The copy comes from new[] and belongs to the caller, hence the delete[] below.
    char* text = newModelText(QString::fromUtf8(c.text));
    EXPECT_EQ(std::strlen(text), c.bytes) << c.text;
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(modelText(text), QString::fromUtf8(c.text));
    EXPECT_EQ(modelTextBytes(QString::fromUtf8(c.text)), QByteArray(c.text));
    delete[] text;
  }
  EXPECT_TRUE(modelText(nullptr).isNull());
}

// Release order and ownership: the sanitizer build catches a record that
// reads freed memory or leaks on destruction.
TEST_F(ReceptorModel, FreeRecordsReleasesEverythingAndEmptiesTheTables) {
  // Free-site lists are the generator's malloc'd arrays; the site releases them.
  for (ModelBst* bst : model.bstHash) {
    // The block stays uninitialized; nFreeSites is still 0, so it counts as holding no entries.
    bst->freeSites = static_cast<SiteOccurrence*>(std::malloc(64));
    bst->freeSitesCapacity = 2;
  }
  // Called by hand here, and the destructor later releases the refilled tables. Records left
  // behind in a table would then be freed twice.
  model.freeRecords();
  EXPECT_TRUE(model.molHash.isEmpty());
  EXPECT_TRUE(model.cpaHash.isEmpty());
  EXPECT_TRUE(model.trnHash.isEmpty());
  buildReceptorModel(model);  // a model can be filled again after a release
  EXPECT_EQ(model.cpaHash.size(), 6);
}

TEST(ModelRecords, ARecordAddedUnderAnExistingIdReplacesTheOldOne) {
  TesModel model;
  tes::test::ModelBuilder builder(model);
  builder.molecule("mol-1", "first", 1.0, 0, 0);
  // The second call must yield a new record. The pointer check below shows that the table holds
  // this one and not the first.
  ModelMol* second = builder.molecule("mol-1", "second", 2.0, 0, 0);
  ASSERT_EQ(model.molHash.size(), 1);
  EXPECT_EQ(model.molHash["mol-1"], second);
}

// At namespace scope because the deleter is a plain function that receives nothing but the
// pointer.
int deletedDatabases = 0;
void countDeletion(TesDbSqliteModel*) { ++deletedDatabases; }

TEST(ModelRecords, OnlyADatabaseObjectTheModelOwnsIsDestroyedWithIt) {
  // The pointers stand for database objects and are never dereferenced.
  int editorsDatabase = 0;
  int ownDatabase = 0;
  auto* borrowed = reinterpret_cast<TesDbSqliteModel*>(&editorsDatabase);
  auto* owned = reinterpret_cast<TesDbSqliteModel*>(&ownDatabase);
  deletedDatabases = 0;
  {
    TesModel fresh;  // no database at all
  }
  {
    TesModel overEditorsDatabase;
    // Setting db directly only borrows the object; ownership passes through adoptDb alone.
    overEditorsDatabase.db = borrowed;
    EXPECT_FALSE(overEditorsDatabase.ownsDb());
  }
  EXPECT_EQ(deletedDatabases, 0);
  {
    TesModel overOwnDatabase;
    // adoptDb also sets db, so readers use the same field whether the object is owned or borrowed.
    overOwnDatabase.adoptDb(TesModel::OwnedDb(owned, countDeletion));
    EXPECT_EQ(overOwnDatabase.db, owned);
    EXPECT_TRUE(overOwnDatabase.ownsDb());
    // Still 0 inside the scope: the object is deleted with the model, not on adoption.
    EXPECT_EQ(deletedDatabases, 0);
  }
  EXPECT_EQ(deletedDatabases, 1);
}

}  // namespace
