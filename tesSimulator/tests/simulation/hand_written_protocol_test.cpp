// The protocol docs/runwright.md shows how to write by hand: its blocks,
// taken from the doc and put into a description saved without a protocol as
// the doc says, load and run, and the mistakes it names are refused with the
// words it quotes.
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/volume_element.h"

#include "common/random_source.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/network/reaction_network.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace Tessura {
namespace {

const char* const kSection = "## A protocol written by hand";

std::string readText(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The doc's section, from its title to the next one.
std::string docSection() {
  const std::string doc = readText(TES_DOCS_DIR "/runwright.md");
  const std::size_t start = doc.find(kSection);
  if (start == std::string::npos) return std::string();
  return doc.substr(start, doc.find("\n## ", start + 1) - start);
}

// The section's XML blocks in order: the empty protocol as saved, the
// protocol with one event, the item of a second event.
struct DocBlocks {
  std::string saved, oneEvent, secondItem;
};

DocBlocks docBlocks() {
  const std::string section = docSection();
  std::vector<std::string> blocks;
  const std::string open = "```xml\n";
  for (std::size_t at = section.find(open); at != std::string::npos; at = section.find(open, at)) {
    at += open.size();
    const std::size_t end = section.find("\n```", at);
    if (end == std::string::npos) break;
    blocks.push_back(section.substr(at, end - at));
  }
  EXPECT_EQ(blocks.size(), 3u) << "the XML blocks of \"" << kSection << "\" in docs/runwright.md";
  blocks.resize(3);
  return {blocks[0], blocks[1], blocks[2]};
}

// `text` with its one `from` replaced by `to`.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  if (at == std::string::npos) return text;
  return text.replace(at, from.size(), to);
}

// The doc's block for a file whose Protocol has class id `protocolClass`
// and which holds `objectsBefore` objects: the doc's ids are those of a file
// with Protocol 13 and no objects; the event classes 5 and 6 stay.
std::string renumbered(const std::string& block, int protocolClass, int objectsBefore) {
  std::string text;
  const std::regex id(R"re(((?:class_id|object_id)=")(_?)(\d+)")re");
  auto last = block.cbegin();
  for (std::sregex_iterator it(block.begin(), block.end(), id), end; it != end; ++it) {
    const std::smatch& match = *it;
    text.append(last, match[0].first);
    int number = std::stoi(match[3].str());
    if (match[2].length() == 1) number += objectsBefore;  // an object id
    else if (number >= 13) number += protocolClass - 13;   // a class of the file, not an event class
    text += match[1].str() + match[2].str() + std::to_string(number) + "\"";
    last = match[0].second;
  }
  text.append(last, block.cend());
  return text;
}

// The Protocol's class id and the count of objects in a saved file.
int protocolClassId(const std::string& text) {
  std::smatch match;
  const std::regex protocol(R"re(<Protocol class_id="(\d+)")re");
  return std::regex_search(text, match, protocol) ? std::stoi(match[1].str()) : -1;
}
int objectCount(const std::string& text) {
  const std::regex id(R"re(object_id="_\d+")re");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), id), std::sregex_iterator()));
}

