// Filters of complex aliases by the orientation of the bond that a rule makes
// or breaks, and by the component-state types their state codes show.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// Orientation texts as selector codes: "cis" 2, "trans" 3, any other text 1.
int orientationCode(const QString& orientation) {
  if (orientation == QLatin1String("cis")) return 2;
  if (orientation == QLatin1String("trans")) return 3;
  return 1;
}

// State type of one entry of a "states" attribute: 1 "(-)" inactive,
// 2 "(0)" don't care, 0 active (no marker).
int stateType(const QString& entry) {
  if (entry.endsWith(QLatin1String("(-)"))) return 1;
  if (entry.endsWith(QLatin1String("(0)"))) return 2;
  return 0;
}

// The 1-based "pos" attribute of an element, read as every stored position
// is ("1.0" is 1; missing, 0). Only codes whose positions all read
// (TesModelXml::stateCodeProblem) come here.
int positionOf(const QDomElement& element) {
  return tes::db::storedPositionNumber(element.attribute(QStringLiteral("pos"))).value_or(0);
}

}  // namespace

QStringList TesDbSqliteModel::cpaGetListOrvixIdOfOrientation(int tesBindingOrientationType) {
  QStringList aliases;
  if (tesBindingOrientationType == -1) return aliases;
  auto take = [&](const QString& aliasOrvixId, const QString& orientation) {
    if (!aliasOrvixId.isEmpty() && orientationCode(orientation) == tesBindingOrientationType &&
        !aliases.contains(aliasOrvixId))
      aliases << aliasOrvixId;
  };
  for (const QString& id : getOrvixIdList(QStringLiteral("cxi"))) {
    const QHash<int, QString> rule = caiHashInfo(id);
    take(rule.value(TesDbField::cpxAliasResultOrvixId), rule.value(TesDbField::orientation));
  }
  for (const QString& id : getOrvixIdList(QStringLiteral("cad"))) {
    const QHash<int, QString> rule = cadHashInfo(id);
    take(rule.value(TesDbField::cpxAliasSrcOrvixId), rule.value(TesDbField::orientation));
  }
  return aliases;
}

QStringList TesDbSqliteModel::cpaGetListOrvixId_except(int tesMcpStateType, int tesBindingOrientationType) {
  QStringList candidates = cpaGetOrvixIds();
  for (const QString& id : cpaGetListOrvixIdOfOrientation(tesBindingOrientationType)) candidates.removeAll(id);
  if (tesMcpStateType == -1) return candidates;

  QStringList kept;
  for (const QString& aliasId : candidates) {
    const QHash<int, QString> record = cpaHashInfo(aliasId);
    const QString complex = record.value(TesDbField::cpxOrvixId);
    if (complex.isEmpty()) {
      // An alias without a complex (or stored twice) cannot be judged; the
      // others still can.
      tes::diag::line(tes::db::entity::errorFoundAt(Q_FUNC_INFO));
      continue;
    }
    // A code that cannot be read cannot show that the alias is free of the
    // state type: the alias is unusable and left out, as the in-memory model
    // leaves it out.
    const QString stateCode = record.value(TesDbField::mcpStateCode);
    if (!TesModelXml::stateCodeProblem(stateCode).isEmpty()) continue;
    const QDomDocument code = TesModelXml::read(stateCode);
    bool matched = false;
    for (QDomElement mol = code.documentElement().firstChildElement(QStringLiteral("mol")); !mol.isNull() && !matched;
         mol = mol.nextSiblingElement(QStringLiteral("mol"))) {
      const QString molecule = cpxGetMolOrvixIdAtIndex(complex, positionOf(mol) - 1);
      for (QDomElement mcp = mol.firstChildElement(QStringLiteral("mcp")); !mcp.isNull() && !matched;
           mcp = mcp.nextSiblingElement(QStringLiteral("mcp"))) {
        const QString component = molGetMcpOrvixIdAtIndex(molecule, positionOf(mcp) - 1);
        int unlisted = static_cast<int>(mcpGetStateNames(component).size());
        const QString states = mcp.attribute(QStringLiteral("states"));
        if (!states.isEmpty()) {
          for (const QString& entry : states.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
            --unlisted;
            matched = stateType(entry) == tesMcpStateType;
            if (matched) break;
          }
        }
        // States the code leaves out count as "don't care".
        if (!matched && tesMcpStateType == 2 && unlisted > 0) matched = true;
      }
    }
    if (!matched) kept << aliasId;
  }
  return kept;
}
