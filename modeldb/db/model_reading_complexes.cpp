// The reading of complexes with their molecule and bond rows, and of the
// complex aliases; the rules that relate a complex's rows (a molecule row
// naming no molecule, a bond's two ends, a site on its molecule) and an
// alias's state code to its complex.
#include "modeldb/db/model_reading_impl.h"

#include "modeldb/db/stored_position.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace tes::db {

int moleculeIndex(const QStringList& positions, const QString& position) {
  return indexAtPosition(positions, position);
}

std::optional<int> moleculeHoldingSite(ModelReading::Impl& impl, const RowReading& r, const char* positionColumn,
                                       const ComplexRows& rows, const QString& site, const QString& ofWhat) {
  const QString position = r.text(positionColumn);
  const int index = moleculeIndex(rows.positions, position);
  if (index < 0 || index >= rows.molecules.size()) {
    r.refuse(positionColumn,
             QStringLiteral("\"%1\" names no molecule of complex %2%3, whose molecules are at %4")
                 .arg(position, rows.id, ofWhat,
                      rows.positions.isEmpty() ? QStringLiteral("no position") : quotedList(rows.positions)),
             Facet::place);
    return std::nullopt;
  }
  const QString molecule = rows.molecules.at(index);
  const int siteRow = impl.rowOfId(Table::bst, site);
  if (molecule.isEmpty() || site.isEmpty() || siteRow < 0) return index;
  const QString siteMolecule = impl.cell({Table::bst, siteRow}, "molOrvixId").text;
  if (siteMolecule == molecule) return index;
  r.refuse(positionColumn,
           QStringLiteral("\"%1\" names molecule %2 of complex %3%4, and site %5 is not on it: it is a site of "
                          "molecule %6")
               .arg(position, molecule, rows.id, ofWhat, site, orNone(siteMolecule, "molecule")),
           Facet::place);
  return std::nullopt;
}