// What Runwright saves after its dialogs for the receptor example's model and
// geometry: R u on both cells' membranes (L is not named), no protocol.
// `extra` adds what a user's settings may add before the protocol.
std::string savedWithoutProtocol(const std::string& path, const std::function<void(TesDescription&)>& extra = {}) {
  TesDescription example;
  EXPECT_TRUE(example.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
  TesDescription description;
  description.ModelName = TES_EXAMPLES_DIR "/receptor_ligand.dbf";
  description.GeometryName = TES_EXAMPLES_DIR "/two_cells.geo";
  for (const InitialBiochemistry& entry : example.InitialConditions)
    if (entry.Complex == "R u") description.InitialConditions.push_back(entry);
  example.deleteUntakenProtocol();
  if (extra) extra(description);
  EXPECT_TRUE(description.save(path.c_str()));
  return readText(path);
}

// The protocol with the doc's two events (L held at 1e-7 mol/l from 1 s on,
// at 0 from 6 s on), made into `text` as the doc says.
std::string withDocProtocol(const std::string& text) {
  const DocBlocks doc = docBlocks();
  const int protocolClass = protocolClassId(text);
  const int objects = objectCount(text);
  std::string edited = replacedOnce(text, renumbered(doc.saved, protocolClass, objects),
                                    renumbered(doc.oneEvent, protocolClass, objects));
  const std::string firstItemEnd = "\t\t</item>\n\t</Protocol>";
  edited = replacedOnce(edited, firstItemEnd,
                        "\t\t</item>\n" + renumbered(doc.secondItem, protocolClass, objects) + "\n\t</Protocol>");
  const std::string firstItem = "<item_version>0</item_version>\n\t\t<item class_id=\"" +
                                std::to_string(protocolClass + 1) + "\"";
  return replacedOnce(edited, "<count>1</count>\n\t\t" + firstItem, "<count>2</count>\n\t\t" + firstItem);
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
}

// L in each volume element outside the cells (mol/l; 0 before the run has L).
std::vector<double> ligandOutside(const SimulationDriver& driver) {
  MoleculeComplex* ligand = driver.getNetwork()->getComplex("L");
  std::vector<double> values;
  for (const VolumeElement* element : driver.getGeometry()->extraCellular->volumeElements)
    values.push_back(ligand == nullptr ? 0.0 : element->getMoleculeComplexConc(ligand));
  return values;
}

// Molecules of LR u on the cells' membranes.
double boundReceptors(const SimulationDriver& driver) {
  MoleculeComplex* bound = driver.getNetwork()->getComplex("LR u");
  double sum = 0.0;
  for (int i = 0; bound != nullptr && i < driver.getGeometry()->getNumberOfCells(); ++i)
    for (const MembraneElement* element : driver.getGeometry()->cellRegion(i)->membrane->elementList())
      sum += element->getMoleculeComplexAmount(bound);
  return sum;
}

// The run of the description, seeded, its output swallowed, with passes of 0.5 s.
SimulationBuild builtWithHalfSecondPasses(TesDescription& description) {
  tes::RandomSource::global().seed(7);
  testing::internal::CaptureStdout();
  SimulationBuild build = SimulationDriver::build(&description);
  testing::internal::GetCapturedStdout();
  if (!build.failure) build.driver->setTimeStep(0.5);
  return build;
}

// The README's list of what the programs do not do leads to the section,
// which starts from the protocol as Runwright saves it.
TEST(HandWrittenProtocol, TheReadmeLeadsToTheDocWhichStartsFromTheSavedFile) {
  EXPECT_NE(readText(TES_DOCS_DIR "/../README.md").find("](docs/runwright.md#a-protocol-written-by-hand)"),
            std::string::npos);
  QTemporaryDir folder;
  const std::string text = savedWithoutProtocol(folder.filePath("my_run.sdc").toStdString());
  EXPECT_NE(text.find(docBlocks().saved), std::string::npos) << text;
}

// The doc's events, written as it shows them into the saved description: L
// outside the cells stays 0 until 1 s, is 1e-7 mol/l everywhere there from
// then on while the receptors bind it, and 0 again from 6 s on.
TEST(HandWrittenProtocol, TheLigandIsHeldOutsideTheCellsFromItsTimeOn) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("my_run.sdc").toStdString();
  writeText(path, withDocProtocol(savedWithoutProtocol(path)));
  TesDescription description;
  ASSERT_TRUE(description.load(path.c_str())) << description.getLoadRefusal();
  ASSERT_EQ(description.Protocol.size(), 2u);
  const SimulationBuild build = builtWithHalfSecondPasses(description);
  ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
  SimulationDriver& driver = *build.driver;
  std::vector<double> times;
  double boundAtThree = 0.0;
  while (driver.getSimulatedTime() < 7.0 - 1e-9) {
    driver.runUntilUiEvent();
    const double time = driver.getSimulatedTime();
    times.push_back(time);
    const std::vector<double> values = ligandOutside(driver);
    ASSERT_GT(values.size(), 1000u);
    const double expected = time < 1.0 || time >= 6.0 ? 0.0 : 1e-7;
    for (double value : values) {
      ASSERT_EQ(value, expected) << "at " << time << " s";
    }
    if (time == 3.0) boundAtThree = boundReceptors(driver);
  }
  EXPECT_EQ(times, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7}));
  EXPECT_GT(boundAtThree, 0.0);
}

// What the doc says sets nothing: a complex the model does not have, and an
// event at time 0 with priority 0, which comes before the run's start. The
// file loads and runs; L outside the cells stays 0.
TEST(HandWrittenProtocol, EventsThatSetNothing) {
  const DocBlocks doc = docBlocks();
  const std::pair<const char*, const char*> edits[] = {{"<ComplexName>L</ComplexName>", "<ComplexName>Q</ComplexName>"},
                                                       {"<time>1</time>", "<time>0</time>"}};
  for (const auto& [from, to] : edits) {
    SCOPED_TRACE(to);
    QTemporaryDir folder;
    const std::string path = folder.filePath("my_run.sdc").toStdString();
    writeText(path, replacedOnce(replacedOnce(savedWithoutProtocol(path), doc.saved, doc.oneEvent), from, to));
    TesDescription description;
    ASSERT_TRUE(description.load(path.c_str())) << description.getLoadRefusal();
    const SimulationBuild build = builtWithHalfSecondPasses(description);
    ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
    for (int pass = 0; pass < 4; ++pass) build.driver->runUntilUiEvent();
    EXPECT_EQ(build.driver->getSimulatedTime(), 2.0);
    for (double value : ligandOutside(*build.driver)) {
      ASSERT_EQ(value, 0.0);
    }
  }
}

