/*
 * Checks that a description written to its file and read back is the same, and that a refused load
 * or save leaves the rest as it was. The fixture builds one rich description and a temporary
 * folder; most tests save that description, replace a piece of the saved text, load the result and
 * compare fields, the refusal text or the bytes of a second save. Because the replaced pieces are
 * found by their exact stored text, the values in the fixture and the anchors in the tests must
 * change together. Events are raw pointers that a test frees itself after its last save or
 * comparison, while Potts terms built by a test stay with the test. The last part loads randomly
 * damaged files in a loop and holds them to the same rules.
 */
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/simulation/description_declarations.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observables.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

// Reads in binary mode so that line ends and bytes in any script come back as stored, which the
// byte comparisons of two saves rest on. A file that cannot be opened gives an empty string rather
// than an error, so callers notice it through a later search or comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces what the file held before, so one name can be used again for each case of a loop. The
// stream closes when the function returns, and the text is therefore on disk before the caller
// loads it.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A refusal of the text check without the line it names.
std::string withoutLine(const std::string& refusal) {
  return std::regex_replace(refusal, std::regex("^line [0-9]+: "), "");
}

std::string dataPath(const std::string& name) { return std::string(TES_SIMULATION_TEST_DATA) + "/" + name; }

// The start tags of the archive's content, in order.
std::vector<std::string> elementNames(const std::string& text) {
  std::vector<std::string> names;
  // A letter or underscore must follow the bracket, so end tags, the XML declaration and the
  // DOCTYPE do not match. The space or bracket after the name ends it, whether attributes follow
  // or not. A name with a digit in it would be missed.
  const std::regex tag("<([A-Za-z_]+)[ >]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
    // The wrapper around the whole archive is left out, so the list begins with the description's
    // own element.
    if ((*it)[1] != "boost_serialization") names.push_back((*it)[1]);
  }
  return names;
}

// Starts from sixteen zero bytes and sets the first and the last. For example id(1, 2) is written
// as 01000000-0000-0000-0000-000000000002, a text that later tests look for in the file.
tes::GeometryId id(unsigned char first, unsigned char last) {
  tes::GeometryId result{};
  result.data[0] = first;
  result.data[15] = last;
  return result;
}

// The events of a loaded protocol belong to no one until a run registers them;
// an event listed at several times is deleted once.
void deleteProtocolEvents(TesDescription& d, const Event* kept = nullptr) {
  // The set starts with the event to spare, so inserting that event reports a duplicate and skips
  // the delete. A test passes its own stack event here when the loaded file may have left it in
  // the protocol. With the default null pointer, empty entries are skipped in the same way.
  std::set<const Event*> deleted = {kept};
  for (auto& entry : d.Protocol) {
    if (deleted.insert(entry.second).second) delete entry.second;
  }
  // The entries now point to freed events, so they are dropped at once; a second call on the same
  // description then finds nothing to delete.
  d.Protocol.clear();
}

// Compares the common part first, then the parts of the two setter classes. The class name check
// does not stop the function, so if b is of another class the reference cast throws std::bad_cast
// and the test fails there. The two casts stand in separate blocks, not in an else, so an event
// that is of both classes has both parts compared.
void expectSameEvent(const Event& a, const Event& b) {
  EXPECT_EQ(a.className(), b.className());
  EXPECT_EQ(a.isPeriodic(), b.isPeriodic());
  EXPECT_EQ(a.getPeriod(), b.getPeriod());
  EXPECT_EQ(a.getPriority(), b.getPriority());
  if (const auto* setA = dynamic_cast<const SetConcentrationEvent*>(&a)) {
    const auto& setB = dynamic_cast<const SetConcentrationEvent&>(b);
    EXPECT_EQ(setA->getComplexName(), setB.getComplexName());
  }
  if (const auto* constA = dynamic_cast<const SetConstantConcentrationEvent*>(&a)) {
    const auto& constB = dynamic_cast<const SetConstantConcentrationEvent&>(b);
    EXPECT_EQ(constA->getConcentration(), constB.getConcentration());
    EXPECT_EQ(constA->isFrozen(), constB.isFrozen());
    EXPECT_EQ(constA->getRegionName(), constB.getRegionName());
  }
}

// Every archived field; doubles compare as numbers.
void expectSameDescription(const TesDescription& a, const TesDescription& b) {
  // The path of the file is left out on purpose of the comparison, since a description built in
  // memory and its loaded twin differ there. The ASSERT lines leave this helper only, not the
  // calling test, so a caller goes on after a size mismatch.
  EXPECT_EQ(a.ModelName, b.ModelName);
  EXPECT_EQ(a.GeometryName, b.GeometryName);
  ASSERT_EQ(a.InitialConditions.size(), b.InitialConditions.size());
  for (std::size_t i = 0; i < a.InitialConditions.size(); ++i) {
    EXPECT_EQ(a.InitialConditions[i], b.InitialConditions[i]) << i;
    EXPECT_EQ(a.InitialConditions[i].Concentration, b.InitialConditions[i].Concentration) << i;
  }
  EXPECT_EQ(a.ParameterMap, b.ParameterMap);
  ASSERT_EQ(a.Protocol.size(), b.Protocol.size());
  // Both protocols are walked in step, and the size check above keeps the second iterator from
  // running past its end. Neither side may hold a null event, because the pointers are followed to
  // compare the events themselves rather than their addresses.
  for (auto ia = a.Protocol.begin(), ib = b.Protocol.begin(); ia != a.Protocol.end(); ++ia, ++ib) {
    EXPECT_EQ(ia->first, ib->first);
    expectSameEvent(*ia->second, *ib->second);
  }
  EXPECT_EQ(a.simulationRunId, b.simulationRunId);
  EXPECT_EQ(a.maxComplexSize, b.maxComplexSize);
  const PottsParameters& pa = a.ThePottsParameters;
  const PottsParameters& pb = b.ThePottsParameters;
  EXPECT_EQ(pa.areaConservation, pb.areaConservation);
  EXPECT_EQ(pa.volumeConservation, pb.volumeConservation);
  EXPECT_EQ(pa.coherence, pb.coherence);
  EXPECT_EQ(pa.direction, pb.direction);
  EXPECT_EQ(pa.polarizationComplex, pb.polarizationComplex);
  EXPECT_EQ(pa.morphologyStepSize, pb.morphologyStepSize);
  EXPECT_EQ(pa.surfaceFraction, pb.surfaceFraction);
  EXPECT_EQ(pa.theRedistributionType, pb.theRedistributionType);
  ASSERT_EQ(pa.BindingTerms.size(), pb.BindingTerms.size());
  // The names and the strength are compared one by one beside the comparison of whole terms, so a
  // difference in one of them shows up even if the term's own equality does not look at it.
  for (std::size_t i = 0; i < pa.BindingTerms.size(); ++i) {
    const BindingTerm& ta = pa.BindingTerms[i];
    const BindingTerm& tb = pb.BindingTerms[i];
    EXPECT_EQ(ta, tb);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(ta.componentName[k], tb.componentName[k]);
      EXPECT_EQ(ta.siteName[k], tb.siteName[k]);
    }
    EXPECT_EQ(ta.strength, tb.strength);
  }
  EXPECT_EQ(pa.doPottsUpdate, pb.doPottsUpdate);
  ASSERT_EQ(pa.pottsterms.size(), pb.pottsterms.size());
  for (std::size_t i = 0; i < pa.pottsterms.size(); ++i) {
    EXPECT_EQ(pa.pottsterms[i]->potts_scale, pb.pottsterms[i]->potts_scale);
  }
}

// GoogleTest makes a new fixture for each test, so the folder starts empty and goes away with the
// test. The terms kept here are the ones a filled description points to; a description local to
// the test body is destroyed before them, so its pointers stay valid for as long as it lives.
class DescriptionFile : public testing::Test {
 protected:
  // Returns a new string, so the pointer in path("x").c_str() holds until the end of the full
  // expression, such as the load or save call it is passed to. It must not be stored for later
  // use.
  std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

