// The reading of the rules: associations, dissociations and
// transformations. Beside each: the place of a rule's site on the complex
// of its alias, how the rule's complexes fit (an association's result holds
// both partners bound at their sites; a dissociation breaks a bond of its
// source into its products), and a map's placement of molecules.
#include "modeldb/db/model_reading_impl.h"

namespace tes::db {

namespace {

using Impl = ModelReading::Impl;

const ColumnRule& ruleOf(const RowReading& r, const char* column) {
  return *ModelSchema::rule(ModelSchema::tableNames().at(static_cast<int>(r.at().table)), QLatin1String(column));
}

// The molecule and bond rows of the complex of the alias; null where the
// alias or its complex is not there (named on their own rows).
const ComplexRows* rowsOfAlias(Impl& impl, const QString& aliasId) {
  const int aliasRow = impl.rowOfId(Table::cpxAlias, aliasId);
  return aliasRow < 0 ? nullptr : impl.complexRows(impl.cell({Table::cpxAlias, aliasRow}, "cpxOrvixId").text);
}

// A rule names the molecule of its site by its place in the complex of its
// alias (Place::moleculeOfAlias): the index of the molecule there, which
// holds the site. None where the place is refused, or where the alias or
// its complex is not there.
std::optional<int> placeOnAlias(Impl& impl, const RowReading& r, const char* column) {
  const std::optional<int> number = r.position(column);
  const Place& place = *ruleOf(r, column).place;
  const QString aliasId = r.text(place.owner);
  const ComplexRows* rows = rowsOfAlias(impl, aliasId);
  if (!number || !rows) return std::nullopt;
  return moleculeHoldingSite(impl, r, column, *rows, r.text(place.site),
                             QStringLiteral(" (the complex of alias %1)").arg(aliasId));
}

// A map as read: one entry per molecule of the complex of the alias it
// lists, each the index of a molecule of the same kind in the complex of the
// alias it names (MoleculeMap).
struct MapRead {
  const char* column;
  QVector<int> entries;
  const ComplexRows* listed;
  QString listedAlias;
};

// How a refusal quotes the map: '' and NULL are read as the one entry 0.
QString mapValue(const StoredCell& cell) {
  if (cell.isNull) return QStringLiteral("NULL is read as the one entry \"0\", which");
  if (cell.text.isEmpty()) return QStringLiteral("\"\" is read as the one entry \"0\", which");
  return QLatin1Char('"') + cell.text + QLatin1Char('"');
}

// The map of the column; none where it is refused, or where what it relates
// is named on its own columns.
std::optional<MapRead> readMap(Impl& impl, const RowReading& r, const char* column) {
  const std::optional<QVector<int>> entries = r.mapCode(column);
  const MoleculeMap& map = *ruleOf(r, column).map;
  if (!entries || !r.readAsDeclared({map.listed, map.named})) return std::nullopt;
  const QString listedAlias = r.text(map.listed);
  const QString namedAlias = r.text(map.named);
  const ComplexRows* listed = rowsOfAlias(impl, listedAlias);
  const ComplexRows* named = rowsOfAlias(impl, namedAlias);
  if (!listed || !named) return std::nullopt;
  const StoredCell& code = r.cell(column);
  if (entries->size() != listed->molecules.size()) {
    const QString held = code.isNull            ? QStringLiteral("NULL is read as the one entry \"0\"")
                         : entries->size() == 1 ? QStringLiteral("\"%1\" has 1 entry").arg(code.text)
                                                : QStringLiteral("\"%1\" has %2 entries").arg(code.text).arg(entries->size());
    r.refuse(column,
             QStringLiteral("%1, and a map has one per molecule of the alias %2 it maps, whose complex %3 has %4 "
                            "molecule(s)")
                 .arg(held, listedAlias, listed->id)
                 .arg(listed->molecules.size()),
             Facet::relation);
    return std::nullopt;
  }
  for (int entry : *entries) {
    if (entry < named->molecules.size()) continue;
    r.refuse(column,
             QStringLiteral("\"%1\" names molecule %2 of %3 %4, whose complex %5 has %6 molecule(s)")
                 .arg(code.text)
                 .arg(entry)
                 .arg(QLatin1String(map.role), namedAlias, named->id)
                 .arg(named->molecules.size()),
             Facet::relation);
    return std::nullopt;
  }
  for (int i = 0; i < entries->size(); ++i) {
    const QString& own = listed->molecules.at(i);
    const QString& there = named->molecules.at(entries->at(i));
    if (own == there) continue;
    r.refuse(column,
             QStringLiteral("%1 places molecule %2 of the alias %3 (%4) on molecule %5 of %6 %7 (%8), and a map places "
                            "each molecule on a molecule of its own kind")
                 .arg(mapValue(code))
                 .arg(i)
                 .arg(listedAlias, own)
                 .arg(entries->at(i))
                 .arg(QLatin1String(map.role), namedAlias, there),
             Facet::relation);
    return std::nullopt;
  }
  return MapRead{column, *entries, listed, listedAlias};
}

// A rule's maps place one molecule on each molecule of the complex they
// name: together, the two partners of an association or the two products of
// a dissociation between complexes. A map alone places at most one on each
// (`everyOne` false): a transformation's, whose from-alias may hold a part
// that leaves, and each of a rule inside one complex, whose aliases are
// parts of it.
void placeEachOnce(Impl& impl, const RowReading& r, const std::vector<const MapRead*>& maps, bool everyOne) {
  const MoleculeMap& map = *ruleOf(r, maps.front()->column).map;
  const QString namedAlias = r.text(map.named);
  const ComplexRows* named = rowsOfAlias(impl, namedAlias);
  const QString role = QLatin1String(map.role);
  const QString rule = everyOne ? QStringLiteral(", and a rule places one molecule on each molecule of %1").arg(role)
                                : QStringLiteral(", and a map places at most one molecule on each molecule of %1").arg(role);
  std::vector<std::pair<const MapRead*, int>> taken(static_cast<std::size_t>(named->molecules.size()), {nullptr, -1});
  for (const MapRead* read : maps) {
    for (int i = 0; i < read->entries.size(); ++i) {
      const int place = read->entries.at(i);
      auto& takenBy = taken[static_cast<std::size_t>(place)];
      if (!takenBy.first) {
        takenBy = {read, i};
        continue;
      }
      const QString value = mapValue(r.cell(read->column));
      const QString where = QStringLiteral("molecule %1 of %2 %3").arg(place).arg(role, namedAlias);
      if (takenBy.first == read)
        r.refuse(read->column,
                 QStringLiteral("%1 places molecules %2 and %3 of the alias %4 on %5")
                         .arg(value)
                         .arg(takenBy.second)
                         .arg(i)
                         .arg(read->listedAlias, where) +
                     rule,
                 Facet::relation);
      else
        r.refuse(read->column,
                 QStringLiteral("%1 places molecule %2 of the alias %3 on %4, where %5 places molecule %6 of the alias %7")
                         .arg(value)
                         .arg(i)
                         .arg(read->listedAlias, where, QLatin1String(takenBy.first->column))
                         .arg(takenBy.second)
                         .arg(takenBy.first->listedAlias) +
                     rule,
                 Facet::relation);
      return;
    }
  }
  for (std::size_t place = 0; place < taken.size() && everyOne; ++place) {
    if (taken[place].first) continue;
    const MapRead* last = maps.back();
    const QString nor = maps.size() > 1 ? QStringLiteral(", nor does %1").arg(QLatin1String(maps.front()->column)) : QString();
    r.refuse(last->column,
             QStringLiteral("%1 places no molecule on molecule %2 of %3 %4 (%5)%6")
                     .arg(mapValue(r.cell(last->column)))
                     .arg(place)
                     .arg(role, namedAlias, named->molecules.at(static_cast<int>(place)), nor) +
                 rule,
             Facet::relation);
    return;
  }
}

void placeEachOnce(Impl& impl, const RowReading& r, const MapRead& first, const MapRead& second, bool inside) {
  if (!inside) return placeEachOnce(impl, r, {&first, &second}, true);
  placeEachOnce(impl, r, {&first}, false);
  placeEachOnce(impl, r, {&second}, false);
}

// The index of the word in the column's words.
int wordOf(const CodeWords& words, const char* word) {
  for (std::size_t i = 0; i < words.words.size(); ++i)
    if (qstrcmp(words.words[i], word) == 0) return static_cast<int>(i);
  return reading::kNoWord;
}

}  // namespace

std::unique_ptr<reading::Association> ModelReading::Impl::readAssociation(int row) {
  const RowReading r(*this, {Table::cxi, row});
  const std::optional<QString> id = r.id("orvixId");
  r.name("shortName");
  const std::optional<QString> alias1 = r.reference("cpxAlias1OrvixId");
  const std::optional<QString> site1 = r.reference("bst1OrvixId");
  const std::optional<int> molecule1 = placeOnAlias(*this, r, "bst1MolPosIndex");
  const std::optional<QString> alias2 = r.reference("cpxAlias2OrvixId");
  const std::optional<QString> site2 = r.reference("bst2OrvixId");
  const std::optional<int> molecule2 = placeOnAlias(*this, r, "bst2MolPosIndex");
  const std::optional<double> rate = r.rate("assocRate");
  const std::optional<int> type = r.code("assocType");
  const std::optional<QString> result = r.reference("cpxAliasResultOrvixId");
  const std::optional<int> orientation = r.code("orientation");
  r.drawing("graphicsInfo");
  const SitesOfMolecule sitesOf = [this](const QString& molecule) { return sitesOfMolecule(molecule); };

  // The result holds each partner: the part on one side of a bond of the
  // result whose branch from that bond is the partner's from its site.
  int resultMolecule[2] = {-1, -1};
  const reading::Complex* resultComplex = result ? complexOfAlias(*result) : nullptr;
  if (resultComplex && r.readAsDeclared({"cpxAlias1OrvixId", "bst1OrvixId", "bst1MolPosIndex", "cpxAlias2OrvixId",
                                         "bst2OrvixId", "bst2MolPosIndex"})) {
    const struct {
      QString alias;
      QString site;
      std::optional<int> molecule;
    } partners[] = {{r.text("cpxAlias1OrvixId"), r.text("bst1OrvixId"), molecule1},
                    {r.text("cpxAlias2OrvixId"), r.text("bst2OrvixId"), molecule2}};
    for (int p = 0; p < 2; ++p) {
      const reading::Complex* partner = complexOfAlias(partners[p].alias);
      if (!partner || !partners[p].molecule) continue;
      const int at = indexAcrossBond(*partner, {*partners[p].molecule, partners[p].site}, *resultComplex, sitesOf);
      if (at >= 0 && at < resultComplex->molecules.size()) {
        resultMolecule[p] = at;
        continue;
      }
      r.refuse("cpxAliasResultOrvixId",
               QStringLiteral("\"%1\" names an alias of complex %2, which holds complex %3 of the partner alias %4 on no "
                              "side of a bond at site %5, and the result of an association holds both partners bound "
                              "at their sites")
                   .arg(*result, resultComplex->id, partner->id, partners[p].alias, partners[p].site),
               Facet::relation);
      break;
    }
  }
  const bool inside = type && *type == wordOf(kAssocTypeWords, "Intra Complex");
  // Two partners of the same shape (a symmetric dimer) both match the first
  // end of the new bond; the second partner is the other end.
  if (resultComplex && resultMolecule[0] >= 0 && resultMolecule[0] == resultMolecule[1] && !inside) {
    const std::optional<reading::BondEnd> partner = resultComplex->partnerOf({resultMolecule[0], r.text("bst1OrvixId")});
    if (partner && partner->site == r.text("bst2OrvixId")) resultMolecule[1] = partner->molecule;
  }
  const std::optional<MapRead> map1 = readMap(*this, r, "cpx1MolMapCode");
  const std::optional<MapRead> map2 = readMap(*this, r, "cpx2MolMapCode");
  if (map1 && map2) placeEachOnce(*this, r, *map1, *map2, inside);

  if (!id || id->isEmpty() || r.anyRefused() || !map1 || !map2 || !molecule1 || !molecule2 || resultMolecule[0] < 0 ||
      resultMolecule[1] < 0)
    return nullptr;
  auto association = std::make_unique<reading::Association>();
  association->id = *id;
  association->alias1 = *alias1;
  association->alias2 = *alias2;
  association->result = *result;
  association->site1 = *site1;
  association->site2 = *site2;
  association->molecule1 = *molecule1;
  association->molecule2 = *molecule2;
  association->resultMolecule1 = resultMolecule[0];
  association->resultMolecule2 = resultMolecule[1];
  association->map1 = map1->entries;
  association->map2 = map2->entries;
  association->rate = *rate;
  association->type = *type;
  association->orientation = *orientation;
  return association;
}

std::unique_ptr<reading::Dissociation> ModelReading::Impl::readDissociation(int row) {
  const RowReading r(*this, {Table::cad, row});
  const std::optional<QString> id = r.id("orvixId");
  r.name("shortName");
  const std::optional<QString> source = r.reference("cpxAliasSrcOrvixId");
  r.reference("bst1OrvixId");
  const std::optional<int> molecule = placeOnAlias(*this, r, "bst1MolPosIndex");
  const std::optional<int> type = r.code("dissocType");
  const std::optional<double> rate = r.rate("dissocRate");
  const std::optional<int> orientation = r.code("orientation");
  const SitesOfMolecule sitesOf = [this](const QString& id) { return sitesOfMolecule(id); };

  // The bond it breaks: its site is bound there in the source.
  const reading::Complex* sourceComplex = complexOfAlias(r.text("cpxAliasSrcOrvixId"));
  std::optional<reading::BondEnd> partner;
  if (molecule && sourceComplex && r.readAsDeclared({"cpxAliasSrcOrvixId", "bst1OrvixId"})) {
    partner = sourceComplex->partnerOf({*molecule, r.text("bst1OrvixId")});
    if (!partner)
      r.refuse("bst1MolPosIndex",
               QStringLiteral("\"%1\" names the molecule of site %2 in complex %3 of the source alias %4, where the site "
                              "is bound to nothing, and a dissociation breaks a bond of its source")
                   .arg(r.text("bst1MolPosIndex"), r.text("bst1OrvixId"), sourceComplex->id,
                        r.text("cpxAliasSrcOrvixId")),
               Facet::relation);
  }
  // Each product of a dissociation between complexes is the part of the
  // source on one side of the broken bond, paired with the ends as the
  // records pair them: the first product with the end of the rule's site
  // where it holds that end's part, else with the other end. A bond opened
  // inside a ring leaves one complex, whose states the products give.
  const bool inside = type && *type == wordOf(kDissocTypeWords, "Intra Complex");
  const reading::BondEnd ends[] = {{molecule.value_or(-1), r.text("bst1OrvixId")}, partner.value_or(reading::BondEnd{})};
  const reading::Complex* firstProduct = complexOfAlias(r.text("cpxAliasR1OrvixId"));
  const bool takenTheOtherWay =
      sourceComplex && partner && firstProduct && indexOfSameBranch(*sourceComplex, ends[0], *firstProduct, sitesOf) < 0;
  const auto product = [&](const char* column, int which, std::initializer_list<const char*> read) {
    const std::optional<QString> alias = r.reference(column);
    if (!alias || inside || !sourceComplex || !partner || !r.readAsDeclared(read)) return alias;
    const reading::BondEnd& end = ends[which ^ (takenTheOtherWay ? 1 : 0)];
    const reading::Complex* productComplex = complexOfAlias(*alias);
    if (!productComplex) return alias;
    const int at = indexOfSameBranch(*sourceComplex, end, *productComplex, sitesOf);
    if (at >= 0 && !productComplex->partnerOf({at, end.site})) return alias;
    const QString position = end == ends[0] ? r.text("bst1MolPosIndex")
                                            : complexRows(sourceComplex->id)->positions.value(end.molecule);
    r.refuse(column,
             QStringLiteral("\"%1\" names an alias of complex %2, which is not the part of complex %3 of the source "
                            "alias %4 on the side of site %5 at molecule \"%6\" once the bond there is broken")
                 .arg(*alias, productComplex->id, sourceComplex->id, r.text("cpxAliasSrcOrvixId"), end.site, position),
             Facet::relation);
    return std::optional<QString>();
  };
  const std::optional<QString> product1 =
      product("cpxAliasR1OrvixId", 0, {"cpxAliasSrcOrvixId", "bst1OrvixId", "bst1MolPosIndex", "dissocType"});
  const std::optional<QString> product2 = product(
      "cpxAliasR2OrvixId", 1, {"cpxAliasSrcOrvixId", "bst1OrvixId", "bst1MolPosIndex", "cpxAliasR1OrvixId", "dissocType"});
  std::optional<MapRead> map1 = readMap(*this, r, "cpx1MolMapCode");
  std::optional<MapRead> map2 = readMap(*this, r, "cpx2MolMapCode");
  if (map1 && map2) placeEachOnce(*this, r, *map1, *map2, inside);

  const reading::Complex* complex1 = product1 ? complexOfAlias(*product1) : nullptr;
  const reading::Complex* complex2 = product2 ? complexOfAlias(*product2) : nullptr;
  if (!id || id->isEmpty() || r.anyRefused() || !map1 || !map2 || !partner || !complex1 || !complex2) return nullptr;
  auto dissociation = std::make_unique<reading::Dissociation>();
  dissociation->id = *id;
  dissociation->source = *source;
  dissociation->product1 = *product1;
  dissociation->product2 = *product2;
  dissociation->end1 = ends[0];
  dissociation->end2 = ends[1];
  dissociation->map1 = map1->entries;
  dissociation->map2 = map2->entries;
  int at1 = indexOfSameBranch(*sourceComplex, ends[0], *complex1, sitesOf);
  int at2 = indexOfSameBranch(*sourceComplex, ends[1], *complex2, sitesOf);
  if (at1 < 0) {
    // The first product does not hold the first site's molecule: the
    // products are taken the other way round.
    at1 = indexOfSameBranch(*sourceComplex, ends[0], *complex2, sitesOf);
    at2 = indexOfSameBranch(*sourceComplex, ends[1], *complex1, sitesOf);
    std::swap(dissociation->product1, dissociation->product2);
    std::swap(dissociation->map1, dissociation->map2);
  }
  // Inside one complex the products are the source's own molecules, which
  // their maps place; a molecule found in no product is the first.
  dissociation->molecule1 = std::max(at1, 0);
  dissociation->molecule2 = std::max(at2, 0);
  dissociation->rate = *rate;
  dissociation->type = *type;
  dissociation->orientation = *orientation;
  return dissociation;
}

std::unique_ptr<reading::Transformation> ModelReading::Impl::readTransformation(int row) {
  const RowReading r(*this, {Table::trn, row});
  const std::optional<QString> id = r.id("orvixId");
  r.name("shortName");
  const std::optional<QString> from = r.reference("fromCpxAliasOrvixId");
  const std::optional<QString> to = r.reference("toCpxAliasOrvixId");
  const std::optional<double> rate = r.rate("transformationRate");
  const std::optional<int> sameSpecies = r.code("isSameCpxSpecies");
  const std::optional<int> orientation = r.code("orientation");
  const std::optional<MapRead> map = readMap(*this, r, "toCpxMolMapCode");
  if (map) placeEachOnce(*this, r, {&*map}, false);
  if (!id || id->isEmpty() || r.anyRefused() || !map) return nullptr;
  auto transformation = std::make_unique<reading::Transformation>();
  transformation->id = *id;
  transformation->from = *from;
  transformation->to = *to;
  transformation->map = map->entries;
  transformation->rate = *rate;
  transformation->sameSpecies = *sameSpecies;
  transformation->orientation = *orientation;
  return transformation;
}

}  // namespace tes::db
