// Complex aliases (table cpxAlias): one state of a complex species, named by
// the complex, its state and the component-state code.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomElement>
#include <QMap>
#include <QPair>

#include <optional>

using tes::db::Statement;
using namespace tes::db::entity;

namespace {

// The states a component-state code names, by the positions of molecule and
// component. A code that names none (an empty or missing code, or only empty
// state lists, as the pages write one) leaves every state open; a code that
// cannot be read as a complex's code gives nothing and is equal to its own
// text only.
std::optional<QMap<QPair<QString, QString>, QString>> namedStates(const QString& code) {
  QMap<QPair<QString, QString>, QString> states;
  if (code.isEmpty()) return states;
  if (!TesModelXml::stateCodeProblem(code).isEmpty()) return std::nullopt;
  const QDomDocument document = TesModelXml::read(code);
  if (document.documentElement().tagName() != QLatin1String("cpx")) return std::nullopt;
  for (QDomElement mol = document.documentElement().firstChildElement(QStringLiteral("mol")); !mol.isNull();
       mol = mol.nextSiblingElement(QStringLiteral("mol")))
    for (QDomElement mcp = mol.firstChildElement(QStringLiteral("mcp")); !mcp.isNull();
         mcp = mcp.nextSiblingElement(QStringLiteral("mcp")))
      if (!mcp.attribute(QStringLiteral("states")).isEmpty())
        states.insert({mol.attribute(QStringLiteral("pos")), mcp.attribute(QStringLiteral("pos"))},
                      mcp.attribute(QStringLiteral("states")));
  return states;
}

bool sameStateCode(const QString& stored, const QString& code) {
  if (stored == code) return true;
  const auto storedStates = namedStates(stored), states = namedStates(code);
  return storedStates && states && *storedStates == *states;
}

}  // namespace

QString TesDbSqliteModel::cpaGetOrvixId(const QString& cpxOrvixId, const QString& cpxState,
                                        const QString& mcpStateCode) {
  // A missing state (NULL, as another program may leave it) is the empty
  // one the pages hold, and codes are compared by the states they name: a
  // missing or empty code is the one the pages write for a pattern of open
  // states. Else every save would add the alias anew.
  Statement select = statement(QStringLiteral("select orvixId, mcpStateCode from cpxAlias where cpxOrvixId = ? "
                                              "and ifnull(cpxState, '') = ?"));
  if (!select.bind(cpxOrvixId).bind(cpxState).run()) return QString();
  QStringList ids;
  while (select.next())
    if (sameStateCode(select.text(1), mcpStateCode)) ids << select.text(0);
  if (ids.size() > 1) {
    tes::diag::line(errorFoundAt(Q_FUNC_INFO));
    return QString();
  }
  return ids.value(0);
}

bool TesDbSqliteModel::cpaHasPattern(const QString& orvixId, const QString& cpxOrvixId, const QString& cpxState,
                                     const QString& mcpStateCode) {
  QStringList row;
  if (statement(QStringLiteral("select cpxOrvixId, ifnull(cpxState, ''), mcpStateCode from cpxAlias "
                               "where orvixId = ?"))
          .bind(orvixId)
          .singleRow(&row) != Statement::Outcome::one)
    return false;
  return row.value(0) == cpxOrvixId && row.value(1) == cpxState && sameStateCode(row.value(2), mcpStateCode);
}

bool TesDbSqliteModel::cpaInsert(const QString& orvixId, const QString& alias, const QString& cpxOrvixId,
                                 const QString& cpxState, const QString& mcpStateCode, const QString& annotation) {
  if (orvixId.isEmpty() || cpxOrvixId.isEmpty()) return false;
  const QString existing = cpaGetOrvixId(cpxOrvixId, cpxState, mcpStateCode);
  if (existing.isEmpty()) {
    // A stored alias keeps its complex, state and state code; one that
    // shares its pattern with another (their lookup is ambiguous) is
    // updated by its own id.
    if (recordCount(QStringLiteral("cpxAlias"), orvixId) > 0)
      return cpaHasPattern(orvixId, cpxOrvixId, cpxState, mcpStateCode) && cpaUpdate(orvixId, alias, annotation);
    if (annotation.isEmpty())
      return statement(QStringLiteral("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode) "
                                      "values (?, ?, ?, ?, ?)"))
          .bindAll({orvixId, alias, cpxOrvixId, cpxState, mcpStateCode})
          .run();
    return statement(QStringLiteral("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, "
                                    "annotation) values (?, ?, ?, ?, ?, ?)"))
        .bindAll({orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation})
        .run();
  }
  if (existing == orvixId) return cpaUpdate(orvixId, alias, annotation);
  // Another alias already stands for this complex, state and state code.
  tes::diag::line(errorFoundAt(Q_FUNC_INFO));
  return false;
}

