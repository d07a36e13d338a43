// The reading of the molecule side of a model file: molecules, their
// components with their states, sites and neighbour pairs, and the
// interactions between sites.
#include "modeldb/db/model_reading_impl.h"

#include "modeldb/db/stored_codes.h"
#include "modeldb/db/stored_position.h"

#include <algorithm>

namespace tes::db {

namespace {

// Rows in the order of the positions in their column, rows of one position
// in stored order, a text that is no position after every position.
std::vector<int> inPositionOrder(ModelReading::Impl& impl, Table which, std::vector<int> rows, const char* column) {
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return positionBefore(impl.cell({which, a}, column).text, impl.cell({which, b}, column).text);
  });
  return rows;
}

// The interaction stored with the pair of sites in this order, where
// exactly one is; empty otherwise.
QString interactionOfPair(ModelReading::Impl& impl, const QString& first, const QString& second) {
  QString found;
  int count = 0;
  for (int row : impl.rowsWhere(Table::mli, "bst1OrvixId", first))
    if (impl.cell({Table::mli, row}, "bst2OrvixId").text == second) {
      found = impl.cell({Table::mli, row}, "orvixId").text;
      ++count;
    }
  return count == 1 ? found : QString();
}

// The partners of a site, each once: those the interactions naming it
// first give, then those naming it second, each in stored order.
std::vector<reading::Binding> bindingsOf(ModelReading::Impl& impl, const QString& site) {
  std::vector<reading::Binding> bindings;
  QSet<QString> seen;
  const auto add = [&](const char* own, const char* other) {
    for (int row : impl.rowsWhere(Table::mli, own, site)) {
      const QString partner = impl.cell({Table::mli, row}, other).text;
      if (seen.contains(partner)) continue;
      seen.insert(partner);
      QString interaction = interactionOfPair(impl, site, partner);
      if (interaction.isEmpty()) interaction = interactionOfPair(impl, partner, site);
      bindings.push_back({partner, interaction});
    }
  };
  add("bst1OrvixId", "bst2OrvixId");
  add("bst2OrvixId", "bst1OrvixId");
  return bindings;
}

}  // namespace

QStringList ModelReading::Impl::componentsOfMolecule(const QString& moleculeId) {
  QStringList ids;
  for (int row : inPositionOrder(*this, Table::mcp, rowsWhere(Table::mcp, "molOrvixId", moleculeId), "posIndex"))
    ids << cell({Table::mcp, row}, "orvixId").text;
  return ids;
}

QStringList ModelReading::Impl::statesOfComponent(const QString& componentId) {
  QStringList names;
  for (int row : inPositionOrder(*this, Table::mcpState, rowsWhere(Table::mcpState, "mcpOrvixId", componentId),
                                 "posIndex"))
    names << cell({Table::mcpState, row}, "state").text;
  return names;
}

std::unique_ptr<reading::Molecule> ModelReading::Impl::readMolecule(int row) {
  const RowReading r(*this, {Table::mol, row});
  const std::optional<QString> id = r.id("orvixId");
  const std::optional<QString> name = r.name("shortName");
  const std::optional<int> category = r.code("category");
  const std::optional<double> diffCoeff = r.rate("diffCoeff");
  r.code("memAssocStatus");
  r.colour("color");
  r.drawing("graphicsInfo");
  if (!id || id->isEmpty()) return nullptr;
  auto molecule = std::make_unique<reading::Molecule>();
  molecule->id = *id;
  molecule->components = componentsOfMolecule(*id);
  bool partsRead = true;
  for (const QString& componentId : std::as_const(molecule->components))
    partsRead = component(componentId) && partsRead;
  if (!partsRead || r.anyRefused()) return nullptr;
  molecule->name = *name;
  molecule->category = *category;
  molecule->diffCoeff = *diffCoeff;
  molecule->membraneAssociated = isMembraneAssociated(r.text("memAssocStatus"), r.text("category"));
  return molecule;
}

