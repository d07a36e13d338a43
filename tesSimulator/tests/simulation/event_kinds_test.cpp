/*
 * Checks what the kinds of event report about themselves and what firing them leaves behind in a
 * run's event list. Most tests make a driver with LinksOnly over a bare description and hand it to
 * the event; those that fire also initialize the driver's event list first, then call fire
 * directly with a chosen time and priority. Two helpers beside the events are checked with tables
 * of inputs: the one that turns an alias id into a name, and the one that places an output file
 * under the description's folder.
 */
#include "tesSimulator/simulation/event_kinds.h"

#include "tesSimulator/simulation/description_archive.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/spatial/spatial_region.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/model/model_builder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace Tessura {
namespace {

TEST(EventKinds, NamesAndObservation) {
  const std::pair<std::unique_ptr<Event>, const char*> kinds[] = {
      {std::make_unique<Event>(), "Event"},
      {std::make_unique<InitEvent>(), "InitEvent"},
      {std::make_unique<UiEvent>(), "UiEvent"},
      {std::make_unique<PottsEvent>(), "PottsEvent"},
      {std::make_unique<ObservationEvent>(), "ObservationEvent"},
      {std::make_unique<SetConcentrationEvent>(), "SetConcentrationEvent"},
      {std::make_unique<SetConstantConcentrationEvent>(), "SetConstantConcentrationEvent"},
      {std::make_unique<ObjExportEvent>(), "ObjExportEvent"},
  };
  for (const auto& [event, name] : kinds) {
    EXPECT_EQ(event->className(), name);
    // The expected flag comes from the name, so a kind added to the table must answer false. The
    // std::string makes == compare the text; two const char* would compare addresses.
    EXPECT_EQ(event->isObservation(), std::string(name) == "ObservationEvent") << name;
  }
  EXPECT_EQ(ObservationEvent().getObservable(), nullptr);
}

TEST(EventKinds, AConcentrationEventWithoutRegionWorksOutsideAllCells) {
  TesDescription description;
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  SetConstantConcentrationEvent event(&driver, "EGF", 2.5, nullptr, true);
  EXPECT_EQ(event.getComplexName(), "EGF");
  EXPECT_EQ(event.getConcentration(), 2.5);
  EXPECT_TRUE(event.isFrozen());
  EXPECT_EQ(event.getRegion(), nullptr);
  EXPECT_EQ(event.getRegionName(), "");
  // Setting the driver again must not lose the complex name, even though the empty model offers
  // nothing to look it up in.
  event.setSimulation(&driver);
  EXPECT_EQ(event.getSimulation(), &driver);
  EXPECT_EQ(event.getComplexName(), "EGF");  // the run's model has no alias of that id
}

TEST(EventKinds, AConcentrationEventKeepsTheRegionItWasMadeFor) {
  TesDescription description;
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  // Declared before the event that points to it, so the region outlives the event. The checks
  // below want this same pointer back after setSimulation, not a region looked up by name.
  SpatialRegion cytosol("Cell1Cytosol", nullptr);
  SetConstantConcentrationEvent event(&driver, "EGF", 2.5, &cytosol, false);
  EXPECT_EQ(event.getRegionName(), "Cell1Cytosol");
  event.setSimulation(&driver);
  EXPECT_EQ(event.getRegion(), &cytosol);
  EXPECT_EQ(event.getRegionName(), "Cell1Cytosol");
}

TEST(EventKinds, InitialConditionsAreKnownToQtByTheirPlainName) {
  // The type lives in namespace Tessura, but its registered name must carry no qualifier.
  // EXPECT_STREQ compares the characters, not the pointers.
  EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<Tessura::InitialBiochemistry>()), "InitialBiochemistry");
}

TEST(EventKinds, AnAliasOrvixIdBecomesTheAliasName) {
  TesModel model;
  tes::test::buildReceptorModel(model);
  // Fully specified aliases that no trans rule uses: cpa-1, 2, 3 and 5.
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"cpa-1", "EGFR"},
      {"cpa-5", "pEGFR"},
      {"cpa-3", "EGF:EGFR"},
      {"cpa-6", "cpa-6"},  // a trans rule makes the dimer
      {"cpa-4", "cpa-4"},  // "don't care" states
      {"EGFR", "EGFR"},    // already a name
      {"CPA-1", "CPA-1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(aliasNameOfOrvixId(model, c.given), c.expected) << c.given;

  // An alias without a name leaves the id as it is.
  ModelCpa* egf = model.cpaHash["cpa-2"];
  // Only the name changes between the two checks: null gives the id back, and the restored pointer
  // gives "EGF".
  char* name = egf->name;
  egf->name = nullptr;
  EXPECT_EQ(aliasNameOfOrvixId(model, "cpa-2"), "cpa-2");
  egf->name = name;
  EXPECT_EQ(aliasNameOfOrvixId(model, "cpa-2"), "EGF");
}