  // A description that uses every record, odd texts and awkward numbers.
  void fill(TesDescription& d) {
    // The caller frees the events made below with deleteProtocolEvents(), while the Potts terms
    // stay with the fixture. This name carries an ampersand, angle brackets and quotes, so the
    // writer has to escape them and the reader has to turn them back.
    d.ModelName = "models/A & <B> \"q\".dbf";
    d.GeometryName = "one_cell.geo";
    InitialBiochemistry volume;
    volume.Complex = "EGF";
    volume.CellId = id(1, 2);
    volume.RegionId = id(3, 4);
    volume.Organelle = 1;
    // One third has no exact binary form, so it comes back equal only if enough digits are
    // written. It is stored as 3.33333333333333315e-01, and that text is also how later tests find
    // initial condition 0 in the file.
    volume.Concentration = 1.0 / 3.0;
    d.InitialConditions.push_back(volume);
    InitialBiochemistry pore = volume;
    // The second entry has no complex name, so a refusal calls it plain "initial condition 1",
    // without a name in brackets. Its amount differs from that of the first entry, which lets a
    // text search tell the two apart.
    pore.Complex = "";
    pore.pore = true;
    pore.import = true;
    pore.Concentration = 2.9;
    d.InitialConditions.push_back(pore);
    d.ParameterMap["cai-1"] = 2.0;
    d.ParameterMap["trn-1"] = 0.0;
    d.simulationRunId = 42;
    d.maxComplexSize = 3;
    PottsParameters& p = d.ThePottsParameters;
    p.areaConservation = 0.1;
    // Needs an exponent of three digits, near the low end of what a double can hold; it is stored
    // as 2.49999999999999998e-300.
    p.volumeConservation = 2.5e-300;
    p.coherence = 7.0;
    p.direction = 0.3;
    p.polarizationComplex = "pEGFR";
    p.morphologyStepSize = 2.0;
    p.surfaceFraction = 0.25;
    p.theRedistributionType = Reconstitute;
    // The opposite of the default, which a fresh description writes as 1, so a loader that skipped
    // this element would be noticed.
    p.doPottsUpdate = false;
    BindingTerm term;
    term.molecules[0] = "EGFR";
    term.molecules[1] = "EGF";
    term.componentName[0] = "ext";
    term.componentName[1] = "rb";
    term.components[1] = 2;
    term.sites[0] = 1;
    term.siteName[0] = "L";
    term.siteName[1] = "R";
    term.strength = 1e-12;
    p.BindingTerms.push_back(term);
    p.BindingTerms.push_back(BindingTerm());
    for (double scale : {0.5, 2.0}) {
      // Each term is allocated on its own, so its address stays the same when the vector grows;
      // the description holds that raw address.
      terms_.push_back(std::make_unique<PottsTerm>());
      terms_.back()->potts_scale = scale;
      p.addPottsTerm(terms_.back().get());
    }
    auto* ui = new UiEvent(nullptr);
    ui->setPeriodic(true);
    ui->setPeriod(0.5);
    // The entries are added out of order, but the protocol sorts them by time. The file therefore
    // holds InitEvent at 0 as event 0, this one at 0.5 as event 1, SetConcentrationEvent at 1 as
    // event 2, the constant one at 2 as event 3 and PottsEvent at 10 as event 4. The event numbers
    // in the expected refusals follow this order.
    d.Protocol[EventTime(0.5, 1000.0)] = ui;
    d.Protocol[EventTime(10.0, 0.0)] = new PottsEvent(nullptr);
    d.Protocol[EventTime(0.0, 2.0)] = new InitEvent(nullptr);
    d.Protocol[EventTime(1.0, 0.0)] = new SetConcentrationEvent(nullptr, "EGF");
    auto* fixed = new SetConstantConcentrationEvent(nullptr, "cpa-2", 1e-6, nullptr, true);
    // The event has a priority of its own beside the one in its key; both are 3 here. A
    // damaged-file case that aims at the event's own value has to include the closing Event tag in
    // its search text.
    fixed->setPriority(3.0);
    d.Protocol[EventTime(2.0, 3.0)] = fixed;
  }

  QTemporaryDir dir_;
  std::vector<std::unique_ptr<PottsTerm>> terms_;
};

TEST_F(DescriptionFile, ADefaultDescriptionRoundTripsInTheLayoutOfTheFile) {
  const TesDescription original;
  ASSERT_TRUE(original.save(path("default.sdc").c_str()));
  const std::string text = readFile(path("default.sdc"));
  // The order is part of the file format, so a field moved in the writer fails here. An empty list
  // still writes its count and item version, and the parameter map writes a bucket count between
  // the two.
  const std::vector<std::string> expected = {
      "TesDescription", "ModelName", "GeometryName", "InitialConditions", "count", "item_version",
      "ThePottsParameters", "areaConservation", "volumeConservation", "coherence", "direction",
      "polarizationComplex", "morphologyStepSize", "surfaceFraction", "theRedistributionType", "BindingTerms",
      "count", "item_version", "doPottsUpdate", "pottsterms", "count", "item_version", "maxComplexSize",
      "ParameterMap", "count", "bucket_count", "item_version", "Protocol", "count", "item_version",
      "simulationRunId"};
  EXPECT_EQ(elementNames(text), expected);
  EXPECT_NE(text.find("<TesDescription class_id=\"0\" tracking_level=\"0\" version=\"2\">"), std::string::npos);
  // Class ids depend on the content: with no initial conditions the Potts parameters get id 8,
  // while in the filled description the first initial condition takes 8 and they get 9. An anchor
  // copied from one file may therefore not exist in the other.
  EXPECT_NE(text.find("<ThePottsParameters class_id=\"8\" tracking_level=\"0\" version=\"2\">"), std::string::npos);
  EXPECT_NE(text.find("<maxComplexSize>6</maxComplexSize>"), std::string::npos);
  EXPECT_NE(text.find("<simulationRunId>-1</simulationRunId>"), std::string::npos);
  EXPECT_NE(text.find("<doPottsUpdate>1</doPottsUpdate>"), std::string::npos);

  TesDescription loaded;
  // The saved model name is empty, so this value must be overwritten by an empty one; a loader
  // that skipped empty texts would leave it standing.
  loaded.ModelName = "replaced";
  ASSERT_TRUE(loaded.load(path("default.sdc").c_str()));
  EXPECT_EQ(loaded.filePath, path("default.sdc"));
  expectSameDescription(original, loaded);
  ASSERT_TRUE(loaded.save(path("again.sdc").c_str()));
  // Comparing the bytes of a second save also covers what the field comparison leaves out, such as
  // class ids, versions and the number format.
  EXPECT_EQ(readFile(path("again.sdc")), text);
}

TEST_F(DescriptionFile, EveryRecordRoundTrips) {
  TesDescription original;
  fill(original);
  ASSERT_TRUE(original.save(path("full.sdc").c_str()));
  const std::string text = readFile(path("full.sdc"));
  // Event classes take their ids in the order of registration; the Potts terms,
  // the first classes read through pointers after them, follow the containers.
  EXPECT_NE(text.find("<second class_id=\"4\" tracking_level=\"1\" version=\"0\" object_id=\"_"), std::string::npos);
  EXPECT_NE(text.find("<second class_id=\"6\" tracking_level=\"1\" version=\"0\" object_id=\"_"), std::string::npos);
  // An empty text is written as a start tag and an end tag. The short form with a slash is one of
  // the refused inputs further down, so the writer must not change to it.
  EXPECT_NE(text.find("<regionName></regionName>"), std::string::npos);
  EXPECT_NE(text.find("<ModelName>models/A &amp; &lt;B&gt; &quot;q&quot;.dbf</ModelName>"), std::string::npos);
  EXPECT_NE(text.find("<CellId>01000000-0000-0000-0000-000000000002</CellId>"), std::string::npos);

  TesDescription loaded;
  ASSERT_TRUE(loaded.load(path("full.sdc").c_str()));
  expectSameDescription(original, loaded);
  // A loaded event is not yet tied to a simulation; that is left to the run that registers it.
  for (const auto& [when, event] : loaded.Protocol) EXPECT_EQ(event->getSimulation(), nullptr);
  for (const PottsTerm* term : loaded.ThePottsParameters.pottsterms) {
    // The loaded description must have made terms of its own. If it pointed to the fixture's
    // terms, the equality checks above would pass without anything having been read.
    EXPECT_NE(term, terms_[0].get());
    EXPECT_NE(term, terms_[1].get());
  }
  ASSERT_TRUE(loaded.save(path("again.sdc").c_str()));
  EXPECT_EQ(readFile(path("again.sdc")), text);
  // Both protocols are freed after the last save, since saving reads the events. The loaded events
  // are separate objects from the original ones, so each description needs its own call.
  deleteProtocolEvents(loaded);
  deleteProtocolEvents(original);
}