// The ids as the doc tells them for files whose Protocol has another class
// id (binding strengths of the cell-shape settings take classes before it)
// or that hold objects before it (Potts terms): each loads with the doc's
// two events as written.
TEST(HandWrittenProtocol, TheIdsGoOnFromTheFilesOwn) {
  PottsTerm term;
  term.potts_scale = 0.5;
  struct Case {
    const char* what;
    std::function<void(TesDescription&)> extra;
    int protocolClass;
    int objects;
  };
  const Case cases[] = {
      {"as the dialogs save it", {}, 13, 0},
      {"with a binding strength",
       [](TesDescription& d) {
         BindingTerm binding;
         binding.molecules[0] = binding.molecules[1] = "R";
         binding.strength = 2.0;
         d.ThePottsParameters.BindingTerms.push_back(binding);
       },
       14, 0},
      {"with a Potts term and no initial conditions",
       [&term](TesDescription& d) {
         d.InitialConditions.clear();
         d.ThePottsParameters.pottsterms.push_back(&term);
       },
       13, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const std::string path = folder.filePath("my_run.sdc").toStdString();
    const std::string saved = savedWithoutProtocol(path, c.extra);
    EXPECT_EQ(protocolClassId(saved), c.protocolClass);
    EXPECT_EQ(objectCount(saved), c.objects);
    writeText(path, withDocProtocol(saved));
    TesDescription description;
    ASSERT_TRUE(description.load(path.c_str())) << description.getLoadRefusal();
    ASSERT_EQ(description.Protocol.size(), 2u);
    const auto* on = dynamic_cast<const SetConstantConcentrationEvent*>(description.Protocol.begin()->second);
    const auto* off = dynamic_cast<const SetConstantConcentrationEvent*>(description.Protocol.rbegin()->second);
    ASSERT_TRUE(on != nullptr && off != nullptr);
    EXPECT_EQ(description.Protocol.begin()->first, EventTime(1.0, 0.0));
    EXPECT_EQ(description.Protocol.rbegin()->first, EventTime(6.0, 0.0));
    for (const auto* event : {on, off}) {
      EXPECT_EQ(event->getComplexName(), "L");
      EXPECT_TRUE(event->isFrozen());
      EXPECT_EQ(event->getRegionName(), "");
      EXPECT_FALSE(event->isPeriodic());
    }
    EXPECT_EQ(on->getConcentration(), 1e-7);
    EXPECT_EQ(off->getConcentration(), 0.0);
    // Saved again and read back, it keeps both events.
    ASSERT_TRUE(description.save(path.c_str()));
    TesDescription again;
    ASSERT_TRUE(again.load(path.c_str())) << again.getLoadRefusal();
    EXPECT_EQ(again.Protocol.size(), 2u);
    again.deleteUntakenProtocol();
    description.deleteUntakenProtocol();
  }
}

// The mistakes the doc names, each made in the doc's protocol of two events,
// are refused with the words the doc quotes, and the file reads as nothing.
TEST(HandWrittenProtocol, TheLoaderRefusesTheMistakesTheDocNames) {
  const std::string section = docSection();
  QTemporaryDir folder;
  const std::string path = folder.filePath("my_run.sdc").toStdString();
  const std::string good = withDocProtocol(savedWithoutProtocol(path));
  struct Case {
    const char* from;  // its first place in the text is changed
    const char* to;
    const char* refusal;
  };
  const Case cases[] = {
      {"<ComplexName>", "<!-- the ligand --><ComplexName>",
       "comments, processing instructions and entities are not part of a simulation description"},
      {"<regionName></regionName>", "<regionName/>", "the element \"regionName\" has no end tag"},
      {"<count>2</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"14\"",
       "<count>3</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"14\"",
       "the count of \"Protocol\" is \"3\", but the list has 2"},
      {"object_id=\"_1\"", "object_id=\"_0\"", "an event takes an object id read before in its list"},
      {"object_id=\"_4\"", "object_id=\"_7\"", "an object id is out of order"},
      {"<second class_id=\"6\"", "<second class_id=\"7\"", "an event is of a class this file cannot hold"},
      {"<concentration>1e-7</concentration>", "<concentration>1,5e-7</concentration>",
       "is 1,5e-7, which is not a finite number in the C form (such as 0.5 or 1e-6)"},
      {"<time>1</time>", "<time>-1</time>",
       "the event's time (time) of protocol event 0 is -1, which is negative: a time is zero or more"},
      {"<periodic>0</periodic>\n\t\t\t\t\t\t<period>0</period>",
       "<periodic>1</periodic>\n\t\t\t\t\t\t<period>0.0001</period>",
       "repeats every 0.0001 s, below the smallest period of 0.001 s"},
      {"<time>6</time>", "<time>1</time>", "the protocol holds two events with one time and priority"},
  };
  const auto firstReplaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    writeText(path, firstReplaced(good, c.from, c.to));
    TesDescription description;
    const tes::test::DiagnosticCapture diagnostics;
    EXPECT_FALSE(description.load(path.c_str()));
    EXPECT_NE(description.getLoadRefusal().find(c.refusal), std::string::npos) << description.getLoadRefusal();
    EXPECT_TRUE(description.Protocol.empty());
    EXPECT_NE(section.find(c.refusal), std::string::npos) << "the doc does not quote it";
  }
  writeText(path, good);
  TesDescription description;
  EXPECT_TRUE(description.load(path.c_str())) << description.getLoadRefusal();
  description.deleteUntakenProtocol();
}

}  // namespace
}  // namespace Tessura