TEST(EventKinds, ProtocolFilesStayInsideTheDescriptionsFolder) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string sdc = folder + "/run.sdc";
  // An empty expected path means refused. What counts is where the name leads, not whether it
  // holds two dots: "a..b.obj" is an ordinary name, while "out/../../shape.obj" goes one level
  // down and two up, ending above the folder. Backslashes count as separators too, on every
  // platform.
  const struct {
    std::string description;
    std::string name;
    std::string expected;
  } cases[] = {
      {sdc, "shape.obj", folder + "/shape.obj"},
      {sdc, "out/shape.obj", folder + "/out/shape.obj"},
      {folder, "shape.obj", folder + "/shape.obj"},  // the description path names the folder
      {"", "shape.obj", "shape.obj"},                // no description file: the current folder
      {sdc, "./a..b.obj", folder + "/a..b.obj"},
      {sdc, "/tmp/shape.obj", ""},
      {sdc, "../shape.obj", ""},
      {sdc, "out/../../shape.obj", ""},
      {sdc, "out\\..\\..\\shape.obj", ""},
      {sdc, "\\shape.obj", ""},
      {"", "..", ""},
      {sdc, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protocolOutputPath(c.description, c.name), c.expected) << c.description << " + " << c.name;
  }
}

// An OBJ export event read from an archive with the given base file name.
std::unique_ptr<ObjExportEvent> objExportEvent(const std::string& baseFileName) {
  // The base file name gets into the event through its archive form: an empty event is saved, the
  // name is put into the text, and the text is loaded into a new event.
  std::ostringstream out;
  {
    // The archive writes its closing tags when it is destroyed, so the block must end before
    // out.str() is read.
    boost::archive::xml_oarchive archive(out);
    const ObjExportEvent empty;
    archive << boost::serialization::make_nvp("event", empty);
  }
  std::string text = out.str();
  const std::string emptyName = "<baseFileName></baseFileName>";
  // If the element is not written exactly like this, find returns npos and replace throws
  // std::out_of_range. The name goes in as raw XML, so one with "&" or "<" would have to be
  // escaped.
  text.replace(text.find(emptyName), emptyName.size(), "<baseFileName>" + baseFileName + "</baseFileName>");
  std::istringstream in(text);
  boost::archive::xml_iarchive archive(in);
  auto event = std::make_unique<ObjExportEvent>();
  archive >> boost::serialization::make_nvp("event", *event);
  return event;
}

TEST(EventKinds, AnObjExportOutsideTheFolderIsRefusedButStillRecorded) {
  TesDescription description;
  description.filePath = "/somewhere/run.sdc";
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  driver.getEventList()->initialize(&driver);
  auto outside = objExportEvent("../../etc/shape");
  EXPECT_EQ(outside->getBaseFileName(), "../../etc/shape");
  outside->setSimulation(&driver);
  outside->setPeriodic(true);
  outside->setPeriod(2.0);

  // Made after the set-up, so the single line expected below can only come from fire.
  tes::test::DiagnosticCapture capture;
  outside->fire(EventTime(1.0, 0.0));
  // An assertion that stops the test, because front() on an empty list is undefined.
  ASSERT_EQ(capture.lines().size(), 1);
  EXPECT_TRUE(capture.lines().front().startsWith("Error found at ")) << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().front().contains("\"../../etc/shape.obj\" lies outside the folder"));
  // The common part still happens.
  EXPECT_EQ(driver.getEventList()->getOccuredEvents().count(EventTime(1.0, 0.0)), 1u);
  // A refused export keeps its rhythm: fired at 1 with period 2, it is scheduled again at 3.
  EXPECT_EQ(driver.getEventList()->getScheduledEvents().count(EventTime(3.0, 0.0)), 1u);

  capture.clear();
  auto inside = objExportEvent("shape");
  inside->setSimulation(&driver);
  inside->fire(EventTime(1.5, 0.0));
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

TEST(EventKinds, TheScreenUpdateRemembersThatItFired) {
  TesDescription description;
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  driver.getEventList()->initialize(&driver);
  UiEvent ui(&driver);
  EXPECT_FALSE(ui.hasFired());
  ui.fire(EventTime(1.0, 1000.0));
  EXPECT_TRUE(ui.hasFired());
  ui.setFired(false);
  EXPECT_FALSE(ui.hasFired());
  EXPECT_FALSE(ui.isPeriodic());
  // The one entry is the start that initialize scheduled.
  EXPECT_TRUE(driver.getEventList()->getScheduledEvents().size() == 1u);  // not periodic: nothing new
}

}  // namespace
}  // namespace Tessura
