/*
 * Produces the inputs of simulator runs: SQLite model databases, voxel geometries with cells and
 * labelled regions, and descriptions that tie the two together with starting concentrations and
 * timed events. A run function installs the id counter, builds its compartments, saves them and
 * then fills a TesDescription whose entries take cell and region ids from those same compartments.
 * The counter therefore has to exist before the first compartment is built, and the compartments
 * have to outlive the entries made from them. Descriptions name the model and geometry by bare
 * file name. The protocol map holds raw event pointers, so the functions clear it while the events
 * are still alive.
 */
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/tes_description.h"

#include "geometry/cell.h"
#include "geometry/geometry_id.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessura::test {

namespace {

// A state code with one "mol" element per molecule and one "mcp" element
// per component, as the model editor writes it.
QString stateCode(int molecules) {
  // Loop indices start at 0 but positions in the code start at 1, so stateCode(2) writes positions
  // 1 and 2. The states attribute stays empty, which suits the models here whose components have
  // no states.
  QString code = QStringLiteral("<cpx>");
  for (int mol = 0; mol < molecules; ++mol)
    code += QStringLiteral("<mol pos=\"%1\"><mcp pos=\"1\" states=\"\"/></mol>").arg(mol + 1);
  return code + QStringLiteral("</cpx>");
}

// Version-4 ids numbered from 1, so that the files come out the same.
class CountedIds {
 public:
  // Installing the generator hands back the one in use before, which is kept for the destructor.
  // The lambda captures this, so the object has to stay at its address for as long as it is
  // installed.
  CountedIds()
      : previous_(tes::setGeometryIdGenerator([this] {
          tes::GeometryId id{};
          id.data[6] = 0x40;  // version 4
          id.data[8] = 0x80;  // RFC 4122 variant
          ++count_;
          // The count goes into bytes 12 to 15 with its lowest byte last, clear of the version and
          // variant bytes. A count of 258 (0x0102) gives data[15] = 2 and data[14] = 1.
          for (int b = 0; b < 4; ++b) id.data[15 - b] = static_cast<std::uint8_t>(count_ >> (8 * b));
          return id;
        })) {}
  // Puts the former generator back, so the numbering ends with the scope. Nested counters must end
  // in reverse order, as local objects do.
  ~CountedIds() { tes::setGeometryIdGenerator(previous_); }
  // A copy would restore the generator a second time, while the installed lambda would still point
  // at the first object.
  CountedIds(const CountedIds&) = delete;
  CountedIds& operator=(const CountedIds&) = delete;

 private:
  // Declared before previous_ because members are initialised in this order: the count is 0 before
  // the constructor's initialiser for previous_ installs a generator that uses it.
  std::uint32_t count_ = 0;
  tes::GeometryIdGenerator previous_;
};

// Gives a cell the shape of one ball. The protrusions the cell came with are taken off first, so
// that the radius passed in alone decides which voxels it owns.
tes::Cell* addCell(tes::Compartment& compartment, const tes::Vector3D<float>& at, float radius,
                   const std::string& name = "Cell") {
  tes::Cell* cell = compartment.addCell(at);
  cell->setName(name);
  while (!cell->getProtrusions().empty()) cell->removeProtrusion(cell->getProtrusions().front());
  // The position is relative to the cell's centre, so a zero offset makes the ball concentric with
  // the point the cell was added at.
  cell->addProtrusion(tes::Vector3D<float>(0, 0, 0))->setRadius(radius);
  return cell;
}

// Makes a starting amount for one complex in one region of a cell. The ids are read from the cell
// itself, so it must belong to the compartment whose geometry file the description names.
InitialBiochemistry entry(const std::string& complex, const tes::Cell& cell, const std::string& regionLabel,
                          double concentration) {
  InitialBiochemistry result;
  result.Complex = complex;
  result.CellId = cell.getId();
  // The search does not stop at a match: if two regions share the label, the later one counts.
  // With no match RegionId keeps its default value and nothing is reported, so a label here must
  // be spelt as in the compartment builder.
  for (const tes::LabeledSourceTerm* region : cell.getRegions())
    if (region->getLabel() == regionLabel) result.RegionId = region->getId();
  result.Organelle = 0;
  result.Concentration = concentration;
  return result;
}

// The message is written on failure alone, and error is not checked for null, so callers must pass
// a valid string.
bool saveDescription(TesDescription& description, const QDir& folder, const QString& name, QString* error) {
  const QString path = folder.filePath(name);
  // The temporary byte array lives until the end of the full expression, so the pointer from
  // constData() stays valid throughout the save.
  if (description.save(path.toLocal8Bit().constData())) return true;
  *error = QStringLiteral("cannot write ") + path;
  return false;
}

// The description under plainName, and the same with a protocol instead of
// the screen update (B held at 5e-7 mol/l outside the cell from 2.5 s on)
// under protocolName.
bool saveWithAndWithoutProtocol(TesDescription& description, const QDir& folder, const QString& plainName,
                                const QString& protocolName, QString* error) {
  // The plain description must be saved before the event goes in, since both files come from the
  // same object. If this save fails, the second file is not attempted.
  if (!saveDescription(description, folder, plainName, error)) return false;
  auto hold = std::make_unique<SetConstantConcentrationEvent>(nullptr, "B", 5e-7, nullptr, true);
  // The map gets a raw pointer while hold keeps ownership. The key joins the time with the event's
  // own priority.
  description.Protocol[EventTime(2.5, hold->getPriority())] = hold.get();
  const bool saved = saveDescription(description, folder, protocolName, error);
  // Runs whether or not the save succeeded: hold is destroyed on return, and the caller's
  // description would otherwise keep a pointer to a dead event.
  description.Protocol.clear();
  return saved;
}

// A new model file at path, filled by fill(db, check); check(written) notes
// each write's result. True when every write succeeded.
template <typename Fill>
bool writeModel(const QString& path, Fill fill) {
  // Clears away an earlier file so that the new database does not start from old rows. The result
  // is ignored because having no file to remove is the normal first-run case.
  QFile::remove(path);
  TesDbSqliteModel db;
  db.setProperty(TesDbProperty::dbFile, path);
  if (!db.initializeNewDb()) return false;
  bool ok = true;
  // The insert is the argument of check, so it has already run when its result is noted. One
  // failure makes ok false for good but does not stop the later inserts, and the partly filled
  // file stays on disk.
  fill(db, [&ok](bool written) { ok = ok && written; });
  db.close();
  return ok;
}

// Same contract as saveDescription: the error text is set on failure alone and names the full
// path.
bool saveGeometry(const tes::Compartment& compartment, const QDir& folder, const QString& name, QString* error) {
  const QString path = folder.filePath(name);
  if (compartment.save(path.toLocal8Bit().toStdString())) return true;
  *error = QStringLiteral("cannot write ") + path;
  return false;
}

}  // namespace