// The library writes an object reached a second time as a reference to the
// first; a periodic event scheduled at two times and a term added twice
// must come back as one object each.
TEST_F(DescriptionFile, AnObjectListedTwiceComesBackAsOneObject) {
  TesDescription original;
  auto* potts = new PottsEvent(nullptr);
  potts->setPeriodic(true);
  potts->setPeriod(6.0);
  original.Protocol[EventTime(1.0, 0.0)] = potts;
  // The same pointer stands under two keys, at 1 and at 1 + 6 = 7, with another event between them
  // in time. The reference to the first object is thus written after a different event and not
  // directly behind the object it names.
  original.Protocol[EventTime(7.0, 0.0)] = potts;
  original.Protocol[EventTime(3.0, 1000.0)] = new UiEvent(nullptr);
  PottsTerm term;
  term.potts_scale = 0.25;
  original.ThePottsParameters.addPottsTerm(&term);
  original.ThePottsParameters.addPottsTerm(&term);
  ASSERT_TRUE(original.save(path("twice.sdc").c_str()));
  const std::string text = readFile(path("twice.sdc"));
  EXPECT_NE(text.find("<second class_id_reference=\"3\" object_id_reference=\"_"), std::string::npos) << text;
  // The Potts terms come before the protocol in the file, so the first term is object 0 and the
  // second entry refers back to it. Its class id is 11 here but 13 in the filled description,
  // which holds more classes; PottsEvent has id 3 in both files.
  EXPECT_NE(text.find("<item class_id_reference=\"11\" object_id_reference=\"_0\"></item>"), std::string::npos)
      << text;

  TesDescription loaded;
  tes::test::DiagnosticCapture capture;
  ASSERT_TRUE(loaded.load(path("twice.sdc").c_str())) << capture.text().toStdString();
  expectSameDescription(original, loaded);
  Event* const first = loaded.Protocol.at(EventTime(1.0, 0.0));
  // The addresses are compared, not the values: two equal copies would pass
  // expectSameDescription() but would break the sharing.
  EXPECT_EQ(loaded.Protocol.at(EventTime(7.0, 0.0)), first);
  EXPECT_NE(loaded.Protocol.at(EventTime(3.0, 1000.0)), first);
  ASSERT_EQ(loaded.ThePottsParameters.pottsterms.size(), 2u);
  EXPECT_EQ(loaded.ThePottsParameters.pottsterms[0], loaded.ThePottsParameters.pottsterms[1]);
  EXPECT_NE(loaded.ThePottsParameters.pottsterms[0], &term);
  ASSERT_TRUE(loaded.save(path("again.sdc").c_str()));
  EXPECT_EQ(readFile(path("again.sdc")), text);

  // A run registers every entry; the list keeps the shared event once and
  // deletes it once (the sanitizer build sees a second delete).
  {
    // The protocol has three entries but two event objects. The list takes them over, so when this
    // block ends the pointers left in loaded.Protocol are dangling; nothing may follow them or
    // call deleteProtocolEvents() on that description afterwards.
    EventList list;
    for (const auto& [when, event] : loaded.Protocol) list.registerEvent(event, when.getTime());
    EXPECT_EQ(list.getScheduledEvents().size(), 3u);
    EXPECT_EQ(first->getPriority(), 0.0);
  }
  // The shared event is deleted through its own pointer, once, although two keys lead to it. From
  // here on the entries of the original protocol must not be followed.
  delete potts;
  delete original.Protocol.at(EventTime(3.0, 1000.0));

  // A load that fails after the shared event was read frees it once.
  std::string damaged = text;
  const std::string runId = "<simulationRunId>-1</simulationRunId>";
  ASSERT_NE(damaged.find(runId), std::string::npos);
  // The run id is the last element of the description, so the terms and the events, the shared one
  // included, have been read by the time the letter x is refused. The loader then has to free them
  // itself, because the refused description is left with an empty protocol.
  damaged.replace(damaged.find(runId), runId.size(), "<simulationRunId>x</simulationRunId>");
  writeFile(path("damaged.sdc"), damaged);
  TesDescription refused;
  EXPECT_FALSE(refused.load(path("damaged.sdc").c_str()));
  EXPECT_TRUE(refused.Protocol.empty());
}

TEST_F(DescriptionFile, AnOlderFileKeepsWhatItLacks) {
  // Version 0 of the description and of the Potts parameters, in the older
  // archive form (archive version 9, line ends CR LF, short numbers).
  TesDescription fresh;
  // The file names no direction, Potts terms, factors, protocol or run id. A fresh description
  // shows what then remains: its defaults.
  ASSERT_TRUE(fresh.load(dataPath("version0.sdc").c_str()));
  EXPECT_EQ(fresh.ModelName, "receptor.dbf");
  EXPECT_EQ(fresh.GeometryName, "one_cell.geo");
  ASSERT_EQ(fresh.InitialConditions.size(), 1u);
  const InitialBiochemistry& entry = fresh.InitialConditions[0];
  EXPECT_EQ(entry.Complex, "EGF");
  EXPECT_EQ(tes::geometryIdText(entry.CellId), "6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49");
  EXPECT_EQ(tes::geometryIdText(entry.RegionId), "0a9d4e72-3c1b-4f85-a6e2-7b0c5d8f4a13");
  EXPECT_EQ(entry.Organelle, 1);
  EXPECT_EQ(entry.Concentration, 2.5e-6);
  EXPECT_FALSE(entry.pore);
  EXPECT_TRUE(entry.import);
  const PottsParameters& p = fresh.ThePottsParameters;
  EXPECT_EQ(p.areaConservation, 2.0);
  EXPECT_EQ(p.volumeConservation, 3.0);
  EXPECT_EQ(p.coherence, 0.5);
  EXPECT_EQ(p.morphologyStepSize, 5.0);
  EXPECT_EQ(p.surfaceFraction, 0.2);
  EXPECT_EQ(p.theRedistributionType, 3);
  ASSERT_EQ(p.BindingTerms.size(), 1u);
  EXPECT_EQ(p.BindingTerms[0].siteName[1], "D");
  EXPECT_EQ(p.BindingTerms[0].sites[1], 1);
  EXPECT_EQ(p.BindingTerms[0].strength, -1.5);
  EXPECT_FALSE(p.doPottsUpdate);
  EXPECT_EQ(fresh.maxComplexSize, 4);
  // Not in the file: the defaults stay.
  EXPECT_EQ(p.direction, 0.0);
  EXPECT_EQ(p.polarizationComplex, "");
  EXPECT_TRUE(p.pottsterms.empty());
  EXPECT_TRUE(fresh.ParameterMap.empty());
  EXPECT_TRUE(fresh.Protocol.empty());
  EXPECT_EQ(fresh.simulationRunId, -1);

  // Loaded into a used description, the fields the file lacks keep their values.
  TesDescription used;
  fill(used);
  // Copies the pointers, not the events, so the comparison after the load shows that the very same
  // event objects are still in place and were neither replaced nor copied.
  const TesDescription::ProtocolType protocol = used.Protocol;
  ASSERT_TRUE(used.load(dataPath("version0.sdc").c_str()));
  EXPECT_EQ(used.ModelName, "receptor.dbf");
  // The filled description had two initial conditions and two binding terms, and the file has one
  // of each. Counts of one show that a list found in the file replaces the old one instead of
  // being added to it.
  EXPECT_EQ(used.InitialConditions.size(), 1u);
  EXPECT_EQ(used.maxComplexSize, 4);
  EXPECT_EQ(used.ThePottsParameters.BindingTerms.size(), 1u);
  EXPECT_EQ(used.ThePottsParameters.direction, 0.3);
  EXPECT_EQ(used.ThePottsParameters.polarizationComplex, "pEGFR");
  EXPECT_EQ(used.ThePottsParameters.pottsterms.size(), 2u);
  EXPECT_EQ(used.ParameterMap.size(), 2u);
  EXPECT_EQ(used.Protocol, protocol);
  EXPECT_EQ(used.simulationRunId, 42);
  deleteProtocolEvents(used);
}

TEST_F(DescriptionFile, AMissingFileChangesOnlyTheFilePath) {
  TesDescription d;
  d.ModelName = "kept.dbf";
  // The capture has to exist before the call, as it collects the diagnostics that are reported
  // while it is alive.
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(d.load(path("nowhere.sdc").c_str()));
  // The path is taken over even though the load fails, so a caller can still tell which file was
  // asked for.
  EXPECT_EQ(d.filePath, path("nowhere.sdc"));
  EXPECT_EQ(d.ModelName, "kept.dbf");
  EXPECT_TRUE(capture.containsPrefix("Error found at bool Tessura::TesDescription::load("));
}