std::unique_ptr<reading::Component> ModelReading::Impl::readComponent(int row) {
  const RowReading r(*this, {Table::mcp, row});
  const std::optional<QString> id = r.id("orvixId");
  const std::optional<QString> moleculeId = r.reference("molOrvixId");
  r.position("posIndex");
  const std::optional<QString> name = r.name("shortName");
  const std::optional<int> location = r.code("location");
  if (!id || id->isEmpty()) return nullptr;
  auto component = std::make_unique<reading::Component>();
  component->id = *id;
  // Its states, read with it.
  bool statesRead = true;
  for (int state : rowsWhere(Table::mcpState, "mcpOrvixId", *id)) {
    readRow({Table::mcpState, state});
    statesRead = statesRead && !isRefused({Table::mcpState, state});
  }
  if (!statesRead || r.anyRefused()) return nullptr;
  component->moleculeId = *moleculeId;
  component->name = *name;
  component->location = *location;
  component->states = statesOfComponent(*id);
  // A site names its component by the molecule and the component's position.
  std::vector<int> sites;
  for (int site : rowsWhere(Table::bst, "molOrvixId", *moleculeId))
    if (samePosition(cell({Table::bst, site}, "mcpPosIndex").text, r.text("posIndex"))) sites.push_back(site);
  for (int site : inPositionOrder(*this, Table::bst, sites, "posIndex"))
    component->sites << cell({Table::bst, site}, "orvixId").text;
  return component;
}

void ModelReading::Impl::readComponentState(int row) {
  const RowReading r(*this, {Table::mcpState, row});
  r.reference("mcpOrvixId");
  r.stateName("state");
  r.position("posIndex");
  r.colour("color");
}

// A molecule's neighbouring components: its drawing's, which no network
// depends on.
void ModelReading::Impl::readNeighbours(int row) {
  const RowReading r(*this, {Table::mcpMcp, row});
  r.reference("molOrvixId");
  r.position("mcp1PosIndex");
  r.position("mcp2PosIndex");
}

// A site names its component by the component's position in the site's
// molecule, compared as a number.
std::unique_ptr<reading::Site> ModelReading::Impl::readSite(int row) {
  const RowReading r(*this, {Table::bst, row});
  const std::optional<QString> id = r.id("orvixId");
  const std::optional<QString> moleculeId = r.reference("molOrvixId");
  const std::optional<int> componentPosition = r.position("mcpPosIndex");
  if (componentPosition && moleculeId && hasRow(Table::mol, *moleculeId)) {
    const QString stored = r.text("mcpPosIndex");
    QStringList positions;
    bool found = false;
    for (int component : rowsWhere(Table::mcp, "molOrvixId", *moleculeId)) {
      const QString position = cell({Table::mcp, component}, "posIndex").text;
      positions << position;
      found = found || samePosition(position, stored);
    }
    if (!found)
      r.refuse("mcpPosIndex",
               QStringLiteral("\"%1\" is the position of no component of molecule %2, whose components are at %3")
                   .arg(stored, *moleculeId, positions.isEmpty() ? QStringLiteral("no position") : quotedList(positions)),
               Facet::place);
  }
  r.position("posIndex");
  const std::optional<QString> name = r.name("shortName");
  if (!id || id->isEmpty() || r.anyRefused()) return nullptr;
  auto site = std::make_unique<reading::Site>();
  site->id = *id;
  site->moleculeId = *moleculeId;
  site->name = *name;
  site->bindings = bindingsOf(*this, *id);
  return site;
}

// The loader finds an interaction by its site pair; its molecules are those
// of the sites.
std::unique_ptr<reading::Interaction> ModelReading::Impl::readInteraction(int row) {
  const RowReading r(*this, {Table::mli, row});
  const std::optional<QString> id = r.id("orvixId");
  r.name("shortName");
  r.reference("mol1OrvixId");
  const std::optional<QString> site1 = r.reference("bst1OrvixId");
  r.reference("mol2OrvixId");
  const std::optional<QString> site2 = r.reference("bst2OrvixId");
  const std::optional<int> orientation = r.code("orientation");
  const std::optional<double> assocRate = r.rate("assocRate");
  const std::optional<double> dissocRate = r.rate("dissocRate");
  r.drawing("graphicsInfo");
  if (!id || id->isEmpty() || r.anyRefused()) return nullptr;
  auto interaction = std::make_unique<reading::Interaction>();
  interaction->id = *id;
  interaction->site1 = *site1;
  interaction->site2 = *site2;
  interaction->orientation = *orientation;
  interaction->assocRate = *assocRate;
  interaction->dissocRate = *dissocRate;
  return interaction;
}

}  // namespace tes::db