// A and B bind to form C and C falls apart again; R is a membrane molecule that takes part in no
// rule. Rows refer to each other by id strings such as "mol-1", so they are inserted from
// molecules through sites and complexes to rules, with the rows a later one names already present.
bool writeAbcModel(const QString& path) {
  return writeModel(path, [](TesDbSqliteModel& db, const auto& check) {
    check(db.insertMol("mol-1", "A", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
    check(db.insertMol("mol-2", "B", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
    check(db.insertMol("mol-3", "R", "", "Receptor", "0.1", "", "Membrane Associated", "", "", ""));
    check(db.mcpInsert("mcp-1", "mol-1", "0", "a", "", "", ""));
    check(db.mcpInsert("mcp-2", "mol-2", "0", "b", "", "", ""));
    check(db.mcpInsert("mcp-3", "mol-3", "0", "r", "", "Inside-membrane", ""));
    check(db.bstInsert("bst-1", "mol-1", "0", "0", "s", "", ""));
    check(db.bstInsert("bst-2", "mol-2", "0", "0", "s", "", ""));
    // Seventeen significant digits are enough for a double to survive the trip through text
    // unchanged, so the stored rates equal the constants exactly.
    const QString on = QString::number(kAbcOn, 'g', 17), off = QString::number(kAbcOff, 'g', 17);
    check(db.mliInsert("mli-1", "A-B", "", "mol-1", "bst-1", "mol-2", "bst-2", "no", on, off, "", ""));
    check(db.cpxSave("cpx-1", "A", "", "", "", "", "", "", "", {"mol-1"}, {}));
    check(db.cpxSave("cpx-2", "B", "", "", "", "", "", "", "", {"mol-2"}, {}));
    // C lists its molecules in order and the bond refers to them by index: site bst-1 of molecule
    // 0 (A) joins bst-2 of molecule 1 (B). Changing the molecule order means changing these
    // indices too.
    check(db.cpxSave("cpx-3", "C", "", "", "", "", "", "", "", {"mol-1", "mol-2"}, {{"0", "bst-1", "1", "bst-2", ""}}));
    check(db.cpxSave("cpx-4", "R", "", "", "", "", "", "", "", {"mol-3"}, {}));
    check(db.cpaInsert("cpa-1", "A", "cpx-1", "", stateCode(1), ""));
    check(db.cpaInsert("cpa-2", "B", "cpx-2", "", stateCode(1), ""));
    check(db.cpaInsert("cpa-3", "C", "cpx-3", "", stateCode(2), ""));
    check(db.cpaInsert("cpa-4", "R", "cpx-4", "", stateCode(1), ""));
    check(db.caiInsert("cai-1", "binding", "", "cpa-1", "bst-1", "0", "0", "cpa-2", "bst-2", "0", "1", on, "3D",
                       "cpa-3", "no", "", ""));
    // The reverse of the binding rule: it takes the complex cpa-3 and gives back cpa-1 and cpa-2,
    // at the off rate.
    check(db.cadInsert("cad-1", "release", "", "cpa-3", "bst-1", "0", "cpa-1", "0", "cpa-2", "1", off, "", "no", ""));
  });
}

// The radius of 2.2 reaches 0.54 * 2.2 = 1.19 voxels. From the centre at 2.5 the eight nearest
// voxels lie at 0.87 and the next at 1.66, so there is room to alter the radius a little without
// changing the cell.
tes::Compartment smallCellCompartment() {
  tes::Compartment compartment(6, 6, 6);
  // Owned voxels lie within 0.54 radii of the centre: the eight at 0.87.
  tes::Cell* cell = addCell(compartment, tes::Vector3D<float>(2.5f, 2.5f, 2.5f), 2.2f);
  // Two sources of equal size on either side of the centre split the cell along x: the four voxels
  // at x = 2 are nearer to the left one, the four at x = 3 nearer to the right one.
  cell->addRegion(tes::Vector3D<float>(-1, 0, 0), 2.0f)->setLabel("left");
  cell->addRegion(tes::Vector3D<float>(1, 0, 0), 2.0f)->setLabel("right");
  return compartment;
}

tes::Compartment nucleusCellCompartment() {
  tes::Compartment compartment(11, 11, 11);
  // The voxels within 2.7 of the centre; the nucleus takes those within 1,
  // whose 26 neighbours all belong to the cell.
  tes::Cell* cell = addCell(compartment, tes::Vector3D<float>(5, 5, 5), 5.0f);
  // Seven voxels make the nucleus: the centre and its six face neighbours. Their farthest
  // neighbours have offsets like (2, 1, 1), at a distance of 2.45, still inside the cell's 2.7, so
  // the nucleus touches nothing outside the cell.
  cell->addNucleus(tes::Vector3D<float>(0, 0, 0))->setRadius(2.0f);
  cell->addRegion(tes::Vector3D<float>(0, 0, 0), 10.0f)->setLabel("whole");
  return compartment;
}

// The five species are A, free B in its two states, and C with B in either state. Binding and
// release are written once, on patterns that leave B's state open, rather than once for each
// state.
bool writeFiveSpeciesModel(const QString& path) {
  return writeModel(path, [](TesDbSqliteModel& db, const auto& check) {
    check(db.insertMol("mol-1", "A", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
    check(db.insertMol("mol-2", "B", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
    check(db.mcpInsert("mcp-1", "mol-1", "0", "a", "", "", ""));
    check(db.mcpInsert("mcp-2", "mol-2", "0", "k", "", "", ""));
    check(db.mcpStateInsert("mcp-2", "x", "0", ""));
    check(db.mcpStateInsert("mcp-2", "y", "1", ""));
    check(db.bstInsert("bst-1", "mol-1", "0", "0", "s", "", ""));
    check(db.bstInsert("bst-2", "mol-2", "0", "0", "s", "", ""));
    check(db.mliInsert("mli-1", "A-B", "", "mol-1", "bst-1", "mol-2", "bst-2", "no", "1000000", "0.1", "", ""));
    check(db.cpxSave("cpx-1", "A", "", "", "", "", "", "", "", {"mol-1"}, {}));
    check(db.cpxSave("cpx-2", "B", "", "", "", "", "", "", "", {"mol-2"}, {}));
    check(db.cpxSave("cpx-3", "C", "", "", "", "", "", "", "", {"mol-1", "mol-2"}, {{"0", "bst-1", "1", "bst-2", ""}}));
    // Differs from stateCode in that the caller gives the states text: one list item per molecule,
    // in the order of the complex's molecules.
    auto code = [](const QStringList& states) {
      QString text = QStringLiteral("<cpx>");
      for (int mol = 0; mol < states.size(); ++mol)
        text += QStringLiteral("<mol pos=\"%1\"><mcp pos=\"1\" states=\"%2\"/></mol>").arg(mol + 1).arg(states[mol]);
      return text + QStringLiteral("</cpx>");
    };
    check(db.cpaInsert("cpa-1", "A", "cpx-1", "", code({""}), ""));
    // Aliases of the same complex cpx-2 are told apart by their states alone: here x is on and y
    // off, in B2 the reverse, and in anyB both are left open.
    check(db.cpaInsert("cpa-2", "B", "cpx-2", "", code({"x;y(-)"}), ""));
    check(db.cpaInsert("cpa-3", "B2", "cpx-2", "", code({"x(-);y"}), ""));
    check(db.cpaInsert("cpa-4", "anyB", "cpx-2", "", code({"x(0);y(0)"}), ""));
    check(db.cpaInsert("cpa-5", "anyC", "cpx-3", "", code({"", "x(0);y(0)"}), ""));
    check(db.caiInsert("cai-1", "binding", "", "cpa-1", "bst-1", "0", "0", "cpa-4", "bst-2", "0", "1", "1000000", "3D",
                       "cpa-5", "no", "", ""));
    check(db.cadInsert("cad-1", "release", "", "cpa-5", "bst-1", "0", "cpa-1", "0", "cpa-4", "1", "0.1", "", "no", ""));
    // The two transitions run in opposite directions at the same rate, so B and B2 turn into each
    // other evenly.
    check(db.trnInsert("trn-1", "to B2", "", "cpa-2", "cpa-3", "0", "1000", "Y", "no", ""));
    check(db.trnInsert("trn-2", "to B", "", "cpa-3", "cpa-2", "0", "1000", "Y", "no", ""));
  });
}

namespace {

// The chain's shape for a species count: the states of B and whether E is there.
struct SpeciesChain {
  // Each state stands for two species, B alone and B bound to A. At 0 the model has no B and no
  // rules.
  int states = 0;
  bool extra = false;
};

// A always counts as one species, and the states of B add two apiece, which makes an odd total; an
// even total is reached by adding E. For 6, extra is true and states = (6 - 1 - 1) / 2 = 2: A, E,
// two of B and two of C. For 5 it is the same without E.
SpeciesChain speciesChain(int species) {
  SpeciesChain chain;
  chain.extra = species % 2 == 0;
  chain.states = (species - 1 - (chain.extra ? 1 : 0)) / 2;
  return chain;
}

// Alias names of the chain's states of B: "B", "B2", "B3", ...
QString chainStateName(int state) { return state == 0 ? QStringLiteral("B") : QStringLiteral("B%1").arg(state + 1); }

// B of the chain in the volume, or on the membranes with its binding site
// facing the cells' inside.
enum class ChainPlace { volume, membrane };

// Declared ahead because the two public writers below call it before its definition. Both unnamed
// namespace blocks are the same namespace within this source file, so the definition further down
// matches.
bool writeChainModel(const QString& path, const SpeciesChain& chain, ChainPlace placeOfB);

}  // namespace

// The bounds are checked before the path is touched, so a refused count leaves an existing file
// alone. The top value 21 gives B ten states.
bool writeSpeciesChainModel(const QString& path, int species) {
  if (species < 1 || species > 21) return false;
  return writeChainModel(path, speciesChain(species), ChainPlace::volume);
}

// The count covers B and its bound form C, two for each state, which is why it must be even; A is
// not counted. 24 gives twelve states and 2 gives a single one. The extra molecule E stays out.
bool writeMembraneChainModel(const QString& path, int membraneSpecies) {
  if (membraneSpecies < 2 || membraneSpecies > 24 || membraneSpecies % 2 != 0) return false;
  SpeciesChain chain;
  chain.states = membraneSpecies / 2;
  return writeChainModel(path, chain, ChainPlace::membrane);
}

namespace {

bool writeChainModel(const QString& path, const SpeciesChain& chain, ChainPlace placeOfB) {
  const bool onMembrane = placeOfB == ChainPlace::membrane;
  // Capturing chain by reference is fine because writeModel calls the lambda before it returns and
  // does not keep it.
  return writeModel(path, [&chain, onMembrane](TesDbSqliteModel& db, const auto& check) {
    // A state code with the given states of each molecule's one component.
    const auto code = [](const QStringList& states) {
      QString text = QStringLiteral("<cpx>");
      for (int mol = 0; mol < states.size(); ++mol)
        text += QStringLiteral("<mol pos=\"%1\"><mcp pos=\"1\" states=\"%2\"/></mol>").arg(mol + 1).arg(states[mol]);
      return text + QStringLiteral("</cpx>");
    };
    check(db.insertMol("mol-1", "A", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
    check(db.mcpInsert("mcp-1", "mol-1", "0", "a", "", "", ""));
    check(db.bstInsert("bst-1", "mol-1", "0", "0", "s", "", ""));
    check(db.cpxSave("cpx-1", "A", "", "", "", "", "", "", "", {"mol-1"}, {}));
    check(db.cpaInsert("cpa-1", "A", "cpx-1", "", code({""}), ""));
    if (chain.extra) {
      check(db.insertMol("mol-3", "E", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
      check(db.mcpInsert("mcp-3", "mol-3", "0", "e", "", "", ""));
      check(db.cpxSave("cpx-4", "E", "", "", "", "", "", "", "", {"mol-3"}, {}));
      check(db.cpaInsert("cpa-e", "E", "cpx-4", "", code({""}), ""));
    }
    // Leaves the lambda, not the outer function: writeModel still closes the database and returns
    // the result noted so far. The rows below all need B.
    if (chain.states == 0) return;
    // Place changes just the molecule row and the component row of B. States, binding site,
    // complexes and rules are shared by both kinds of model, so an edit below affects both.
    if (onMembrane) {
      check(db.insertMol("mol-2", "B", "", "Receptor", "0.1", "", "Membrane Associated", "", "", ""));
      check(db.mcpInsert("mcp-2", "mol-2", "0", "k", "", "Inside-membrane", ""));
    } else {
      check(db.insertMol("mol-2", "B", "", "Other", "10", "", "Freely Diffusing", "", "", ""));
      check(db.mcpInsert("mcp-2", "mol-2", "0", "k", "", "", ""));
    }
    for (int state = 0; state < chain.states; ++state)
      check(db.mcpStateInsert("mcp-2", QStringLiteral("x%1").arg(state), QString::number(state), ""));
    check(db.bstInsert("bst-2", "mol-2", "0", "0", "s", "", ""));
    check(db.mliInsert("mli-1", "A-B", "", "mol-1", "bst-1", "mol-2", "bst-2", "no", "1000000", "0.1", "", ""));
    check(db.cpxSave("cpx-2", "B", "", "", "", "", "", "", "", {"mol-2"}, {}));
    check(db.cpxSave("cpx-3", "C", "", "", "", "", "", "", "", {"mol-1", "mol-2"}, {{"0", "bst-1", "1", "bst-2", ""}}));
    // One entry per state of B: `on` alone set, or all of them "don't care".
    const auto statesOfB = [&chain](int on) {
      QStringList entries;
      for (int state = 0; state < chain.states; ++state) {
        // A negative argument selects the open pattern. With three states, statesOfB(1) gives
        // "x0(-);x1;x2(-)" and statesOfB(-1) gives "x0(0);x1(0);x2(0)".
        const QString entry = on < 0         ? QStringLiteral("x%1(0)")
                              : state == on ? QStringLiteral("x%1")
                                            : QStringLiteral("x%1(-)");
        entries << entry.arg(state);
      }
      return entries.join(QLatin1Char(';'));
    };
    for (int state = 0; state < chain.states; ++state) {
      // Ids count from 0 while names count from 1 with the first number left out: cpa-b0 is "B"
      // and cpa-b1 is "B2". The transitions below go by id, the starting entries of a description
      // by name.
      const QString id = QStringLiteral("cpa-b%1").arg(state);
      check(db.cpaInsert(id, chainStateName(state), "cpx-2", "", code({statesOfB(state)}), ""));
    }
    check(db.cpaInsert("cpa-4", "anyB", "cpx-2", "", code({statesOfB(-1)}), ""));
    check(db.cpaInsert("cpa-5", "anyC", "cpx-3", "", code({"", statesOfB(-1)}), ""));
    // One binding and one release rule serve the whole chain, since anyB and anyC leave the state
    // open. More states therefore mean more species but no more of these two rules.
    check(db.caiInsert("cai-1", "binding", "", "cpa-1", "bst-1", "0", "0", "cpa-4", "bst-2", "0", "1", "1000000", "3D",
                       "cpa-5", "no", "", ""));
    check(db.cadInsert("cad-1", "release", "", "cpa-5", "bst-1", "0", "cpa-1", "0", "cpa-4", "1", "0.1", "", "no", ""));
    // Links neighbouring states only, so n states get n - 1 pairs of rules; a single state gets
    // none. Three states give up0, down0, up1 and down1.
    for (int state = 0; state + 1 < chain.states; ++state) {
      const QString from = QStringLiteral("cpa-b%1").arg(state), to = QStringLiteral("cpa-b%1").arg(state + 1);
      // A rule's name is its own, as Netwright's save keeps it.
      check(db.trnInsert(QStringLiteral("trn-up%1").arg(state), QStringLiteral("up%1").arg(state), "", from, to, "0",
                         "1000", "Y", "no", ""));
      check(db.trnInsert(QStringLiteral("trn-down%1").arg(state), QStringLiteral("down%1").arg(state), "", to, from,
                         "0", "1000", "Y", "no", ""));
    }
  });
}

}  // namespace

// Names the aliases from which the other species can form: further states of B come from the up
// rules and C from binding. Pass the same count as to writeSpeciesChainModel. 2 gives A and E, 5
// gives A and B, and 6 gives A, B and E.
QStringList speciesChainSeeds(int species) {
  const SpeciesChain chain = speciesChain(species);
  QStringList seeds{QStringLiteral("A")};
  if (chain.states > 0) seeds << QStringLiteral("B");
  if (chain.extra) seeds << QStringLiteral("E");
  return seeds;
}

tes::Compartment wholeBoxCompartment(int edge) {
  tes::Compartment compartment(edge, edge, edge);
  // Voxel centres run from 0 to edge - 1, hence the minus one. For an edge of 10 the middle is
  // 4.5, the corners lie 7.8 away and the cell reaches 0.54 * 20 = 10.8.
  const float middle = static_cast<float>(edge - 1) / 2.0f;
  // Owned voxels lie within 0.54 radii of the cell: two edges reach every corner.
  tes::Cell* cell = addCell(compartment, tes::Vector3D<float>(middle, middle, middle), 2.0f * static_cast<float>(edge));
  cell->setName("Box");
  // Two far sources of equal reach: each voxel goes to the nearer one.
  const float far = 50.0f * static_cast<float>(edge);
  // The sources sit at equal distances on both sides, so the border is the plane through the
  // cell's centre. With an even edge it falls between two voxel layers, which gives halves of the
  // same size.
  cell->addRegion(tes::Vector3D<float>(-far, 0, 0), 2.0f * far)->setLabel("left");
  cell->addRegion(tes::Vector3D<float>(far, 0, 0), 2.0f * far)->setLabel("right");
  return compartment;
}

tes::Compartment fiveCellCompartment(int edge) {
  tes::Compartment compartment(edge, edge, edge);
  const float e = static_cast<float>(edge);
  const float middle = (e - 1.0f) / 2.0f;
  // Owned voxels lie within 0.54 radii of a cell's centre: cells a tenth of
  // the edge in radius, the outer four a quarter of the edge from the
  // centre along both axes of the middle plane, so no two touch.
  const float radius = 0.1f * e / 0.54f;
  const float apart = 0.25f * e;
  const float far = 50.0f * e;
  const float at[5][2] = {{0, 0}, {-apart, -apart}, {apart, -apart}, {-apart, apart}, {apart, apart}};
  for (const auto& offset : at) {
    tes::Cell* cell =
        addCell(compartment, tes::Vector3D<float>(middle + offset[0], middle + offset[1], middle), radius);
    // The five cells share one name and the same region labels, so they can be told apart by id or
    // position but not by name.
    cell->setName("Box");
    // The offsets are relative to the cell's own centre, so each cell is halved through its own
    // middle and not at the middle of the box.
    cell->addRegion(tes::Vector3D<float>(-far, 0, 0), 2.0f * far)->setLabel("left");
    cell->addRegion(tes::Vector3D<float>(far, 0, 0), 2.0f * far)->setLabel("right");
  }
  return compartment;
}

bool writeSmallRunFiles(const QString& folderPath, QString* error) {
  const QDir folder(folderPath);
  if (!writeAbcModel(folder.filePath(QStringLiteral("abc_model.dbf")))) {
    *error = QStringLiteral("cannot write the model database");
    return false;
  }
  // Must come before the compartments, whose ids are drawn as they are built. Swapping the two
  // builders or adding a cell to the first shifts the ids in the files that follow.
  CountedIds ids;
  const tes::Compartment small = smallCellCompartment();
  const tes::Compartment nucleus = nucleusCellCompartment();
  if (!saveGeometry(small, folder, QStringLiteral("small_cell.geo"), error) ||
      !saveGeometry(nucleus, folder, QStringLiteral("nucleus_cell.geo"), error))
    return false;

  // A reference into small, which lives to the end of the function, so it stays valid for the
  // entries below.
  const tes::Cell& smallCell = *small.getCell(0);
  {
    TesDescription description;
    description.ModelName = "abc_model.dbf";
    description.GeometryName = "small_cell.geo";
    description.InitialConditions = {entry("A", smallCell, "left", kAbcInitialA),
                                     entry("B", smallCell, "right", kAbcInitialB)};
    if (!saveWithAndWithoutProtocol(description, folder, QStringLiteral("small_cell_abc.sdc"),
                                    QStringLiteral("small_cell_protocol.sdc"), error))
      return false;
  }
  {
    const tes::Cell& cell = *nucleus.getCell(0);
    TesDescription description;
    description.ModelName = "abc_model.dbf";
    description.GeometryName = "nucleus_cell.geo";
    // The pore entry names the same complex, cell and region as the plain A entry and differs by
    // its flags. They are set before the list below is built, because the list takes a copy.
    InitialBiochemistry pore = entry("A", cell, "whole", 2.9);
    pore.pore = true;
    pore.import = true;
    description.InitialConditions = {entry("A", cell, "whole", 1e-6), entry("R", cell, "whole", 100.0), pore};
    if (!saveDescription(description, folder, QStringLiteral("nucleus_cell.sdc"), error)) return false;
  }
  return true;
}

// --- the example runs

namespace {

// Owned voxels lie within 0.54 radii of a cell's centre: a radius of 12 takes
// those within 6.5, a ball a little over 13 voxels across.
constexpr float kRoundCellRadius = 12.0f;
// With the centre at 8.5 and a reach of 6.48, the cell spans voxels 3 to 14 along an axis, which
// leaves three free layers on each side for the outside medium.
constexpr int kRoundCellBox = 18;
// Reaches 0.54 * 6 = 3.24 voxels, half the cell's reach, so a shell of cytosol about three voxels
// thick remains around it.
constexpr float kNucleusRadius = 6.0f;

// A round cell at the point, with the regions "left" and "right" (two far
// sources of equal reach: each voxel goes to the nearer one) or one region
// "whole".
tes::Cell* addRoundCell(tes::Compartment& compartment, const tes::Vector3D<float>& at, const std::string& name,
                        bool halves) {
  tes::Cell* cell = addCell(compartment, at, kRoundCellRadius, name);
  if (halves) {
    const float far = 1000.0f;
    cell->addRegion(tes::Vector3D<float>(-far, 0, 0), 2.0f * far)->setLabel("left");
    cell->addRegion(tes::Vector3D<float>(far, 0, 0), 2.0f * far)->setLabel("right");
  } else {
    // The region source is centred on the cell and four times its radius, so the one label covers
    // the whole cell.
    cell->addRegion(tes::Vector3D<float>(0, 0, 0), 4.0f * kRoundCellRadius)->setLabel("whole");
  }
  return cell;
}

// width is the box's length along x and edge that along y and z. boxCentre(34, 18) is (16.5, 8.5,
// 8.5).
tes::Vector3D<float> boxCentre(int width, int edge) {
  return tes::Vector3D<float>(static_cast<float>(width - 1) / 2.0f, static_cast<float>(edge - 1) / 2.0f,
                              static_cast<float>(edge - 1) / 2.0f);
}

}  // namespace

tes::Compartment roundCellCompartment() {
  tes::Compartment compartment(kRoundCellBox, kRoundCellBox, kRoundCellBox);
  addRoundCell(compartment, boxCentre(kRoundCellBox, kRoundCellBox), "Cell", true);
  return compartment;
}

tes::Compartment nucleusRoundCellCompartment() {
  tes::Compartment compartment(kRoundCellBox, kRoundCellBox, kRoundCellBox);
  tes::Cell* cell = addRoundCell(compartment, boxCentre(kRoundCellBox, kRoundCellBox), "Cell", false);
  cell->addNucleus(tes::Vector3D<float>(0, 0, 0))->setRadius(kNucleusRadius);
  return compartment;
}

// The middle is at x = 16.5, so the cells are centred at 8.5 and 24.5 and take voxels 3 to 14 and
// 19 to 30. Four free layers part them and three remain at either end; a smaller width or shift
// eats into these gaps.
tes::Compartment twoCellsCompartment() {
  constexpr int width = 34;
  tes::Compartment compartment(width, kRoundCellBox, kRoundCellBox);
  const tes::Vector3D<float> middle = boxCentre(width, kRoundCellBox);
  addRoundCell(compartment, middle + tes::Vector3D<float>(-8, 0, 0), "Cell 1", false);
  addRoundCell(compartment, middle + tes::Vector3D<float>(8, 0, 0), "Cell 2", false);
  return compartment;
}

bool writeExampleRunFiles(const QString& folderPath, QString* error) {
  const QDir folder(folderPath);
  CountedIds ids;
  const tes::Compartment round = roundCellCompartment();
  const tes::Compartment nucleus = nucleusRoundCellCompartment();
  const tes::Compartment two = twoCellsCompartment();
  if (!saveGeometry(round, folder, QStringLiteral("round_cell.geo"), error) ||
      !saveGeometry(nucleus, folder, QStringLiteral("nucleus_cell.geo"), error) ||
      !saveGeometry(two, folder, QStringLiteral("two_cells.geo"), error))
    return false;

  {
    const tes::Cell& cell = *round.getCell(0);
    TesDescription description;
    description.ModelName = "abc_model.dbf";
    description.GeometryName = "round_cell.geo";
    description.InitialConditions = {entry("A", cell, "left", kRoundCellA), entry("B", cell, "right", kRoundCellB)};
    if (!saveWithAndWithoutProtocol(description, folder, QStringLiteral("abc_round_cell.sdc"),
                                    QStringLiteral("abc_protocol.sdc"), error))
      return false;
  }
  {
    // A and B in the cytosol around the nucleus, R on the cell's membrane.
    const tes::Cell& cell = *nucleus.getCell(0);
    TesDescription description;
    description.ModelName = "abc_model.dbf";
    description.GeometryName = "nucleus_cell.geo";
    description.InitialConditions = {entry("A", cell, "whole", kRoundCellA), entry("B", cell, "whole", kRoundCellB),
                                     entry("R", cell, "whole", kReceptorDensity)};
    if (!saveDescription(description, folder, QStringLiteral("abc_nucleus_cell.sdc"), error)) return false;
  }
  {
    // Receptors on both cells; the ligand, named with a concentration of 0
    // so that the network has it, is held outside the cells from kLigandFrom on.
    const tes::Cell& first = *two.getCell(0);
    const tes::Cell& second = *two.getCell(1);
    TesDescription description;
    description.ModelName = "receptor_ligand.dbf";
    description.GeometryName = "two_cells.geo";
    // Receptor entries are needed once per cell, while a single entry is enough to name the
    // ligand, so the first cell alone carries it.
    description.InitialConditions = {entry("R u", first, "whole", kReceptorDensity),
                                     entry("R u", second, "whole", kReceptorDensity), entry("L", first, "whole", 0.0)};
    auto ligand = std::make_unique<SetConstantConcentrationEvent>(nullptr, "L", kLigandOutside, nullptr, true);
    description.Protocol[EventTime(kLigandFrom, ligand->getPriority())] = ligand.get();
    const bool saved = saveDescription(description, folder, QStringLiteral("receptor_ligand.sdc"), error);
    // The result is kept in saved so that the map can be emptied before either return; ligand dies
    // at the end of this block.
    description.Protocol.clear();
    if (!saved) return false;
  }
  return true;
}

// --- many small cells

float latticeVoxelRadius(int edge, int perSide) {
  // Cells reach 0.4 of the spacing, so two neighbours use 0.8 of it and a fifth stays free. For an
  // edge of 40 with 4 cells per side the spacing is 10, the reach 4 and the gap 2. perSide must be
  // positive.
  return 0.4f * static_cast<float>(edge) / static_cast<float>(perSide);
}

tes::Compartment cellLatticeCompartment(int edge, int perSide, float voxelRadius) {
  tes::Compartment compartment(edge, edge, edge);
  const float spacing = static_cast<float>(edge) / static_cast<float>(perSide);
  // Owned voxels lie within 0.54 radii of a cell's centre.
  const float radius = voxelRadius / 0.54f;
  int number = 0;
  for (int i = 0; i < perSide; ++i)
    for (int j = 0; j < perSide; ++j)
      for (int k = 0; k < perSide; ++k) {
        // Puts a cell in the middle of its share of the box; the final 0.5 is there because voxel
        // centres start at 0. An edge of 40 with 4 per side gives 4.5, 14.5, 24.5 and 34.5,
        // equally far from both ends.
        const auto centre = [&](int n) { return spacing * (static_cast<float>(n) + 0.5f) - 0.5f; };
        tes::Cell* cell = addCell(compartment, tes::Vector3D<float>(centre(i), centre(j), centre(k)), radius,
                                  "Cell " + std::to_string(++number));
        cell->addRegion(tes::Vector3D<float>(0, 0, 0), 4.0f * radius)->setLabel("whole");
      }
  return compartment;
}

// writeLatticeModel creates the file and writeLatticeRunFiles refers to it, and both take the name
// from here so that they agree. The switch has no default, which lets compilers warn when a new
// model is not handled.
const char* latticeModelFile(LatticeModel model) {
  switch (model) {
    case LatticeModel::abc: return "abc_model.dbf";
    case LatticeModel::membraneChain: return "membrane_chain.dbf";
    case LatticeModel::membranePair: return "membrane_pair.dbf";
    case LatticeModel::membraneStates: return "membrane_states.dbf";
    case LatticeModel::receptorLigand: break;
  }
  return "receptor_ligand.dbf";
}

bool writeLatticeModel(const QString& folderPath, LatticeModel model) {
  const QString target = QDir(folderPath).filePath(QString::fromLatin1(latticeModelFile(model)));
  // An existing file is accepted by name without looking inside. After changing a chain model,
  // delete the old file or use a fresh folder. The check also matters for the copy below, since
  // QFile::copy does not overwrite.
  if (QFile::exists(target)) return true;
  switch (model) {
    // The number counts membrane species, two per state: 12 gives a chain of six states, 2 a
    // single state without transitions, and 24 twelve states, the most the writer accepts.
    case LatticeModel::membraneChain: return writeMembraneChainModel(target, 12);
    case LatticeModel::membranePair: return writeMembraneChainModel(target, 2);
    case LatticeModel::membraneStates: return writeMembraneChainModel(target, 24);
    case LatticeModel::abc:
    case LatticeModel::receptorLigand: break;
  }
  // The remaining two models are ready-made files, copied from the examples directory that the
  // build defines as a string literal. The result is false if the source cannot be copied.
  return QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/") + latticeModelFile(model), target);
}

// Writes lattice.geo and lattice.sdc and only names the model, which writeLatticeModel has to put
// in place. The file names do not depend on the arguments, so each variant needs its own folder.
bool writeLatticeRunFiles(const QString& folderPath, int edge, int perSide, bool cellShapes, QString* error,
                          LatticeModel model, const LatticeRunExtras& extras) {
  const QDir folder(folderPath);
  CountedIds ids;
  // A radius of zero or less in extras means the default for this spacing.
  const float radius = extras.voxelRadius > 0.0f ? extras.voxelRadius : latticeVoxelRadius(edge, perSide);
  const tes::Compartment lattice = cellLatticeCompartment(edge, perSide, radius);
  if (!saveGeometry(lattice, folder, QStringLiteral("lattice.geo"), error)) return false;
  TesDescription description;
  description.ModelName = latticeModelFile(model);
  description.GeometryName = "lattice.geo";
  description.ThePottsParameters.doPottsUpdate = cellShapes;
  // Owns the events while the protocol points at them. Growing the vector moves the unique_ptrs
  // but not the events, so pointers already in the map stay valid.
  std::vector<std::unique_ptr<SetConstantConcentrationEvent>> held;
  const auto holdOutside = [&](const std::string& complex) {
    held.push_back(std::make_unique<SetConstantConcentrationEvent>(nullptr, complex, kLigandOutside, nullptr, true));
    description.Protocol[EventTime(kLigandFrom, held.back()->getPriority())] = held.back().get();
  };
  switch (model) {
    case LatticeModel::receptorLigand:
      for (const tes::Cell* cell : lattice.getCells())
        description.InitialConditions.push_back(entry("R u", *cell, "whole", kReceptorDensity));
      // The ligand needs one entry to be part of the network; its amount of 0 means the supply
      // comes from the event held outside the cells.
      description.InitialConditions.push_back(entry("L", *lattice.getCell(0), "whole", 0.0));
      holdOutside("L");
      break;
    case LatticeModel::abc:
      for (const tes::Cell* cell : lattice.getCells()) {
        description.InitialConditions.push_back(entry("A", *cell, "whole", kAbcInitialA));
        description.InitialConditions.push_back(entry("B", *cell, "whole", kAbcInitialB));
        description.InitialConditions.push_back(entry("R", *cell, "whole", kReceptorDensity));
      }
      break;
    case LatticeModel::membraneChain:
    case LatticeModel::membranePair:
      for (const tes::Cell* cell : lattice.getCells()) {
        // The name "B" is the alias of the chain's first state, so the cells start with the later
        // states empty and the up rules fill them.
        description.InitialConditions.push_back(entry("A", *cell, "whole", kAbcInitialA));
        description.InitialConditions.push_back(entry("B", *cell, "whole", kReceptorDensity));
      }
      break;
    case LatticeModel::membraneStates:
      // Without A the binding rule has nothing to bind, so B just moves between its states, unless
      // the extras bring A in.
      for (const tes::Cell* cell : lattice.getCells())
        description.InitialConditions.push_back(entry("B", *cell, "whole", kReceptorDensity));
      break;
  }
  if (!extras.heldOutside.empty()) holdOutside(extras.heldOutside);
  if (!extras.pore.empty())
    for (const tes::Cell* cell : lattice.getCells()) {
      // A pore entry stores its amount in the concentration field and is marked by the flag.
      // Unlike the nucleus run, import keeps its default here.
      InitialBiochemistry pore = entry(extras.pore, *cell, "whole", kPoreAmount);
      pore.pore = true;
      description.InitialConditions.push_back(pore);
    }
  const bool saved = saveDescription(description, folder, QStringLiteral("lattice.sdc"), error);
  // held is declared after description and is therefore destroyed first, so the map has to be
  // emptied before the function returns.
  description.Protocol.clear();
  return saved;
}

}  // namespace Tessura::test

namespace Tessura::test {

// Close to writeLatticeRunFiles with the receptor model, but with smaller cells: a reach of a
// third of the spacing in place of 0.4. It writes the same two file names, so the two must not
// share a folder.
bool writeReceptorLatticeRun(const QString& folderPath, int edge, int perSide, QString* error) {
  const QDir folder(folderPath);
  CountedIds ids;
  tes::Compartment compartment(edge, edge, edge);
  const float spacing = static_cast<float>(edge) / static_cast<float>(perSide);
  // Owned voxels lie within 0.54 radii of a cell's centre: cells a third of
  // the spacing across, so that neighbours never touch.
  const float radius = spacing / 3.0f / 0.54f;
  for (int i = 0; i < perSide; ++i)
    for (int j = 0; j < perSide; ++j)
      for (int k = 0; k < perSide; ++k) {
        const auto centre = [spacing](int n) { return spacing * (static_cast<float>(n) + 0.5f) - 0.5f; };
        // The name is computed from the indices and matches the running number of
        // cellLatticeCompartment: from 1, with k changing fastest. For 3 per side, i = 1, j = 2, k
        // = 0 gives (1 * 3 + 2) * 3 + 0 + 1 = 16.
        tes::Cell* cell = addCell(compartment, tes::Vector3D<float>(centre(i), centre(j), centre(k)), radius,
                                  "Cell " + std::to_string((i * perSide + j) * perSide + k + 1));
        cell->addRegion(tes::Vector3D<float>(0, 0, 0), 4.0f * radius)->setLabel("whole");
      }
  // Saved after the loop so that the file holds the same cells and regions whose ids the entries
  // below use.
  if (!saveGeometry(compartment, folder, QStringLiteral("lattice.geo"), error)) return false;

  TesDescription description;
  description.ModelName = "receptor_ligand.dbf";
  description.GeometryName = "lattice.geo";
  for (const tes::Cell* cell : compartment.getCells())
    description.InitialConditions.push_back(entry("R u", *cell, "whole", kReceptorDensity));
  // Named with a concentration of 0 so that the network has the ligand.
  description.InitialConditions.push_back(entry("L", *compartment.getCell(0), "whole", 0.0));
  auto ligand = std::make_unique<SetConstantConcentrationEvent>(nullptr, "L", kLigandOutside, nullptr, true);
  description.Protocol[EventTime(kLigandFrom, ligand->getPriority())] = ligand.get();
  const bool saved = saveDescription(description, folder, QStringLiteral("lattice.sdc"), error);
  // Empties the map before ligand goes out of scope, on a failed save as well.
  description.Protocol.clear();
  return saved;
}

}  // namespace Tessura::test