TEST_F(DescriptionFile, WhatAFileCannotHoldIsNotSavedAndTheOldFileStays) {
  TesDescription d;
  ASSERT_TRUE(d.save(path("keep.sdc").c_str()));
  // These bytes are the measure for the cases below: each of them tries to save over this same
  // file, and a save that opened the target before checking the content would change or empty it.
  const std::string before = readFile(path("keep.sdc"));
  const struct {
    const char* what;
    void (*change)(TesDescription&);
  } cases[] = {
      // The description file has no class id for an OBJ export.
      {"an OBJ export in the protocol", [](TesDescription& x) { x.Protocol[EventTime(1, 0)] = new ObjExportEvent(); }},
      {"an observation without observable",
       [](TesDescription& x) { x.Protocol[EventTime(1, 0)] = new ObservationEvent(); }},
      {"an empty protocol entry", [](TesDescription& x) { x.Protocol[EventTime(1, 0)] = nullptr; }},
      {"NaN factor", [](TesDescription& x) { x.ParameterMap["cai-1"] = std::nan(""); }},
      {"infinite event time",
       [](TesDescription& x) { x.Protocol[EventTime(HUGE_VAL, 0)] = new PottsEvent(nullptr); }},
      {"no complex size", [](TesDescription& x) { x.maxComplexSize = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new description for each case, so that the one change made to it is the only reason for
    // the refusal.
    TesDescription bad;
    c.change(bad);
    tes::test::DiagnosticCapture capture;
    EXPECT_FALSE(bad.save(path("keep.sdc").c_str()));
    EXPECT_TRUE(capture.containsPrefix("Error found at bool Tessura::TesDescription::save(")) << capture.text().toStdString();
    EXPECT_EQ(readFile(path("keep.sdc")), before);
    // The events made by the case are freed here because a refused save does not take them. The
    // case with a null entry also passes through, since the helper skips null.
    deleteProtocolEvents(bad);
  }
  tes::test::DiagnosticCapture capture;
  // The folders do not exist and are not created by the save; this is a failure of the disk and
  // not of the content, and it must be reported through the same message prefix.
  EXPECT_FALSE(d.save(path("no/such/folder/x.sdc").c_str()));
  EXPECT_TRUE(capture.containsPrefix("Error found at bool Tessura::TesDescription::save("));
}

// Names in any script (the complexes, the Potts terms' molecules,
// components and sites, a protocol's complex) go through the file byte for
// byte, and a refusal names the complex as typed: one longer than a message
// shows is cut between two characters, never inside one.
TEST_F(DescriptionFile, NamesInAnyScriptGoThroughTheFileWholeAndARefusalCutsBetweenCharacters) {
  std::string longName;
  // The refusal expected below shows 13 of the 20 characters, which are 39 bytes, followed by
  // three dots. Each character takes three bytes, so a cut at a byte count that is not a multiple
  // of three would fall inside one.
  for (int i = 0; i < 10; ++i) longName += "漢字";  // 20 characters, 60 bytes
  TesDescription d;
  fill(d);
  d.InitialConditions[0].Complex = "IκBα";
  d.InitialConditions[1].Complex = longName;
  d.ThePottsParameters.polarizationComplex = "Ca²⁺";
  BindingTerm& term = d.ThePottsParameters.BindingTerms[0];
  // The names mix characters of one, two, three and four bytes in UTF-8, so a reader or writer
  // that handled only the shorter forms would change at least one of them.
  term.molecules[0] = "TNF-α";
  term.molecules[1] = "β-catenin";
  term.componentName[0] = "é";
  term.componentName[1] = "部位";
  term.siteName[0] = "σ";
  term.siteName[1] = "𠀋";
  for (auto& [when, event] : d.Protocol)
    if (auto* setting = dynamic_cast<SetConcentrationEvent*>(event)) setting->setComplexName("LRκ²⁺");
  ASSERT_TRUE(d.save(path("names.sdc").c_str()));
  TesDescription read;
  ASSERT_TRUE(read.load(path("names.sdc").c_str())) << read.getLoadRefusal();
  expectSameDescription(d, read);
  deleteProtocolEvents(read);
  deleteProtocolEvents(d);

  const std::string good = readFile(path("names.sdc"));
  const struct {
    const char* stored;
    std::string place;
  } cases[] = {{"3.33333333333333315e-01", "initial condition 0 (IκBα)"},
               {"2.89999999999999991e+00", "initial condition 1 (漢字漢字漢字漢字漢字漢字漢...)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const std::string from = std::string("<Concentration>") + c.stored + "</";
    // The number alone tells which entry is meant, because the two stored amounts differ. The good
    // text was read before the loop and is copied for each case, so one damage does not carry over
    // to the next.
    const auto at = good.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    std::string text = good;
    text.replace(at, from.size(), "<Concentration>-1</");
    writeFile(path("hand.sdc"), text);
    TesDescription refused;
    tes::test::DiagnosticCapture capture;
    EXPECT_FALSE(refused.load(path("hand.sdc").c_str()));
    // After a correct refusal the protocol is empty and this does nothing. If the file were loaded
    // by mistake, it frees the events, so the run shows the wrong result and not a leak as well.
    deleteProtocolEvents(refused);
    EXPECT_EQ(withoutLine(refused.getLoadRefusal()), "the concentration or amount (Concentration) of " + c.place +
                                                         " is -1, which is negative: a concentration is zero or more");
  }
}

// A value below the bottom of its meaning, as a hand-written file may hold
// it, is refused naming the value and its bound; the bottom itself and a
// plain value load.
TEST_F(DescriptionFile, AValueBelowItsBottomIsRefusedNamingItAndTheBottomLoads) {
  TesDescription full;
  fill(full);
  ASSERT_TRUE(full.save(path("full.sdc").c_str()));
  deleteProtocolEvents(full);
  const std::string good = readFile(path("full.sdc"));
  const struct {
    const char* element;
    const char* stored;  // the value the saved file holds
    const char* refusal;  // for -1; empty where -1 is a value of its meaning
  } cases[] = {
      {"Concentration", "3.33333333333333315e-01",
       "the concentration or amount (Concentration) of initial condition 0 (EGF) is -1, which is negative: a "
       "concentration is zero or more"},
      {"Concentration", "2.89999999999999991e+00",
       "the concentration or amount (Concentration) of initial condition 1 is -1, which is negative: a concentration "
       "is zero or more"},
      {"second", "2.00000000000000000e+00",
       "the rate factor (second) of rate factor entry 1 (cai-1) is -1, which is negative: a rate factor is zero or "
       "more"},
      {"areaConservation", "1.00000000000000006e-01",
       "the Potts weight of the surface (areaConservation) is -1, which is negative: a weight is zero or more"},
      {"volumeConservation", "2.49999999999999998e-300",
       "the Potts weight of the volume (volumeConservation) is -1, which is negative: a weight is zero or more"},
      {"coherence", "7.00000000000000000e+00",
       "the Potts weight of coherence (coherence) is -1, which is negative: a weight is zero or more"},
      {"surfaceFraction", "2.50000000000000000e-01",
       "the Potts share of membrane elements tried per step (surfaceFraction) is -1, which is negative: a share is "
       "zero or more"},
      {"concentration", "9.99999999999999955e-07",
       "the concentration it sets (concentration) of protocol event 3 is -1, which is negative: a concentration is "
       "zero or more"},
      // The direction term and a binding strength pull either way.
      {"direction", "2.99999999999999989e-01", ""},
      {"strength", "9.99999999999999980e-13", ""},
  };
  for (const auto& c : cases) {
    const std::string element = std::string("<") + c.element + ">";
    const std::string from = element + c.stored + "</";
    // Takes the first match of tag, value and start of the end tag together. Protocol entries also
    // use the element "second", but with attributes, so "<second>" matches a rate factor. The
    // factor cai-1 is reported as entry 1 although fill() adds it first: the number follows the
    // order in the file.
    const auto at = good.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // The value -0 compares equal to zero and so lies on the bottom, not below it: it must load
    // even though it is written with a minus sign.
    for (const char* value : {"-1", "0", "1.5", "-0"}) {
      SCOPED_TRACE(std::string(c.element) + " " + value);
      std::string text = good;
      text.replace(at, from.size(), element + value + "</");
      writeFile(path("hand.sdc"), text);
      TesDescription d;
      tes::test::DiagnosticCapture capture;
      const bool loaded = d.load(path("hand.sdc").c_str());
      deleteProtocolEvents(d);
      // A refusal is expected for -1 alone, and there only if the case gives a text. For direction
      // the text is empty, so all four values must load.
      const bool refused = std::string(value) == "-1" && *c.refusal != '\0';
      EXPECT_EQ(loaded, !refused);
      // A load that worked must also leave no refusal text behind, which is why the other side is
      // the empty string.
      EXPECT_EQ(withoutLine(d.getLoadRefusal()), refused ? std::string(c.refusal) : std::string());
    }
  }
}

// A description changed in memory (as the set-up dialogs change it) is held
// to the declarations of its file and refused in the words its loader uses
// for the same value written by hand.
TEST_F(DescriptionFile, AValueChangedInMemoryIsRefusedInTheWordsOfItsFile) {
  TesDescription full;
  fill(full);
  ASSERT_TRUE(full.save(path("full.sdc").c_str()));
  deleteProtocolEvents(full);
  const std::string good = readFile(path("full.sdc"));
  // The key under which fill() puts the constant-concentration event. It is passed to the changes
  // as an argument because they are plain function pointers and cannot capture a local variable.
  const EventTime fixedAt(2.0, 3.0);
  const struct {
    const char* element;
    const char* stored;  // the value the saved file holds (its first occurrence)
    const char* value;
    void (*change)(TesDescription&, const EventTime&);
  } cases[] = {
      {"maxComplexSize", "3", "101", [](TesDescription& d, const EventTime&) { d.maxComplexSize = 101; }},
      {"maxComplexSize", "3", "0", [](TesDescription& d, const EventTime&) { d.maxComplexSize = 0; }},
      {"Concentration", "3.33333333333333315e-01", "-1",
       [](TesDescription& d, const EventTime&) { d.InitialConditions[0].Concentration = -1; }},
      {"Concentration", "2.89999999999999991e+00", "-1",
       [](TesDescription& d, const EventTime&) { d.InitialConditions[1].Concentration = -1; }},
      {"Organelle", "1", "7", [](TesDescription& d, const EventTime&) { d.InitialConditions[0].Organelle = 7; }},
      {"second", "2.00000000000000000e+00", "-1",
       [](TesDescription& d, const EventTime&) { d.ParameterMap["cai-1"] = -1; }},
      {"areaConservation", "1.00000000000000006e-01", "-1",
       [](TesDescription& d, const EventTime&) { d.ThePottsParameters.areaConservation = -1; }},
      {"surfaceFraction", "2.50000000000000000e-01", "101",
       [](TesDescription& d, const EventTime&) { d.ThePottsParameters.surfaceFraction = 101; }},
      {"surfaceFraction", "2.50000000000000000e-01", "-1",
       [](TesDescription& d, const EventTime&) { d.ThePottsParameters.surfaceFraction = -1; }},
      {"theRedistributionType", "2", "9",
       [](TesDescription& d, const EventTime&) { d.ThePottsParameters.theRedistributionType = 9; }},
      {"morphologyStepSize", "2.00000000000000000e+00", "-1",
       [](TesDescription& d, const EventTime&) { d.ThePottsParameters.morphologyStepSize = -1; }},
      {"time", "0.00000000000000000e+00", "-1",
       [](TesDescription& d, const EventTime&) {
         // A key inside the map cannot be changed, so the node is taken out, given the new time
         // and put back; the event itself is neither copied nor freed. At time -1 it still sorts
         // before the others, so it stays protocol event 0, as in the file written by hand.
         auto first = d.Protocol.extract(d.Protocol.begin());
         first.key() = EventTime(-1.0, first.key().getPriority());
         d.Protocol.insert(std::move(first));
       }},
      {"concentration", "9.99999999999999955e-07", "-1",
       [](TesDescription& d, const EventTime& at) {
         // The old event is freed before its place is taken, and the key stays the same, so the
         // new one is still protocol event 3. The cleanup at the end of the loop frees the
         // replacement.
         const auto fixed = d.Protocol.find(at);
         delete fixed->second;
         fixed->second = new SetConstantConcentrationEvent(nullptr, "cpa-2", -1.0, nullptr, true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.value);
    const std::string element = std::string("<") + c.element + ">";
    const std::string from = element + c.stored + "</";
    std::string text = good;
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), element + c.value + "</");
    writeFile(path("hand.sdc"), text);
    TesDescription handWritten;
    tes::test::DiagnosticCapture capture;
    EXPECT_FALSE(handWritten.load(path("hand.sdc").c_str()));
    deleteProtocolEvents(handWritten);
    const std::string refusal = withoutLine(handWritten.getLoadRefusal());
    // Without this, two empty texts would count as the same words, and the case would pass though
    // neither way refused the value.
    ASSERT_FALSE(refusal.empty());

    TesDescription changed;
    ASSERT_TRUE(changed.load(path("full.sdc").c_str())) << changed.getLoadRefusal();
    // The loaded description must have nothing to complain about before the change, so that the
    // text found afterwards comes from the change.
    ASSERT_EQ(changed.findUnrunnableContent(), "");
    c.change(changed, fixedAt);
    EXPECT_EQ(changed.findUnrunnableContent(), refusal);
    deleteProtocolEvents(changed);
  }
}

// The elements a description written by the program holds, every kind of
// record and event in it: each has a declaration of what it may hold.
TEST_F(DescriptionFile, EveryElementTheWriterEmitsIsDeclared) {
  TesDescription full;
  fill(full);
  auto grid = std::make_unique<PointInCubicGridObservable>();
  grid->setLocation(tes::Vector3D<int>(1, 2, 3));
  // The event takes over the observable, so freeing the protocol is enough. These two events add
  // the observable elements that fill() does not write.
  full.Protocol[EventTime(3.0, 0.0)] = new ObservationEvent(std::move(grid));
  full.Protocol[EventTime(4.0, 0.0)] = new ObservationEvent(std::make_unique<StateObservable>());
  ASSERT_TRUE(full.save(path("full.sdc").c_str()));
  deleteProtocolEvents(full);
  const std::string text = readFile(path("full.sdc"));
  // Every kind of element is there to be checked.
  for (const char* element : {"<location", "<PointObservable", "<SetConcentrationEvent", "<potts_scale>",
                              "<componentName", "<bucket_count>", "<regionName>"}) {
    // A check for undeclared elements says nothing about a kind that is not in the file. Names
    // given without the closing bracket also match a tag that carries attributes.
    ASSERT_NE(text.find(element), std::string::npos) << element;
  }
  EXPECT_EQ(descriptionDeclarations().undeclaredElements(text), std::vector<std::string>());
  TesDescription loaded;
  EXPECT_TRUE(loaded.load(path("full.sdc").c_str())) << loaded.getLoadRefusal();
  deleteProtocolEvents(loaded);

  // An element the writer would add without a declaration fails the check
  // (the reading of an undeclared element: XmlArchiveDeclarations.*), and a
  // file holding it is refused, naming it.
  for (const auto& [after, added, path] :
       {std::tuple<std::string, std::string, std::string>{"</maxComplexSize>", "<largestCell>4</largestCell>",
                                                          "largestCell"},
        {"</Organelle>", "<Compartment>2</Compartment>", "InitialConditions/item/Compartment"}}) {
    SCOPED_TRACE(path);
    std::string grown = text;
    const auto at = grown.find(after);
    ASSERT_NE(at, std::string::npos);
    // Goes in after the first match only. The file has two Organelle elements, one for each
    // initial condition, so one place is damaged and the expected list has exactly one path.
    grown.insert(at + after.size(), added);
    EXPECT_EQ(descriptionDeclarations().undeclaredElements(grown), std::vector<std::string>{path});
    // The loop variable hides the fixture's function of the same name, so the function has to be
    // called through this.
    writeFile(this->path("grown.sdc"), grown);
    TesDescription refused;
    tes::test::DiagnosticCapture capture;
    EXPECT_FALSE(refused.load(this->path("grown.sdc").c_str()));
    // Takes the part after the last slash: "InitialConditions/item/Compartment" gives
    // "Compartment". For "largestCell" there is no slash, rfind() returns npos, and npos + 1 wraps
    // round to 0, which gives the whole name.
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_NE(refused.getLoadRefusal().find("found the element \"" + name + "\""), std::string::npos)
        << refused.getLoadRefusal();
  }
}

// A value of a hand-written description outside what its element may hold
// is refused where it is read, named by its element and its entry; the
// values around it load.
TEST_F(DescriptionFile, AValueOutsideItsDeclarationIsRefusedNamingItsElementAndEntry) {
  TesDescription full;
  fill(full);
  ASSERT_TRUE(full.save(path("full.sdc").c_str()));
  deleteProtocolEvents(full);
  const std::string good = readFile(path("full.sdc"));
  const std::string organelles = "not one of 0 (the cell's cytosol), 1 (the nucleus)";
  const std::string redistributions =
      "not one of 0 (Changing Membranes), 1 (Next Neighbors), 2 (Reconstitute), 3 (Reconst. keep Nb.)";
  const struct {
    const char* element;
    const char* stored;  // the value the saved file holds
    const char* value;
    std::string refusal;  // empty: loads
  } cases[] = {
      {"Organelle", "1", "7", "the organelle (Organelle) of initial condition 0 (EGF) is 7, which is " + organelles},
      {"Organelle", "1", "-1", "the organelle (Organelle) of initial condition 0 (EGF) is -1, which is " + organelles},
      {"Organelle", "1", "1.0", "the organelle (Organelle) of initial condition 0 (EGF) is 1.0, which is " + organelles},
      {"Organelle", "1", "", "the organelle (Organelle) of initial condition 0 (EGF) is empty, which is " + organelles},
      {"Organelle", "1", "0", ""},
      {"theRedistributionType", "2", "9",
       "the Potts redistribution (theRedistributionType) is 9, which is " + redistributions},
      {"theRedistributionType", "2", "-1",
       "the Potts redistribution (theRedistributionType) is -1, which is " + redistributions},
      {"theRedistributionType", "2", "0", ""},
      {"theRedistributionType", "2", "3", ""},
      {"time", "0.00000000000000000e+00", "-1",
       "the event's time (time) of protocol event 0 is -1, which is negative: a time is zero or more"},
      {"time", "0.00000000000000000e+00", "0", ""},
      {"Concentration", "3.33333333333333315e-01", "0,5",
       "the concentration or amount (Concentration) of initial condition 0 (EGF) is 0,5, which is not a finite "
       "number in the C form (such as 0.5 or 1e-6)"},
      {"pore", "0", "2", "whether it is a pore (pore) of initial condition 0 (EGF) is 2, which is neither 0 (no) nor 1 (yes)"},
      {"CellId", "01000000-0000-0000-0000-000000000002", "cell 1",
       "the cell (CellId) of initial condition 0 (EGF) is \"cell 1\", which is not an id"},
      {"maxComplexSize", "3", "1e2", "the largest complex size (maxComplexSize) is 1e2, which is not a whole number"},
      {"period", "5.00000000000000000e-01", "-0.5",
       "the event's period (period) of protocol event 1 is -0.5, which is negative: a period is zero or more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.value);
    const std::string element = std::string("<") + c.element + ">";
    const std::string from = element + c.stored + "</";
    std::string text = good;
    const auto at = text.find(from);
    // The first match decides which entry the refusal names. Both initial conditions have
    // organelle 1, so entry 0 is changed; a pore value of 0 occurs first in entry 0, and a period
    // of 0.5 belongs to protocol event 1.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), element + c.value + "</");
    writeFile(path("hand.sdc"), text);
    TesDescription d;
    tes::test::DiagnosticCapture capture;
    const bool loaded = d.load(path("hand.sdc").c_str());
    deleteProtocolEvents(d);
    EXPECT_EQ(loaded, c.refusal.empty());
    EXPECT_EQ(withoutLine(d.getLoadRefusal()), c.refusal);
    if (!c.refusal.empty()) {
      // A search from the end limited to position 0 finds the text only at the very start, so this
      // asks whether the refusal begins with its line. The comparison above has removed that
      // prefix and would not notice if it were absent.
      EXPECT_EQ(d.getLoadRefusal().rfind("line ", 0), 0u) << d.getLoadRefusal();
    }
  }
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// One way to damage the saved text of the filled description. The search text must occur in that
// file, and its first occurrence is the one replaced, so it has to be long enough to hit the
// intended place.
struct BadFile {
  const char* what;
  std::string from;  // text of a saved description to replace; "<truncate>" cuts the file before `to`
  std::string to;
};

// GoogleTest finds this function by the type of its argument and uses it to show the parameter. It
// would otherwise print the raw bytes of the structure.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.what; }

class MalformedDescriptionFile : public DescriptionFile, public testing::WithParamInterface<BadFile> {};

// The whole entry of PottsEvent at time 10, the last of the protocol, as it is saved. The two
// Potts terms hold object ids 0 and 1, and an event takes a further id for its Event part, which
// is 12 here. Adding an event, a term or a level of indentation shifts this text, and the cases
// using it then stop at the search in the test.
const std::string kLastEvent =
    "<second class_id=\"3\" tracking_level=\"1\" version=\"0\" object_id=\"_11\">\n\t\t\t\t<Event "
    "object_id=\"_12\">\n\t\t\t\t\t<periodic>0</periodic>\n\t\t\t\t\t<period>0.00000000000000000e+00</"
    "period>\n\t\t\t\t\t<priority>0.00000000000000000e+00</priority>\n\t\t\t\t</Event>\n\t\t\t</second>";
// The second Potts term of fill(). Its class was introduced by the first term, so it only refers
// to the class id, but it is a new object with an id of its own.
const std::string kSecondTerm =
    "<item class_id_reference=\"13\" object_id=\"_1\">\n\t\t\t\t<potts_scale>2.00000000000000000e+00</"
    "potts_scale>\n\t\t\t</item>";

TEST_P(MalformedDescriptionFile, IsRefusedAndLeavesTheDescriptionAsItWas) {
  const BadFile& bad = GetParam();
  TesDescription full;
  fill(full);
  ASSERT_TRUE(full.save(path("full.sdc").c_str()));
  deleteProtocolEvents(full);
  const std::string good = readFile(path("full.sdc"));
  std::string text = good;
  // Keeps what stands before the marker: "<?xml" is at the very start, so that case leaves an
  // empty file. The other cases replace the first match and keep the rest of the text intact.
  if (bad.from == "<truncate>") {
    const auto at = good.find(bad.to);
    ASSERT_NE(at, std::string::npos) << bad.to;
    text = good.substr(0, at);
  } else {
    const auto at = good.find(bad.from);
    ASSERT_NE(at, std::string::npos) << "not in the file: " << bad.from;
    text.replace(at, bad.from.size(), bad.to);
  }
  writeFile(path("bad.sdc"), text);

  TesDescription d;
  // The values set here differ from both the defaults and the file, so they show whether a refused
  // load wrote to the description. The run id, for example, is 5 here, 42 in the file and -1 by
  // default.
  d.ModelName = "kept.dbf";
  d.simulationRunId = 5;
  d.ThePottsParameters.direction = 0.75;
  d.ParameterMap["kept"] = 3.0;
  // Lives on the stack, so a loader that freed the old protocol before it was sure of the new one
  // would delete an object that was not made with new.
  PottsEvent own(nullptr);
  d.Protocol[EventTime(4.0, 0.0)] = &own;
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(d.load(path("bad.sdc").c_str()));
  EXPECT_EQ(d.filePath, path("bad.sdc"));
  EXPECT_EQ(d.ModelName, "kept.dbf");
  EXPECT_EQ(d.GeometryName, "");
  EXPECT_TRUE(d.InitialConditions.empty());
  EXPECT_EQ(d.simulationRunId, 5);
  // This is the default, and the file says 3. Many of the damages lie behind this element or
  // behind the lists above, so what was read up to the damage must not have reached the
  // description.
  EXPECT_EQ(d.maxComplexSize, 6);
  EXPECT_EQ(d.ThePottsParameters.direction, 0.75);
  EXPECT_TRUE(d.ThePottsParameters.pottsterms.empty());
  EXPECT_TRUE(d.ThePottsParameters.BindingTerms.empty());
  EXPECT_EQ(d.ParameterMap.size(), 1u);
  ASSERT_EQ(d.Protocol.size(), 1u);
  EXPECT_EQ(d.Protocol.begin()->second, &own);
  // One line for one refusal: a loader that reported the same failure at several levels would fail
  // here.
  ASSERT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().front().startsWith("Error found at bool Tessura::TesDescription::load("))
      << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().front().contains("bad.sdc")) << capture.text().toStdString();
}

// White space in a search text often picks the place: several lists hold a count of 2, and the
// line that follows tells which one is meant. In the case of two events with one key, the event at
// time 10 is moved to 1, where SetConcentrationEvent already stands with the same priority 0. The
// factor 1e999 is beyond the largest double, about 1.8e308. The huge counts promise far more
// entries than the file has and must end in a refusal.
INSTANTIATE_TEST_SUITE_P(
    Description, MalformedDescriptionFile,
    testing::Values(
        BadFile{"empty file", "<truncate>", "<?xml"}, BadFile{"truncated in the header", "<truncate>", "<!DOCTYPE"},
        BadFile{"truncated in an initial condition", "<truncate>", "<Organelle>"},
        BadFile{"truncated in a Potts term", "<truncate>", "<potts_scale>2.0"},
        BadFile{"truncated in a protocol event", "<truncate>", "<ComplexName>cpa-2"},
        BadFile{"truncated before the last end tag", "<truncate>", "</TesDescription>"},
        BadFile{"wrong root", "<TesDescription class_id", "<Compartment class_id"},
        BadFile{"wrong end tag", "</TesDescription>", "</Compartment>"},
        BadFile{"not an archive", "serialization::archive", "something::else"},
        BadFile{"newer archive version", "version=\"18\"", "version=\"99\""},
        BadFile{"newer description", "<TesDescription class_id=\"0\" tracking_level=\"0\" version=\"2\">",
                "<TesDescription class_id=\"0\" tracking_level=\"0\" version=\"3\">"},
        BadFile{"newer Potts parameters", "<ThePottsParameters class_id=\"9\" tracking_level=\"0\" version=\"2\">",
                "<ThePottsParameters class_id=\"9\" tracking_level=\"0\" version=\"3\">"},
        BadFile{"newer event class", "<second class_id=\"2\" tracking_level=\"1\" version=\"0\"",
                "<second class_id=\"2\" tracking_level=\"1\" version=\"1\""},
        BadFile{"newer event base", "<Event class_id=\"19\" tracking_level=\"1\" version=\"0\"",
                "<Event class_id=\"19\" tracking_level=\"1\" version=\"1\""},
        BadFile{"NaN concentration", "<Concentration>3.33333333333333315e-01</Concentration>",
                "<Concentration>nan</Concentration>"},
        BadFile{"infinite Potts weight", "<coherence>7.00000000000000000e+00</coherence>", "<coherence>inf</coherence>"},
        BadFile{"overflowing factor", "<second>2.00000000000000000e+00</second>", "<second>1e999</second>"},
        BadFile{"NaN binding strength", "<strength>9.99999999999999980e-13</strength>", "<strength>nan</strength>"},
        BadFile{"NaN Potts scale", "<potts_scale>5.00000000000000000e-01</potts_scale>", "<potts_scale>nan</potts_scale>"},
        BadFile{"NaN event time", "<time>1.00000000000000000e+01</time>", "<time>nan</time>"},
        BadFile{"NaN event priority", "<priority>3.00000000000000000e+00</priority>\n\t\t\t\t\t</Event>",
                "<priority>nan</priority>\n\t\t\t\t\t</Event>"},
        BadFile{"NaN event concentration", "<concentration>9.99999999999999955e-07</concentration>",
                "<concentration>nan</concentration>"},
        BadFile{"bad cell id", "01000000-0000-0000-0000-000000000002", "01000000-0000-0000-0000-00000000000g"},
        BadFile{"short region id", "03000000-0000-0000-0000-000000000004", "03000000-0000-0000-0000-00000000004"},
        BadFile{"no complex size", "<maxComplexSize>3</maxComplexSize>", "<maxComplexSize>0</maxComplexSize>"},
        BadFile{"negative complex size", "<maxComplexSize>3</maxComplexSize>", "<maxComplexSize>-5</maxComplexSize>"},
        BadFile{"bool out of range", "<frozen>1</frozen>", "<frozen>2</frozen>"},
        BadFile{"not a number", "<Organelle>1</Organelle>", "<Organelle>one</Organelle>"},
        BadFile{"huge initial-condition count", "<count>2</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"8\"",
                "<count>4000000000000</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"8\""},
        BadFile{"huge factor count", "<count>2</count>\n\t\t<bucket_count>",
                "<count>4000000000000</count>\n\t\t<bucket_count>"},
        BadFile{"huge protocol count", "<count>5</count>", "<count>18446744073709551615</count>"},
        BadFile{"huge Potts term count", "<count>2</count>\n\t\t\t<item_version>0</item_version>\n\t\t\t<item class_id=\"13\"",
                "<count>4000000000000</count>\n\t\t\t<item_version>0</item_version>\n\t\t\t<item class_id=\"13\""},
        BadFile{"too many names for a binding", "<count>2</count>\n\t\t\t\t\t<item>EGFR</item>",
                "<count>3</count>\n\t\t\t\t\t<item>EGFR</item>"},
        BadFile{"empty protocol event", kLastEvent, "<second class_id=\"-1\"></second>"},
        BadFile{"a reference to an event of another class", kLastEvent,
                "<second class_id_reference=\"4\" object_id_reference=\"_4\"></second>"},
        BadFile{"a reference to an event's base part", kLastEvent,
                "<second class_id_reference=\"4\" object_id_reference=\"_3\"></second>"},
        BadFile{"a reference written as a new object", kLastEvent,
                "<second class_id_reference=\"2\" object_id=\"_4\"></second>"},
        BadFile{"a reference to an object not read yet", kLastEvent,
                "<second class_id_reference=\"2\" object_id_reference=\"_40\"></second>"},
        BadFile{"a Potts term as an event", kLastEvent,
                "<second class_id_reference=\"13\" object_id_reference=\"_0\"></second>"},
        BadFile{"two events with one key", "<time>1.00000000000000000e+01</time>", "<time>1.00000000000000000e+00</time>"},
        BadFile{"empty Potts term", kSecondTerm, "<item class_id=\"-1\"></item>"},
        BadFile{"a Potts term referring to an object of another class", kSecondTerm,
                "<item class_id_reference=\"2\" object_id_reference=\"_0\"></item>"},
        BadFile{"negative class id", "<second class_id=\"3\" tracking_level=\"1\"", "<second class_id=\"-7\" tracking_level=\"1\""},
        BadFile{"unknown class id", "<second class_id=\"3\" tracking_level=\"1\"", "<second class_id=\"40\" tracking_level=\"1\""},
        BadFile{"end tag mismatch", "</ComplexName>", "</ComplexNam>"},
        // The library compares an end tag with the name it expects beyond the
        // end of that name; a longer one must never reach it.
        BadFile{"longer end tag", "</maxComplexSize>", "</maxComplexSizeXXXXXXXX>"},
        BadFile{"very long end tag", "</maxComplexSize>", "</" + std::string(100000, 'x') + ">"},
        BadFile{"renamed element", "<maxComplexSize>3</maxComplexSize>",
                "<maxComplexSizeXXXXXXXX>3</maxComplexSizeXXXXXXXX>"},
        BadFile{"elements in another order", "<pore>1</pore>\n\t\t\t<import>1</import>",
                "<import>1</import>\n\t\t\t<pore>1</pore>"},
        BadFile{"no end tag of the archive", "<truncate>", "</boost_serialization>"},
        BadFile{"content after the archive", "</boost_serialization>", "</boost_serialization><x></x>"},
        BadFile{"a comment", "<maxComplexSize>", "<!-- note --><maxComplexSize>"},
        BadFile{"an empty-element tag", "<regionName></regionName>", "<regionName/>"},
        BadFile{"an unknown attribute", "<TesDescription class_id=\"0\"", "<TesDescription extra=\"1\" class_id=\"0\""},
        BadFile{"class id below -1 on a new object", "<item class_id=\"13\"", "<item class_id=\"-2\""},
        BadFile{"wrong root name", "<boost_serialization signature", "<boost_serialisation signature"},
        BadFile{"bad escape", "&amp;", "&bogus;"}),
    [](const testing::TestParamInfo<BadFile>& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a test name, so "bad cell id"
      // becomes "bad_cell_id". Two descriptions that differ only in their punctuation would end up
      // with the same name, which is not allowed. The cast is needed because isalnum() is
      // undefined for negative values, which a plain char may have.
      for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(DescriptionFile, AnOddBucketCountOnlyShapesTheOrder) {
  TesDescription d;
  d.ParameterMap["cai-1"] = 0.5;
  ASSERT_TRUE(d.save(path("map.sdc").c_str()));
  std::string text = readFile(path("map.sdc"));
  // The bucket count that the saved file is expected to hold for a map with one entry. If the
  // writer gives another number, the check below stops the test before anything is replaced.
  const std::string buckets = "<bucket_count>16</bucket_count>";
  ASSERT_NE(text.find(buckets), std::string::npos);
  text.replace(text.find(buckets), buckets.size(), "<bucket_count>4000000000000</bucket_count>");
  writeFile(path("map.sdc"), text);
  TesDescription loaded;
  // The file now asks for four trillion buckets for one entry. The load must succeed without
  // making room for that many, and the map must still compare equal, as its equality does not
  // depend on buckets or order.
  ASSERT_TRUE(loaded.load(path("map.sdc").c_str()));
  EXPECT_EQ(loaded.ParameterMap, d.ParameterMap);
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

std::string withoutElement(std::string text, const std::string& name) {
  // Removes the element with its leading tabs and its line end, at each place where it occurs. The
  // class [\s\S] is used because a dot does not match a line end, and the lazy repeat stops at the
  // first end tag, so the text up to a later element of the same name stays. An element that
  // contained another of its own name would be cut too early.
  return std::regex_replace(text, std::regex("\\t*<" + name + "[ >][\\s\\S]*?</" + name + ">\\n"), "");
}

std::string withVersion(std::string text, const std::string& element, int version) {
  // Changes a version of 2 and nothing else. The group stops before the quote, so the replacement
  // reads $1"0" for version 0; a digit directly behind $1 would be taken as part of the group
  // number.
  return std::regex_replace(text, std::regex("(<" + element + " class_id=\"[0-9]+\" tracking_level=\"0\" version=)\"2\""),
                            "$1\"" + std::to_string(version) + "\"");
}

TEST_F(DescriptionFile, EachOlderVersionReadsOnlyTheElementsItHas) {
  TesDescription written;
  fill(written);
  ASSERT_TRUE(written.save(path("full.sdc").c_str()));
  deleteProtocolEvents(written);
  const std::string full = readFile(path("full.sdc"));

  const struct {
    // The two versions are independent of each other, so the cases combine them. The flags say
    // which elements the file still has: the map from description version 1, the protocol and run
    // id from version 2, the direction and polarization from Potts version 1, the Potts terms from
    // version 2.
    int description;
    int potts;
    bool hasMap, hasProtocol, hasDirection, hasTerms;
  } cases[] = {
      {2, 2, true, true, true, true}, {1, 2, true, false, true, true}, {0, 2, false, false, true, true},
      {2, 1, true, true, true, false}, {2, 0, true, true, false, false}, {0, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("description " + std::to_string(c.description) + ", Potts " + std::to_string(c.potts));
    std::string text = withVersion(withVersion(full, "TesDescription", c.description), "ThePottsParameters", c.potts);
    // The elements must go together with the version number. A file that claims an older version
    // but still holds a newer element would not be what that version wrote.
    if (c.description < 2) text = withoutElement(withoutElement(text, "Protocol"), "simulationRunId");
    if (c.description < 1) text = withoutElement(text, "ParameterMap");
    if (c.potts < 2) text = withoutElement(text, "pottsterms");
    if (c.potts < 1) text = withoutElement(withoutElement(text, "direction"), "polarizationComplex");
    writeFile(path("older.sdc"), text);

    TesDescription d;
    // From here on the description gets a value of its own for each element that a case may lack,
    // so that "kept" and "read from the file" can be told apart.
    d.ParameterMap["kept"] = 1.0;
    PottsEvent own(nullptr);
    d.Protocol[EventTime(9.0, 0.0)] = &own;
    d.simulationRunId = 5;
    d.ThePottsParameters.direction = 0.75;
    d.ThePottsParameters.polarizationComplex = "kept";
    PottsTerm ownTerm;
    d.ThePottsParameters.addPottsTerm(&ownTerm);
    ASSERT_TRUE(d.load(path("older.sdc").c_str()));
    EXPECT_EQ(d.ModelName, written.ModelName);
    EXPECT_EQ(d.InitialConditions.size(), 2u);
    EXPECT_EQ(d.ThePottsParameters.coherence, 7.0);
    EXPECT_EQ(d.ThePottsParameters.BindingTerms.size(), 2u);
    EXPECT_EQ(d.maxComplexSize, 3);
    EXPECT_EQ(d.ParameterMap.count("cai-1"), c.hasMap ? 1u : 0u);
    // If the file has a map, the old key must be gone: the map is replaced as a whole and not
    // merged with the one before.
    EXPECT_EQ(d.ParameterMap.count("kept"), c.hasMap ? 0u : 1u);
    EXPECT_EQ(d.simulationRunId, c.hasProtocol ? 42 : 5);
    EXPECT_EQ(d.Protocol.size(), c.hasProtocol ? 5u : 1u);
    EXPECT_EQ(d.ThePottsParameters.direction, c.hasDirection ? 0.3 : 0.75);
    EXPECT_EQ(d.ThePottsParameters.polarizationComplex, c.hasDirection ? "pEGFR" : "kept");
    // Stops the test on a wrong size, because the next line reads the first term.
    ASSERT_EQ(d.ThePottsParameters.pottsterms.size(), c.hasTerms ? 2u : 1u);
    EXPECT_EQ(d.ThePottsParameters.pottsterms[0] == &ownTerm, !c.hasTerms);
    if (c.hasProtocol) {
      // With a protocol in the file, the five loaded events have taken the place of the test's own
      // one and are freed here. In the other branch the protocol still holds the event on the
      // stack, which must not be deleted.
      deleteProtocolEvents(d);
    } else {
      EXPECT_EQ(d.Protocol.begin()->second, &own);
    }
  }
}

}  // namespace
}  // namespace Tessura

// Loads description files damaged at random: any answer may be right, but a
// refused file must leave the description as it was and say why in one line,
// and a taken one must save and load back alike. Under the sanitizer build a
// bad memory access, undefined behaviour or a leak fails the run.
//
// The mutations follow a fixed seed, so a run repeats exactly. By hand:
//   TES_SDC_FUZZ_ITERATIONS=100000 TES_SDC_FUZZ_SEED=7 build-asan/tesSimulator/tests/simulation/simulation_tests
//   --gtest_filter='DescriptionFileFuzz.*'
// TES_SDC_FUZZ_ITERATIONS sets the number of damaged files (default 400),
// TES_SDC_FUZZ_SEED the seed (default 1). The file being loaded is kept in a
// folder "tes-sdc-fuzz-*" under the temporary folder, which a crash leaves
// behind for a look at the input.
namespace Tessura {
namespace {

// A description with every kind of record the file holds.
class FullDescription {
 public:
  // Holds one or more of each record but fewer special values than fill(), and needs no fixture.
  // The object owns its Potts terms and its events, so it can be used as a temporary: it lives
  // until the end of the full expression in which it is saved.
  FullDescription() {
    InitialBiochemistry entry;
    entry.Complex = "EGF";
    entry.Concentration = 0.5;
    d.InitialConditions.push_back(entry);
    d.ParameterMap["cai-1"] = 2.0;
    d.simulationRunId = 7;
    BindingTerm binding;
    binding.molecules[0] = "EGFR";
    binding.siteName[1] = "R";
    d.ThePottsParameters.BindingTerms.push_back(binding);
    for (double scale : {0.5, 2.0}) {
      terms_.push_back(std::make_unique<PottsTerm>());
      terms_.back()->potts_scale = scale;
      d.ThePottsParameters.addPottsTerm(terms_.back().get());
    }
    d.Protocol[EventTime(0.0, 1.0)] = new InitEvent(nullptr);
    d.Protocol[EventTime(0.5, 0.0)] = new UiEvent(nullptr);
    d.Protocol[EventTime(1.0, 0.0)] = new PottsEvent(nullptr);
    d.Protocol[EventTime(2.0, 0.0)] = new SetConcentrationEvent(nullptr, "EGF");
    d.Protocol[EventTime(3.0, 0.0)] = new SetConstantConcentrationEvent(nullptr, "cpa-2", 1e-6, nullptr, true);
  }
  // The body runs before the members are destroyed, so the events are freed while the protocol
  // still exists. The Potts terms are freed by the vector that owns them.
  ~FullDescription() { deleteProtocolEvents(d); }

  TesDescription d;

 private:
  std::vector<std::unique_ptr<PottsTerm>> terms_;
};

// What a run would take from a description it loaded: every value whose
// meaning has a bottom lies on or above it.
void expectNoValueBelowItsBottom(const TesDescription& d) {
  // The comparison accepts -0 and fails for NaN, since NaN is not greater than or equal to
  // anything. The direction term and the binding strengths are left out because negative values
  // have a meaning there.
  for (const InitialBiochemistry& entry : d.InitialConditions) EXPECT_GE(entry.Concentration, 0.0);
  for (const auto& entry : d.ParameterMap) EXPECT_GE(entry.second, 0.0) << entry.first;
  const PottsParameters& potts = d.ThePottsParameters;
  for (double weight : {potts.areaConservation, potts.volumeConservation, potts.coherence, potts.surfaceFraction}) {
    EXPECT_GE(weight, 0.0);
  }
  for (const auto& entry : d.Protocol) {
    // Other events in the protocol set no fixed concentration and are passed over; the cast gives
    // null for them and also for an empty entry.
    if (const auto* setter = dynamic_cast<const SetConstantConcentrationEvent*>(entry.second)) {
      EXPECT_GE(setter->getConcentration(), 0.0);
    }
  }
}

TEST(DescriptionFileFuzz, DamagedFilesAreRefusedCleanlyOrReadConsistently) {
  const int iterations = tes::test::environmentNumber("TES_SDC_FUZZ_ITERATIONS", 400);
  const int seed = tes::test::environmentNumber("TES_SDC_FUZZ_SEED", 1);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tes-sdc-fuzz-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  const std::string input = dir.filePath(QStringLiteral("input.sdc")).toStdString();
  const std::string again = dir.filePath(QStringLiteral("again.sdc")).toStdString();
  const std::string twice = dir.filePath(QStringLiteral("twice.sdc")).toStdString();

  // Three starting points: the older file from the test data, a description with many records and
  // an empty one. The loop takes them in turn, so with 400 iterations the first is damaged 134
  // times and the other two 133 times each.
  std::vector<std::string> originals = {readFile(std::string(TES_SIMULATION_TEST_DATA) + "/version0.sdc")};
  ASSERT_TRUE(FullDescription().d.save(again.c_str()));
  originals.push_back(readFile(again));
  ASSERT_TRUE(TesDescription().save(again.c_str()));
  originals.push_back(readFile(again));

  tes::test::XmlArchiveMutator mutator(static_cast<unsigned>(seed));
  // One event on the stack serves all iterations. It is put into each new description as a mark of
  // the state before the load.
  PottsEvent own(nullptr);
  int taken = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    const std::string text = mutator.mutate(originals[static_cast<std::size_t>(iteration) % originals.size()]);
    writeFile(input, text);
    TesDescription d;
    d.ModelName = "kept.dbf";
    d.Protocol[EventTime(9.0, 0.0)] = &own;
    tes::test::DiagnosticCapture capture;
    if (d.load(input.c_str())) {
      ++taken;
      // A file that is taken must be taken silently; a warning beside a success counts as a
      // failure.
      EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
      expectNoValueBelowItsBottom(d);
      ASSERT_TRUE(d.save(again.c_str()));
      TesDescription reloaded;
      ASSERT_TRUE(reloaded.load(again.c_str()));
      ASSERT_TRUE(reloaded.save(twice.c_str()));
      // The two saves are compared with each other and not with the damaged input, since that may
      // be laid out differently and still be readable. The first save brings it into the writer's
      // form, and from there on the bytes must stay the same.
      EXPECT_EQ(readFile(twice), readFile(again));
      // The older file has no protocol, so after loading a damaged copy of it the stack event can
      // still be in the description. It is passed as the one to spare; the reloaded description
      // never held it and needs no such exception.
      deleteProtocolEvents(d, &own);
      deleteProtocolEvents(reloaded);
    } else {
      EXPECT_EQ(d.ModelName, "kept.dbf");
      // Ends the test if the size is wrong, because the next line follows the first entry.
      ASSERT_EQ(d.Protocol.size(), 1u);
      EXPECT_EQ(d.Protocol.begin()->second, &own);
      EXPECT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
      EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at bool Tessura::TesDescription::load(")));
    }
    // The EXPECT checks do not stop the loop by themselves. This ends it at the first bad
    // iteration and prints the input, cut to 20000 characters. To repeat a failure in iteration
    // 57, use the same seed and at least 58 iterations, as counting starts at 0.
    if (testing::Test::HasFailure()) {
      FAIL() << "seed " << seed << ", iteration " << iteration << ", input:\n" << text.substr(0, 20000);
    }
  }
  // The damage must leave some files readable, or the loop only tests refusals.
  if (iterations >= 300) {
    // With the default of 400 the bound is 400 / 50 = 8, so at least 9 files must have loaded.
    // Below 300 iterations the number is too small to say much, and the check is left out.
    EXPECT_GT(taken, iterations / 50);
  }
  // Puts the number of files that loaded into the test report, where a drop can be seen before it
  // reaches the bound above.
  RecordProperty("taken", taken);
}

}  // namespace
}  // namespace Tessura