std::optional<reading::BondEnd> reading::Complex::partnerOf(const BondEnd& end) const {
  for (const auto& [first, second] : bonds) {
    if (first == end) return second;
    if (second == end) return first;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- complexes

namespace {

// The molecule and bond rows of the complex, and the molecule at each
// index as every reader takes it: a row of an earlier version names none,
// and the complex's drawing names the one at the row's position.
ComplexRows complexRowsOf(ModelReading::Impl& impl, int cpxRow, const QString& id) {
  ComplexRows rows;
  rows.id = id;
  std::vector<int> molecules = impl.rowsWhere(Table::cpxMol, "cpxOrvixId", id);
  std::stable_sort(molecules.begin(), molecules.end(), [&](int a, int b) {
    return positionBefore(impl.cell({Table::cpxMol, a}, "molPosIndex").text,
                          impl.cell({Table::cpxMol, b}, "molPosIndex").text);
  });
  rows.moleculeRows = molecules;
  for (int row : molecules) {
    rows.molecules << impl.cell({Table::cpxMol, row}, "molOrvixId").text;
    rows.positions << impl.cell({Table::cpxMol, row}, "molPosIndex").text;
  }
  if (rows.molecules.contains(QString()))
    rows.molecules = TesModelXml::complexMoleculeIds(impl.complexDrawing(cpxRow), rows.molecules, rows.positions);
  rows.bondRows = impl.rowsWhere(Table::cpxBstBst, "cpxOrvixId", id);
  for (int row : rows.bondRows) {
    const auto text = [&](const char* column) { return impl.cell({Table::cpxBstBst, row}, column).text; };
    const QPair<int, QString> end1{moleculeIndex(rows.positions, text("bst1MolPosIndex")), text("bst1OrvixId")};
    const QPair<int, QString> end2{moleculeIndex(rows.positions, text("bst2MolPosIndex")), text("bst2OrvixId")};
    rows.partners[end1].insert(end2);
    rows.partners[end2].insert(end1);
  }
  return rows;
}

}  // namespace

const ComplexRows* ModelReading::Impl::complexRows(const QString& id) {
  auto found = complexRows_.find(id);
  if (found == complexRows_.end()) {
    const int row = rowOfId(Table::cpx, id);
    found = complexRows_.emplace(id, row < 0 || id.isEmpty() ? nullptr
                                                             : std::make_unique<ComplexRows>(complexRowsOf(*this, row, id)))
                .first;
  }
  return found->second.get();
}

QStringList ModelReading::Impl::sitesOfMolecule(const QString& moleculeId) {
  QStringList ids;
  for (int row : rowsWhere(Table::bst, "molOrvixId", moleculeId)) {
    const QString id = cell({Table::bst, row}, "orvixId").text;
    if (!id.isEmpty() && !ids.contains(id)) ids << id;
  }
  return ids;
}

std::unique_ptr<reading::Complex> ModelReading::Impl::readComplex(int row) {
  const RowReading r(*this, {Table::cpx, row});
  const std::optional<QString> id = r.id("orvixId");
  const std::optional<QString> name = r.name("shortName");
  const std::optional<QStringList> states = r.complexStates("states");
  r.drawing("graphicsInfo");
  if (!id || id->isEmpty()) return nullptr;
  // Its molecule and bond rows, read with it.
  const ComplexRows& rows = *complexRows(*id);
  bool partsRead = true;
  for (int part : rows.moleculeRows) {
    if (!read_[static_cast<std::size_t>(Table::cpxMol)][static_cast<std::size_t>(part)]) readComplexMolecule(part, &rows);
    partsRead = partsRead && !isRefused({Table::cpxMol, part});
  }
  for (int part : rows.bondRows) {
    if (!read_[static_cast<std::size_t>(Table::cpxBstBst)][static_cast<std::size_t>(part)]) readBond(part, &rows);
    partsRead = partsRead && !isRefused({Table::cpxBstBst, part});
  }
  if (!partsRead || r.isRefused("states")) return nullptr;
  auto complex = std::make_unique<reading::Complex>();
  complex->id = *id;
  complex->name = name.value_or(QString());
  complex->states = *states;
  complex->molecules = rows.molecules;
  for (int part : rows.bondRows) {
    const auto text = [&](const char* column) { return cell({Table::cpxBstBst, part}, column).text; };
    const reading::BondEnd end1{moleculeIndex(rows.positions, text("bst1MolPosIndex")), text("bst1OrvixId")};
    const reading::BondEnd end2{moleculeIndex(rows.positions, text("bst2MolPosIndex")), text("bst2OrvixId")};
    // A bond stored twice, in either order, is one bond.
    const bool stored = std::any_of(complex->bonds.cbegin(), complex->bonds.cend(), [&](const auto& bond) {
      return (bond.first == end1 && bond.second == end2) || (bond.first == end2 && bond.second == end1);
    });
    if (!stored) complex->bonds.emplace_back(end1, end2);
  }
  return complex;
}

// A row of an earlier version names no molecule: the complex's drawing
// names the one at the row's position. A row whose complex is not there is
// read alone (rows == null).
void ModelReading::Impl::readComplexMolecule(int row, const ComplexRows* rows) {
  const RowAt at{Table::cpxMol, row};
  read_[static_cast<std::size_t>(Table::cpxMol)][static_cast<std::size_t>(row)] = 1;
  const RowReading r(*this, at);
  r.reference("cpxOrvixId");
  if (!r.text("molOrvixId").isEmpty() || !r.reads("molOrvixId")) {
    r.reference("molOrvixId");
  } else if (rows) {
    const auto index = std::find(rows->moleculeRows.cbegin(), rows->moleculeRows.cend(), row) - rows->moleculeRows.cbegin();
    if (rows->molecules.value(static_cast<int>(index)).isEmpty())
      r.refuse("molOrvixId",
               QStringLiteral("%1 names no molecule, and the drawing of complex %2 places none of its own at the row's "
                              "position \"%3\"")
                   .arg(r.cell("molOrvixId").isNull ? QStringLiteral("NULL") : QStringLiteral("\"\""), rows->id,
                        r.text("molPosIndex")),
               Facet::reference);
  }
  r.position("molPosIndex");
}

// A bond names the molecule of each of its sites by its place in the
// complex: the molecule there holds the site, and the site holds one bond,
// to another site. A bond row whose complex is not there is read alone.
void ModelReading::Impl::readBond(int row, const ComplexRows* rows) {
  const RowAt at{Table::cpxBstBst, row};
  read_[static_cast<std::size_t>(Table::cpxBstBst)][static_cast<std::size_t>(row)] = 1;
  const RowReading r(*this, at);
  r.reference("cpxOrvixId");
  const std::optional<int> position1 = r.position("bst1MolPosIndex");
  r.reference("bst1OrvixId");
  const std::optional<int> position2 = r.position("bst2MolPosIndex");
  r.reference("bst2OrvixId");
  if (!rows) return;
  // The columns of the molecule's place and its site (Place::moleculeOfComplex).
  const auto place = [&](const char* positionColumn) {
    const char* siteColumn = ModelSchema::rule(QStringLiteral("cpxBstBst"), QLatin1String(positionColumn))->place->site;
    const QString site = r.text(siteColumn);
    const std::optional<int> held = moleculeHoldingSite(*this, r, positionColumn, *rows, site, QString());
    if (!held) return;
    const int index = *held;
    const QString molecule = rows->molecules.at(index);
    if (molecule.isEmpty() || site.isEmpty() || rowOfId(Table::bst, site) < 0) return;
    // The loader pairs each site with the one bond that names it: a second
    // partner would be read as a half bond. A bond stored twice, in either
    // order, is one bond.
    const QSet<QPair<int, QString>> partners = rows->partners.value({index, site});
    const QString end =
        QStringLiteral("site %1 of molecule \"%2\" of complex %3").arg(site, rows->positions.value(index), rows->id);
    if (partners.contains({index, site}))
      r.refuse(positionColumn, end + QStringLiteral(" is bound to itself, and a bond joins two sites"), Facet::place);
    else if (partners.size() >= 2)
      r.refuse(positionColumn, end + QStringLiteral(" is bound to %1 sites, and a site holds one bond").arg(partners.size()),
               Facet::place);
  };
  if (position1) place("bst1MolPosIndex");
  if (position2) place("bst2MolPosIndex");
}

// ---------------------------------------------------------------- aliases

namespace {

// Why the alias's state code does not fit its complex: each "mol" element
// describes a molecule of the complex, each "mcp" element in it a component
// of that molecule, and each entry of its states the component's state at
// that place (trailing "don't care" entries left out, as the alias page
// writes them). Empty when it fits. Fills `values` with what the code says.
QString stateCodeFit(ModelReading::Impl& impl, const QString& code, const QString& complexId,
                     const QStringList& molecules, std::vector<std::vector<std::vector<int>>>& values) {
  values.clear();
  std::vector<QStringList> components;
  for (const QString& molecule : molecules) {
    components.push_back(molecule.isEmpty() ? QStringList() : impl.componentsOfMolecule(molecule));
    std::vector<std::vector<int>> ofMolecule;
    for (const QString& component : components.back())
      ofMolecule.emplace_back(static_cast<std::size_t>(impl.statesOfComponent(component).size()),
                              TesModelXml::kDontCare);
    values.push_back(ofMolecule);
  }
  if (code.isEmpty()) return QString();
  const QDomDocument document = TesModelXml::read(code);
  const auto molElements = TesModelXml::childrenByPosition(document.documentElement(), QStringLiteral("mol"));
  if (molElements.size() > static_cast<std::size_t>(molecules.size()))
    return QStringLiteral("the state code describes %1 molecule(s), but complex %2 has %3")
        .arg(molElements.size())
        .arg(complexId)
        .arg(molecules.size());
  int n = 0;
  for (const auto& [molPos, molElement] : molElements) {
    const QString& moleculeId = molecules.at(n);
    const QStringList& ofMolecule = components[static_cast<std::size_t>(n)];
    const auto mcpElements = TesModelXml::childrenByPosition(molElement, QStringLiteral("mcp"));
    if (mcpElements.size() > static_cast<std::size_t>(ofMolecule.size()))
      return QStringLiteral("the state code describes %1 component(s) of molecule %2 (place %3 of complex %4), but "
                            "it has %5")
          .arg(mcpElements.size())
          .arg(moleculeId)
          .arg(n + 1)
          .arg(complexId)
          .arg(ofMolecule.size());
    int c = 0;
    for (const auto& [mcpPos, mcpElement] : mcpElements) {
      const QString list = mcpElement.attribute(QStringLiteral("states"));
      const QStringList names = impl.statesOfComponent(ofMolecule.at(c));
      const QStringList entries = list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
      for (int k = 0; k < entries.size(); ++k) {
        const QString state = TesModelXml::stateEntryName(entries.at(k));
        if (k < names.size() && state == names.at(k)) continue;
        const QString has = k < names.size() ? QStringLiteral("its state at that place is \"%1\"").arg(names.at(k))
                                             : QStringLiteral("it has %1 state(s)").arg(names.size());
        return QStringLiteral("the states \"%1\" of component %2 (molecule %3 of complex %4) name \"%5\" at place %6, "
                              "but %7")
            .arg(list, ofMolecule.at(c), moleculeId, complexId, state)
            .arg(k + 1)
            .arg(has);
      }
      values[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)] =
          TesModelXml::componentStateValues(list, names.size());
      ++c;
    }
    ++n;
  }
  return QString();
}

}  // namespace

std::unique_ptr<reading::Alias> ModelReading::Impl::readAlias(int row) {
  const RowReading r(*this, {Table::cpxAlias, row});
  const std::optional<QString> id = r.id("orvixId");
  const std::optional<QString> name = r.name("alias");
  const std::optional<QString> complexId = r.reference("cpxOrvixId");
  const int complexRow = complexId ? rowOfId(Table::cpx, *complexId) : -1;
  // One of the names of its complex's states, as the records find it.
  int complexState = -1;
  const QString state = r.text("cpxState");
  if (r.reads("cpxState") && !state.isEmpty() && complexRow >= 0) {
    const QString states = cell({Table::cpx, complexRow}, "states").text;
    complexState = static_cast<int>(states.split(QLatin1Char(';'), Qt::KeepEmptyParts).indexOf(state));
    if (complexState < 0)
      r.refuse("cpxState",
               states.isEmpty()
                   ? QStringLiteral("\"%1\" names a state of complex %2, which has no states (an empty text names none)")
                         .arg(state, *complexId)
                   : QStringLiteral("\"%1\" is none of the states \"%2\" of complex %3 (or an empty text for none)")
                         .arg(state, states, *complexId),
               Facet::relation);
  }
  // Its state code: a code that cannot be read stands for no known state
  // (read as all "don't care" it would make another species of the alias).
  std::vector<std::vector<std::vector<int>>> values;
  const QString code = r.text("mcpStateCode");
  if (r.reads("mcpStateCode")) {
    const QString unread = TesModelXml::stateCodeProblem(code);
    if (!unread.isEmpty()) {
      r.refuse("mcpStateCode", unread, Facet::value);
    } else if (complexRow >= 0) {
      if (const reading::Complex* ofAlias = complex(*complexId)) {
        const QString problem = stateCodeFit(*this, code, *complexId, ofAlias->molecules, values);
        if (!problem.isEmpty()) r.refuse("mcpStateCode", problem, Facet::relation);
      }
    }
  }
  if (!id || id->isEmpty() || r.anyRefused() || !complex(*complexId)) return nullptr;
  auto alias = std::make_unique<reading::Alias>();
  alias->id = *id;
  alias->name = *name;
  alias->complexId = *complexId;
  alias->complexState = complexState;
  alias->states = values;
  return alias;
}

}  // namespace tes::db
