/*
 * Builds two tables that map an element's path to what the element may hold, one for a simulation
 * description and one for a results archive. Small helpers fill in a recurring shape, such as a
 * list, an event or an observed value, below a path their caller passes, and write only to the map
 * they are handed. The results table copies the description's table under the prefix
 * "tesDescription/" and adds event lists and observed values, so a change to a description element
 * reaches both. Each table is wrapped in a format object on first use, which later calls share.
 */
#include "tesSimulator/simulation/description_declarations.h"

#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/simulation/tes_description.h"

#include "geometry/geometry_id.h"

#include <limits>
#include <stdexcept>

namespace Tessura {

namespace {

using tes::DeclaredValue;
using tes::NumberRange;

// Only the success of the parse counts here; the parsed id itself is dropped. It is passed as the
// check for the cell and region ids of an initial condition.
bool isGeometryId(const std::string& text) { return tes::parseGeometryId(text).has_value(); }

// The range gets a name and no bounds of its own, for quantities whose sign is left open, such as
// priorities, binding strengths and ids.
NumberRange anyNumber(const QString& quantity) { return NumberRange{quantity}; }

// A container as the archive writes it: the count and item version, then
// the entries, each an element "item".
void declareList(std::map<std::string, DeclaredValue>& table, const std::string& path, const DeclaredValue& entry,
                 bool hashed = false) {
  // For the path "Protocol" this makes "Protocol", "Protocol/count", "Protocol/item_version" and
  // "Protocol/item". All entries share the one path ending in "item", so a declaration there holds
  // for each of them. Elements inside an entry are not declared here; the caller adds them below
  // "/item".
  table[path] = DeclaredValue::group();
  table[path + "/count"] = DeclaredValue::count(QStringLiteral("the number of entries"));
  table[path + "/item_version"] = DeclaredValue::count(QStringLiteral("the entries' version"));
  // Hashed containers carry one more number, which readHashSequence reads between the count and
  // the item version. Without this flag that element would have no declaration.
  if (hashed) table[path + "/bucket_count"] = DeclaredValue::count(QStringLiteral("the number of buckets"));
  table[path + "/item"] = entry;
}

// The base of every protocol event.
void declareEventBase(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  // These are the three elements readEventBase reads. The path passed in is that of the base
  // element itself, so callers append "/Event" to the path of the event.
  table[path] = DeclaredValue::group();
  table[path + "/periodic"] = DeclaredValue::flag(QStringLiteral("whether the event repeats"));
  table[path + "/period"] =
      DeclaredValue::real(QStringLiteral("the event's period"), NumberRange::zeroOrMore(QStringLiteral("a period")));
  table[path + "/priority"] = DeclaredValue::real(QStringLiteral("the event's priority"), anyNumber(QStringLiteral("a priority")));
}

// The key of a schedule entry: when, and the priority among events of that time.
void declareEventTime(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  // The priority stands here as well as in the event's own base element, so the two paths are
  // declared separately.
  table[path] = DeclaredValue::group();
  table[path + "/time"] =
      DeclaredValue::real(QStringLiteral("the event's time"), NumberRange::zeroOrMore(QStringLiteral("a time")));
  table[path + "/priority"] =
      DeclaredValue::real(QStringLiteral("the event's priority"), anyNumber(QStringLiteral("a priority")));
}

// The element holding an event of a kind a description holds (the class's
// own elements below it; a reference to an event read before holds none).
void declareEvent(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  // The table knows paths, not classes, so the elements of all the description's event kinds are
  // declared side by side under one path. Which of them may occur together, and in what order, is
  // decided by ArchiveStructure::readEventContent from the class id.
  table[path] = DeclaredValue::group();
  declareEventBase(table, path + "/Event");
  // An observation's observable: a place in the grid, or the whole state.
  const std::string observable = path + "/observable";
  // Both forms of an observable are covered. The plain form has just "Observable", while the grid
  // form nests that inside "PointObservable" and adds "location". The groups hold no value
  // themselves, only elements.
  for (const std::string& group : {observable, observable + "/Observable", observable + "/PointObservable",
                                   observable + "/PointObservable/Observable", observable + "/location"}) {
    table[group] = DeclaredValue::group();
  }
  for (const char* axis : {"x", "y", "z"}) {
    table[observable + "/location/" + axis] = DeclaredValue::integer(
        QStringLiteral("the observed place's grid index"), NumberRange::zeroOrMore(QStringLiteral("a grid index")));
  }
  // Setting a concentration, once or held constant.
  const QString complexName = QStringLiteral("the complex it sets");
  // The name is declared at two depths because the two kinds of event store it differently. An
  // event that sets a concentration once has it directly below the event, and one that holds it
  // constant has it inside the nested "SetConcentrationEvent", along with the event base.
  table[path + "/ComplexName"] = DeclaredValue::text(complexName, QStringLiteral("a complex without a name"));
  table[path + "/SetConcentrationEvent"] = DeclaredValue::group();
  declareEventBase(table, path + "/SetConcentrationEvent/Event");
  table[path + "/SetConcentrationEvent/ComplexName"] =
      DeclaredValue::text(complexName, QStringLiteral("a complex without a name"));
  // The concentration, the frozen flag and the region name belong to the constant kind alone; they
  // follow its nested "SetConcentrationEvent" element.
  table[path + "/concentration"] = DeclaredValue::real(
      QStringLiteral("the concentration it sets"), NumberRange::zeroOrMore(QStringLiteral("a concentration")));
  table[path + "/frozen"] = DeclaredValue::flag(QStringLiteral("whether it holds the concentration"));
  // The event binds an empty name to the space outside the cells; another
  // name must be a region of the run, checked once the geometry is loaded.
  table[path + "/regionName"] =
      DeclaredValue::text(QStringLiteral("the region it sets"), QStringLiteral("the space outside the cells"));
}

// The paths leave out the root element's name, so "ModelName" is a complete path. That lets
// resultsDeclarationTable put its own prefix in front of each one. A fresh map is returned on each
// call, so the two formats share no storage.
std::map<std::string, DeclaredValue> declarations() {
  std::map<std::string, DeclaredValue> table;
  const QString noFile = QStringLiteral("no file chosen yet");
  table["ModelName"] = DeclaredValue::text(QStringLiteral("the model file"), noFile);
  table["GeometryName"] = DeclaredValue::text(QStringLiteral("the geometry file"), noFile);

  // The path of one entry, which must match the "/item" that declareList appends.
  const std::string condition = "InitialConditions/item";
  declareList(table, "InitialConditions", DeclaredValue::entry(QStringLiteral("initial condition"), "Complex"));
  // A name the model lacks is refused when the run is built, where the model is known.
  table[condition + "/Complex"] = DeclaredValue::text(QStringLiteral("the complex"), QStringLiteral("a complex without a name"));
  table[condition + "/CellId"] = DeclaredValue::id(QStringLiteral("the cell"), isGeometryId);
  table[condition + "/RegionId"] = DeclaredValue::id(QStringLiteral("the region"), isGeometryId);
  // The file stores the number and the words are what it stands for, so 0 means the cytosol and 1
  // the nucleus.
  table[condition + "/Organelle"] = DeclaredValue::code(
      QStringLiteral("the organelle"), {{0, QStringLiteral("the cell's cytosol")}, {1, QStringLiteral("the nucleus")}});
  table[condition + "/Concentration"] = DeclaredValue::real(
      QStringLiteral("the concentration or amount"), NumberRange::zeroOrMore(QStringLiteral("a concentration")));
  table[condition + "/pore"] = DeclaredValue::flag(QStringLiteral("whether it is a pore"));
  table[condition + "/import"] = DeclaredValue::flag(QStringLiteral("whether the pore imports"));

  const std::string potts = "ThePottsParameters";
  // One range serves the three conservation and coherence weights, so a change to it moves the
  // limits of all three.
  const NumberRange weights = NumberRange::zeroOrMore(QStringLiteral("a weight"));
  table[potts] = DeclaredValue::group();
  table[potts + "/areaConservation"] = DeclaredValue::real(QStringLiteral("the Potts weight of the surface"), weights);
  table[potts + "/volumeConservation"] = DeclaredValue::real(QStringLiteral("the Potts weight of the volume"), weights);
  table[potts + "/coherence"] = DeclaredValue::real(QStringLiteral("the Potts weight of coherence"), weights);
  // The direction term pulls either way.
  table[potts + "/direction"] = DeclaredValue::real(QStringLiteral("the Potts direction term"), anyNumber(QStringLiteral("a direction term")));
  table[potts + "/polarizationComplex"] =
      DeclaredValue::text(QStringLiteral("the polarizing complex"), QStringLiteral("no polarization"));
  // The smallest period is checked where the Potts event runs (doPottsUpdate).
  table[potts + "/morphologyStepSize"] = DeclaredValue::real(QStringLiteral("the Potts event's period"),
                                                             NumberRange::zeroOrMore(QStringLiteral("a period")));
  // The upper limit is a constant of TesDescription, not a literal, and the lower one is 0. Other
  // code can get the same bounds through declaredDescriptionValue.
  table[potts + "/surfaceFraction"] =
      DeclaredValue::real(QStringLiteral("the Potts share of membrane elements tried per step"),
                          NumberRange::between(QStringLiteral("a share"), 0, TesDescription::kLargestSurfaceFraction));
  // The stored number is the enumerator's value. Renumbering the enumeration would therefore
  // change which words belong to a number in a saved file.
  table[potts + "/theRedistributionType"] = DeclaredValue::code(
      QStringLiteral("the Potts redistribution"), {{ChangingMembranes, QStringLiteral("Changing Membranes")},
                                                   {NextNeighbors, QStringLiteral("Next Neighbors")},
                                                   {Reconstitute, QStringLiteral("Reconstitute")},
                                                   {ReconstituteKeepNeighbors, QStringLiteral("Reconst. keep Nb.")}});
  const std::string binding = potts + "/BindingTerms/item";
  declareList(table, potts + "/BindingTerms", DeclaredValue::entry(QStringLiteral("binding term")));
  // A binding term joins at most two partners, and keeps each property of theirs in an array of
  // its own. For "sites" this declares "sites", "sites/count" from 0 to 2, and "sites/item", which
  // both partners share. declareList does not fit, because these arrays have no item version;
  // readArray reads none either.
  const auto declarePair = [&table, &binding](const char* name, const DeclaredValue& each) {
    table[binding + "/" + name] = DeclaredValue::group();
    table[binding + "/" + name + "/count"] = DeclaredValue::integer(QStringLiteral("the number of partners"),
                                                                    NumberRange::between(QStringLiteral("a count"), 0, 2));
    table[binding + "/" + name + "/item"] = each;
  };
  declarePair("molecules", DeclaredValue::text(QStringLiteral("a partner's molecule"), QStringLiteral("no molecule")));
  // Components and sites appear both as a number and, in the array after it, as a name. The
  // numbers have no limits here.
  declarePair("components", DeclaredValue::integer(QStringLiteral("a partner's component"), anyNumber(QStringLiteral("a component"))));
  declarePair("componentName", DeclaredValue::text(QStringLiteral("a partner's component"), QStringLiteral("no component")));
  declarePair("sites", DeclaredValue::integer(QStringLiteral("a partner's site"), anyNumber(QStringLiteral("a site"))));
  declarePair("siteName", DeclaredValue::text(QStringLiteral("a partner's site"), QStringLiteral("no site")));
  // A binding strength pulls either way.
  table[binding + "/strength"] = DeclaredValue::real(QStringLiteral("the binding strength"), anyNumber(QStringLiteral("a strength")));
  table[potts + "/doPottsUpdate"] = DeclaredValue::flag(QStringLiteral("whether cells change shape"));
  // An entry is a pointer to a term, whose class id and object id are attributes checked by
  // readPointer. The scale is the one element declared inside it.
  declareList(table, potts + "/pottsterms", DeclaredValue::entry(QStringLiteral("Potts term")));
  table[potts + "/pottsterms/item/potts_scale"] =
      DeclaredValue::real(QStringLiteral("the Potts term's scale"), anyNumber(QStringLiteral("a scale")));

  // The range begins at 1, so a largest size of 0 lies outside it.
  table["maxComplexSize"] = DeclaredValue::integer(
      QStringLiteral("the largest complex size"),
      NumberRange::between(QStringLiteral("the largest complex size"), 1, TesDescription::kLargestComplexSizeBound));

  // The last argument asks for the bucket count, since this map is read with readHashSequence.
  declareList(table, "ParameterMap", DeclaredValue::entry(QStringLiteral("rate factor entry"), "first"), true);
  // A rule named twice keeps its first factor.
  table["ParameterMap/item/first"] = DeclaredValue::text(QStringLiteral("the rule"), QStringLiteral("a rule without an id"));
  table["ParameterMap/item/second"] =
      DeclaredValue::real(QStringLiteral("the rate factor"), NumberRange::zeroOrMore(QStringLiteral("a rate factor")));

  // Each entry is a pair: "first" holds the time and priority it is sorted under, and "second" the
  // event. readEventTimeAndEvent reads them in that order.
  declareList(table, "Protocol", DeclaredValue::entry(QStringLiteral("protocol event")));
  declareEventTime(table, "Protocol/item/first");
  declareEvent(table, "Protocol/item/second");

  table["simulationRunId"] = DeclaredValue::integer(QStringLiteral("the run's id"), anyNumber(QStringLiteral("a run id")));
  return table;
}

// An event of any kind a results archive holds: those of a description and
// the export of the cell surfaces.
void declareResultsEvent(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  // The file name is added here and not in declareEvent, so the description's own table has no
  // such element. This agrees with descriptionEventClasses, which lists no export event.
  declareEvent(table, path);
  table[path + "/baseFileName"] =
      DeclaredValue::text(QStringLiteral("the exported file's name"), QStringLiteral("no file"));
}

// Amounts of species in an element: its volume or area, then an amount per
// species' name.
void declareAbundance(std::map<std::string, DeclaredValue>& table, const std::string& path, const QString& extent) {
  // The path itself is not declared here. The caller does that, as a group for a volume element
  // and as a list entry for a membrane element.
  table[path + "/extent"] = DeclaredValue::group();
  table[path + "/extent/value"] = DeclaredValue::real(extent, NumberRange::zeroOrMore(QStringLiteral("an extent")));
  declareList(table, path + "/Abundance", DeclaredValue::entry(QStringLiteral("amount"), QStringLiteral("first")));
  table[path + "/Abundance/item/first"] =
      DeclaredValue::text(QStringLiteral("the species"), QStringLiteral("a species without a name"));
  // An integration step leaves amounts a little below zero now and then.
  table[path + "/Abundance/item/second"] =
      DeclaredValue::real(QStringLiteral("the amount"), anyNumber(QStringLiteral("an amount")));
}

// A value an observation made: a point's amounts, the state or right-hand
// side (a vector), the Jacobian (a matrix by columns).
void declareValue(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  table[path] = DeclaredValue::group();
  table[path + "/Value"] = DeclaredValue::group();
  table[path + "/Value/time"] =
      DeclaredValue::real(QStringLiteral("the value's time"), NumberRange::zeroOrMore(QStringLiteral("a time")));
  // A point has one volume element, so its amounts stand directly below the name. The surface
  // names further down hold a list, one entry for each membrane element, and the amounts move one
  // level deeper, under "/item".
  for (const char* volume : {"VolumeMoleculeConcentrations", "VolumeComplexConcentrations",
                             "VolumeComplexWithMoleculeConcentrations", "VolumePatternConcentrations"}) {
    table[path + "/" + volume] = DeclaredValue::group();
    declareAbundance(table, path + "/" + volume, QStringLiteral("the element's volume"));
  }
  for (const char* surface : {"SurfaceMoleculeConcentrations", "SurfaceComplexConcentrations",
                              "SurfaceComplexWithMoleculeConcentrations", "SurfacePatternConcentrations"}) {
    declareList(table, path + "/" + surface, DeclaredValue::entry(QStringLiteral("membrane element")));
    declareAbundance(table, path + "/" + surface + "/item", QStringLiteral("the membrane element's area"));
  }
  // A vector's numbers, or a matrix's columns under the same names: each a
  // list of (row, number) entries, whose elements follow.
  declareList(table, path + "/data",
              DeclaredValue::real(QStringLiteral("a variable's value"), anyNumber(QStringLiteral("a value"))));
  // The same path serves two shapes. In a vector "data/item" is itself a number; in a matrix it is
  // a column with its own count and version, and a number sits at "data/item/item/second" with its
  // row beside it in "first".
  table[path + "/data/item/count"] = DeclaredValue::count(QStringLiteral("the number of entries"));
  table[path + "/data/item/item_version"] = DeclaredValue::count(QStringLiteral("the entries' version"));
  table[path + "/data/item/item"] = DeclaredValue::entry(QStringLiteral("matrix entry"));
  table[path + "/data/item/item/first"] =
      DeclaredValue::integer(QStringLiteral("the entry's row"), NumberRange::zeroOrMore(QStringLiteral("a row")));
  table[path + "/data/item/item/second"] =
      DeclaredValue::real(QStringLiteral("the entry's value"), anyNumber(QStringLiteral("a value")));
  declareList(table, path + "/annotation",
              DeclaredValue::text(QStringLiteral("a variable's species"), QStringLiteral("a species without a name")));
}

std::map<std::string, DeclaredValue> resultsDeclarationTable() {
  std::map<std::string, DeclaredValue> table;
  table["tesDescription"] = DeclaredValue::group();
  // Each description path is copied with the prefix, so "ModelName" becomes
  // "tesDescription/ModelName" and keeps the same limits and words.
  for (const auto& [path, declared] : declarations()) table["tesDescription/" + path] = declared;
  // The description inside a results archive may also hold export events in its protocol. This
  // writes the event's paths again and adds "baseFileName" to them.
  declareResultsEvent(table, "tesDescription/Protocol/item/second");

  table["eventList"] = DeclaredValue::group();
  declareList(table, "eventList/registredEvents", DeclaredValue::entry(QStringLiteral("registered event")));
  declareResultsEvent(table, "eventList/registredEvents/item");
  // Both lists hold pairs of a time and an event, unlike the registered events above, whose
  // entries are the events themselves.
  for (const auto& [name, words] : {std::pair<std::string, QString>{"scheduledEvents", QStringLiteral("scheduled event")},
                                    {"occuredEvents", QStringLiteral("event that happened")}}) {
    const std::string list = "eventList/" + name;
    declareList(table, list, DeclaredValue::entry(words));
    declareEventTime(table, list + "/item/first");
    declareResultsEvent(table, list + "/item/second");
  }

  // A hashed map from the observing event to the value it made, hence the bucket count.
  declareList(table, "observedResults", DeclaredValue::entry(QStringLiteral("observed value")), true);
  declareResultsEvent(table, "observedResults/item/first");
  declareValue(table, "observedResults/item/second");
  return table;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Initialization of a local static is safe when several threads make the first call.
const tes::DeclaredFormat& resultsDeclarations() {
  static const tes::DeclaredFormat format("SimulationResults", resultsDeclarationTable());
  return format;
}

// Built once on first use, like the results format, and separate from it.
const tes::DeclaredFormat& descriptionDeclarations() {
  static const tes::DeclaredFormat format("TesDescription", declarations());
  return format;
}

// Looks only in the description's table, with paths that omit the root element. A path that exists
// just in a results archive, such as "eventList", throws. The reference points into the static
// format and stays valid.
const tes::DeclaredValue& declaredDescriptionValue(const std::string& path) {
  const tes::DeclaredValue* declared = descriptionDeclarations().find(path);
  if (declared == nullptr) throw std::logic_error("the description declares no element " + path);
  return *declared;
}

}  // namespace Tessura