bool TesDbSqliteModel::cpaUpdate(const QString& orvixId, const QString& alias, const QString& annotation) {
  // A name stored missing and written back empty stays missing, one whose
  // bytes are no UTF-8 and written back as shown keeps its bytes.
  tes::db::Transaction transaction(connection());
  tes::db::StoredValuesKept kept(
      *this, {{QStringLiteral("cpxAlias"), QStringLiteral("orvixId = ?"), {orvixId}, {QStringLiteral("orvixId")}}});
  // An empty annotation keeps the stored one.
  const bool updated =
      annotation.isEmpty()
          ? statement(QStringLiteral("update cpxAlias set alias = ? where orvixId = ?")).bind(alias).bind(orvixId).run()
          : statement(QStringLiteral("update cpxAlias set alias = ?, annotation = ? where orvixId = ?"))
                .bindAll({alias, annotation, orvixId})
                .run();
  return updated && kept.restore() && (!transaction.isActive() || transaction.commit());
}

QHash<int, QString> TesDbSqliteModel::cpaHashInfo(const QString& orvixId) {
  return statement(QStringLiteral("select orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation "
                                  "from cpxAlias where orvixId = ?"))
      .bind(orvixId)
      .record({TesDbField::orvixId, TesDbField::alias, TesDbField::cpxOrvixId, TesDbField::cpxState,
               TesDbField::mcpStateCode, TesDbField::annotation});
}

QStringList TesDbSqliteModel::cpaGetTrnOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return statement(
             QStringLiteral("select distinct orvixId from trn where fromCpxAliasOrvixId = ? or toCpxAliasOrvixId = ?"))
      .bind(orvixId)
      .bind(orvixId)
      .firstColumn();
}

QStringList TesDbSqliteModel::cpaGetCaiOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct orvixId from cxi where cpxAlias1OrvixId = ? or "
                                  "cpxAlias2OrvixId = ? or cpxAliasResultOrvixId = ?"))
      .bindAll({orvixId, orvixId, orvixId})
      .firstColumn();
}

QStringList TesDbSqliteModel::cpaGetCadOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct orvixId from cad where cpxAliasSrcOrvixId = ? or "
                                  "cpxAliasR1OrvixId = ? or cpxAliasR2OrvixId = ?"))
      .bindAll({orvixId, orvixId, orvixId})
      .firstColumn();
}

bool TesDbSqliteModel::cpaIsUsed(const QString& orvixId) {
  return !cpaGetTrnOrvixIds(orvixId).isEmpty() || !cpaGetCadOrvixIds(orvixId).isEmpty() ||
         !cpaGetCaiOrvixIds(orvixId).isEmpty();
}

bool TesDbSqliteModel::cpaDelete(const QString& orvixId) { return deleteByOrvixId(QStringLiteral("cpxAlias"), orvixId); }

bool TesDbSqliteModel::cpaDeleteList(const QStringList& orvixIds) {
  for (const QString& id : orvixIds)
    if (!cpaDelete(id)) return false;
  return true;
}

QList<QStringList> TesDbSqliteModel::cpxGetCpaList(const QString& cpxOrvixId) {
  // Ascending ids by character code; a repeated id keeps its last row.
  Statement select = statement(QStringLiteral("select orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, "
                                              "annotation from cpxAlias where cpxOrvixId = ?"));
  return onePerIdAscending(select.bind(cpxOrvixId));
}

bool TesDbSqliteModel::isUniqueShortName(const QString& alias, const QString& orvixId) {
  Statement select = canonicalNameLookup(QStringLiteral("cpxAlias"), QStringLiteral("alias"), alias);
  if (!select.runQuietly()) {
    tes::diag::line(errorFoundAt(Q_FUNC_INFO) + QStringLiteral(" when query: \n") + select.sql());
    tes::diag::line(select.errorText());
    return false;
  }
  const QStringList owners = idsOfCanonicalName(select, alias);
  if (owners.isEmpty()) return true;
  if (owners.size() > 1) return false;
  return owners.first().isEmpty() || owners.first() == orvixId;
}

QStringList TesDbSqliteModel::cpaGetOrvixIds() { return getOrvixIdList(QStringLiteral("cpxAlias")); }

QString TesDbSqliteModel::getCpxOrvixIdFromAlias(const QString& orvixId) {
  Statement select = statement(QStringLiteral("select cpxOrvixId from cpxAlias where orvixId = ?"));
  select.bind(orvixId);
  return singleValue(select, errorFoundAt(Q_FUNC_INFO));
}

QString TesDbSqliteModel::getCpxAliasAnnotation(const QString& orvixId) {
  Statement select = statement(QStringLiteral("select annotation from cpxAlias where orvixId = ?"));
  select.bind(orvixId);
  return singleValue(select, errorFoundAt(Q_FUNC_INFO));
}

QString TesDbSqliteModel::getCpxAlias(const QString& orvixId) {
  Statement select = statement(QStringLiteral("select alias from cpxAlias where orvixId = ?"));
  select.bind(orvixId);
  return singleValue(select, errorFoundAt(Q_FUNC_INFO));
}

bool TesDbSqliteModel::cpaIsMembraneAssociated(const QString& orvixId) {
  return cpxIsMembraneAssociated(getCpxOrvixIdFromAlias(orvixId));
}

QList<QStringList> TesDbSqliteModel::cpaGetList() {
  return statement(QStringLiteral("select distinct orvixId, alias from cpxAlias")).rows();
}
