#pragma once

// A model database with molecules written through the molecule statements,
// for the tests of molecules, components, sites and interactions.
#include "modeldb/db/model_schema.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tes::test {

class MolSideTest : public ModelDbTest {
 protected:
  bool addMol(const QString& id, const QString& shortName = "M",
              const QString& memAssocStatus = "Freely Diffusing") {
    return db().insertMol(id, shortName, "", "", "1.0", "", memAssocStatus, "", "", "");
  }

  // A molecule as the editor saves it: components in position order with
  // their states and sites, then the neighbour pairs, and one reference.
  // Component c of molecule "mol-00000N" is "mcp-00000N-c", site s of it
  // "bst-00000N-c-s".
  bool storeMolecule(const QString& molId, int components, int statesEach, int sitesEach) {
    const QString n = molId.right(6);
    bool ok = addMol(molId, "Mol " + n);
    for (int c = 0; c < components; ++c) {
      const QString mcpId = QString("mcp-%1-%2").arg(n).arg(c);
      ok = ok && db().mcpInsert(mcpId, molId, QString::number(c), QString("C%1").arg(c), "", "", "");
      for (int s = 0; s < statesEach; ++s)
        ok = ok && db().mcpStateInsert(mcpId, QString("S%1").arg(s), QString::number(s), "#ff0000");
      for (int s = 0; s < sitesEach; ++s)
        ok = ok && db().bstInsert(QString("bst-%1-%2-%3").arg(n).arg(c).arg(s), molId, QString::number(c),
                                  QString::number(s), QString("B%1").arg(s), "", "");
    }
    for (int c = 0; c + 1 < components; ++c) ok = ok && db().mcpMcpInsert(molId, c, c + 1);
    return ok && db().dbrInsert("mol", molId, "Accession", "P" + n);
  }

  // Rows of every table of the model, by table name.
  QMap<QString, int> tableCounts() {
    QMap<QString, int> counts;
    for (const QString& table : tes::db::ModelSchema::tableNames()) counts.insert(table, model.rowCount(table));
    return counts;
  }
};

}  // namespace tes::test
