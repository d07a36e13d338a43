/*
 * Checks how a Compartment is read from and written to its XML geometry file. Many tests take the
 * text of the worked example, replace exact pieces of it, write the result into a temporary folder
 * and load it from there. A load that succeeds is judged by the values it gives or by saving again
 * and comparing; a refused one by the unchanged compartment, the captured diagnostic or the
 * refusal text. The edits match the example byte for byte, tabs and CR LF included, so changing
 * that file can break them. The last test holds the example geometry to the exact text that save()
 * writes.
 */
#include "geometry/compartment.h"
#include "geometry/geo_declarations.h"
#include "geometry/tests/geometry_test_support.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

namespace tes {
namespace {

using test::point;

// Objects in this file are numbered in the order they are stored: _0 the compartment, _1 the cell,
// _2 the protrusion, _3 the region, _4 the region's own part, _5 the nucleus source. The edits
// below refer to objects by these numbers.
const char kWorkedExample[] = "worked_example_v9.geo";

// A refusal of the text check without the line it names.
std::string withoutLine(const std::string& refusal) {
  return std::regex_replace(refusal, std::regex("^line [0-9]+: "), "");
}

// Replaces the first occurrence only. "<count>1</count>" therefore changes the cell list, whose
// count stands before those of the lists inside the cell, and "<x>10</x>" changes the cell's
// position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // A pattern that no longer matches would leave the file undamaged, and a row that expects a load
  // would then pass without testing its edit. The failure is non-fatal because a fatal one needs a
  // function returning void; the text comes back unchanged.
  EXPECT_NE(at, std::string::npos) << "not in the file: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Splits at line feeds and drops one carriage return before each, so CR LF and LF files give equal
// lists. A line feed at the very end adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

// The layout of a file without its values: indentation, element names and
// attributes stay, the text of one-line elements and the archive version go.
std::vector<std::string> layout(const std::string& text) {
  std::vector<std::string> result;
  for (std::string line : lines(text)) {
    // The back reference \2 demands that the end tag repeat the start tag's name on the same line:
    // "\t<width>20</width>" becomes "\t<width></width>". Lines that hold a lone start or end tag
    // do not match and are compared whole.
    line = std::regex_replace(line, std::regex("^(\\t*<([A-Za-z_]+)[^>]*>)[^<]*(</\\2>)$"), "$1$3");
    // Only the version beside the archive signature is masked. Class versions, class ids and
    // object ids stay in the line, so a difference in any of them still fails the comparison.
    line = std::regex_replace(line, std::regex("(serialization::archive\" version=)\"[0-9]+\""), "$1\"?\"");
    result.push_back(line);
  }
  return result;
}

// Googletest builds a fresh fixture for each test, so each has its own folder and files of the
// same name in two tests cannot meet. The folder is removed with the fixture.
class GeoFile : public testing::Test {
 protected:
  // Only builds the name and creates nothing, which is why a path through folders that do not
  // exist can be used to make a save fail.
  std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

  QTemporaryDir dir_;
};

// The box starts as 1 x 1 x 1 without cells, so the sizes and the cell found afterwards can only
// come from the file.
TEST_F(GeoFile, TheWorkedExampleInTheOlderFormLoadsWithEveryValue) {
  Compartment box(1, 1, 1);
  // Loads without EmptyCells::Accept, so this also requires that the cell owns at least one voxel.
  ASSERT_TRUE(box.load(test::testDataPath(kWorkedExample)));
  EXPECT_EQ(box.getWidth(), 20);
  EXPECT_EQ(box.getLength(), 20);
  EXPECT_EQ(box.getHeight(), 20);
  EXPECT_EQ(box.getThreshold(), 0.5f);
  EXPECT_EQ(box.getGridConstantMeters(), 1e-6f);
  ASSERT_EQ(box.getNumberOfCells(), 1);
  const Cell* cell = box.getCell(0);
  // Compares addresses: the loaded cell must point back at this very box, not at another
  // compartment with the same values.
  EXPECT_EQ(cell->getCompartment(), &box);
  EXPECT_EQ(geometryIdText(cell->getId()), "6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49");
  EXPECT_EQ(cell->getName(), "Cell");
  EXPECT_EQ(cell->getColorIndex(), 0);
  EXPECT_EQ(cell->getPosition(), point(10, 10, 10));
  EXPECT_EQ(cell->getRegionThreshold(), 0.5f);
  EXPECT_EQ(cell->getNuclearThreshold(), 0.5f);
  EXPECT_EQ(cell->getRelativeRelaxedSurface(), 1.0f);
  EXPECT_EQ(cell->getRelativeRelaxedVolume(), 1.0f);
  ASSERT_EQ(cell->getProtrusions().size(), 1u);
  EXPECT_EQ(cell->getProtrusions().front()->getRadius(), 2.0f);
  EXPECT_EQ(geometryIdText(cell->getProtrusions().front()->getId()), "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b30");
  ASSERT_EQ(cell->getRegions().size(), 1u);
  const LabeledSourceTerm* front = cell->getRegions().front();
  EXPECT_EQ(front->getLabel(), "Front");
  // Source positions are relative to their cell: with the cell at (10, 10, 10) this region is
  // centred at (11, 10, 10).
  EXPECT_EQ(front->getPosition(), point(1, 0, 0));
  EXPECT_EQ(front->getRadius(), 2.2f);
  EXPECT_EQ(geometryIdText(front->getId()), "0a9d4e72-3c1b-4f85-a6e2-7b0c5d8f4a13");
  ASSERT_EQ(cell->getNucleusSources().size(), 1u);
  EXPECT_EQ(cell->getNucleusSources().front()->getRadius(), 1.5f);

  // Worked out by hand: a radius-2 bump owns its centre and the six face
  // neighbours; "Front" (radius 2.2 at +x) covers the centre (kernel 0.63)
  // and (11, 10, 10), not the other five; the cross has no interior voxel,
  // so no nucleus voxel; the far corner (0, 0, 0) is the emptiest point.
  EXPECT_EQ(box.getVoxelCounts(), std::vector<int>{7});
  // One entry per cell; true says that the seven voxels hang together as one piece.
  EXPECT_EQ(box.getConnectivity(), std::vector<bool>{true});
  // The surface of the seven-voxel cross has 32 corners, 60 edges and 30 faces, and 32 - 60 + 30 =
  // 2, the value of a closed surface without holes or handles.
  EXPECT_EQ(box.getEulerCharacteristics(), std::vector<int>{2});
  // Counts voxels that are both owned by cell 0 and inside the region, over all 8000 of the grid.
  // The region's range reaches past the cell, so the owner has to be asked as well.
  int inFront = 0;
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < 20; ++y) {
      for (int z = 0; z < 20; ++z) {
        const Vector3D<float> voxel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (box.getOwner(x, y, z, true).first == 0 && cell->isInRegion(voxel, front->getId())) ++inFront;
      }
    }
  }
  // Of the cell's other five voxels four lie about 1.41 and one lies 2 from the region's centre,
  // all nearer than its radius of 2.2. Being in a region is therefore more than a distance check
  // against the radius.
  EXPECT_EQ(inFront, 2);
  // The result is the position in the cell's list of regions, and -1 stands for no region.
  EXPECT_EQ(cell->getRegionIndexAt(point(11, 10, 10)), 0);
  EXPECT_EQ(cell->getRegionIndexAt(point(9, 10, 10)), -1);
  std::list<Vector3D<float>> nucleus;
  cell->getNucleusVoxels(nucleus);
  EXPECT_TRUE(nucleus.empty());
  // True although the voxel list above is empty: a nucleus source is enough for this answer, so it
  // must not be read as "some voxel belongs to a nucleus".
  EXPECT_TRUE(box.hasNucleus());
  EXPECT_EQ(box.getEmptiestPoint(), point(0, 0, 0));
  // The only cell uses colour 0, so the lowest colour not in use is 1.
  EXPECT_EQ(box.getLeastUsedColorIndex(), 1);
}

// Values are left out of the comparison because the same number may be spelled differently by
// another writer. What has to agree is the order and nesting of elements, their attributes and the
// numbering of classes and objects.
TEST_F(GeoFile, OurFilesHaveTheLayoutOfTheWorkedExample) {
  Compartment box(1, 1, 1);
  ASSERT_TRUE(box.load(test::testDataPath(kWorkedExample)));
  ASSERT_TRUE(box.save(path("again.geo")));
  const std::string ours = test::readFile(path("again.geo"));
  EXPECT_EQ(layout(ours), layout(test::readFile(test::testDataPath(kWorkedExample))));
  // layout() removes carriage returns before comparing, so line ends need their own check: saved
  // files use bare line feeds although the example does not.
  EXPECT_EQ(ours.find('\r'), std::string::npos);
  // The two closing lines take 15 and 23 characters with their line feeds, 38 together, so nothing
  // may follow the last one.
  EXPECT_EQ(ours.substr(ours.size() - 38), "</Compartment>\n</boost_serialization>\n");
  // layout() also drops ids, so this shows separately that an id survives loading and saving and
  // is not drawn anew.
  EXPECT_NE(ours.find("<sourceId>0a9d4e72-3c1b-4f85-a6e2-7b0c5d8f4a13</sourceId>"), std::string::npos);
}

// Gathers values that are easily lost on the way through text: fractions without an exact binary
// form, a very small and a negative coordinate, a negative radius, characters XML must escape, an
// empty name and label, and a cell without sources. Several tests use it, and the second cell's
// place and name appear in an expected refusal.
Compartment awkwardCompartment() {
  // Three different sizes, so that two of them swapped in writing or reading would show.
  Compartment box(21, 5, 9);
  box.setGridConstant(2.5f);
  box.addCell(point(0, 0, 0))->setName("");  // no protrusion: class ids shift
  Cell* cell = box.addCell(point(10.25f, -3.0f, 1e-7f));
  cell->setName("A & <B> \"q\" 'a'");
  cell->setRelativeRelaxedSurface(0.1f);
  // A third has no finite decimal form; it comes back equal only if enough digits are written,
  // nine being enough for a single-precision number.
  cell->setRelativeRelaxedVolume(1.0f / 3.0f);
  cell->addProtrusion(point(0.1f, 0.2f, 0.3f))->setRadius(0.1f);
  cell->addProtrusion(point(-1, 0, 0))->setRadius(-0.7f);
  cell->addRegion(point(1, 1, 1), 2.2f);  // empty label
  cell->addRegion(point(2, 1, 1), 3.0f)->setLabel("Back");
  cell->addNucleus(point(0, 0, 0))->setRadius(1.5f);
  // The copy needs an id of its own: a file in which two cells share an id is refused, and this
  // one has to load.
  box.copyCell(cell);
  return box;
}

// Two comparisons back each other up: the objects must be equal after loading, and the second text
// must equal the first, which also catches a difference in anything written that the object
// comparison does not look at.
TEST_F(GeoFile, SaveLoadSaveKeepsEveryValueAndTheText) {
  const Compartment original = awkwardCompartment();
  ASSERT_TRUE(original.save(path("first.geo")));
  Compartment loaded(1, 1, 1);
  // Its cells own no voxel: only the file is looked at here.
  ASSERT_TRUE(loaded.load(path("first.geo"), Compartment::EmptyCells::Accept));
  test::expectSameCompartment(original, loaded);
  ASSERT_TRUE(loaded.save(path("second.geo")));
  EXPECT_EQ(test::readFile(path("first.geo")), test::readFile(path("second.geo")));

  const std::string text = test::readFile(path("first.geo"));
  // All five characters with a predefined XML entity are escaped, including both quotes, which
  // element text would not strictly need.
  EXPECT_NE(text.find("<name>A &amp; &lt;B&gt; &quot;q&quot; &apos;a&apos;</name>"), std::string::npos);
  // An empty string is written as a start and end tag on one line, not as <label/>; the reader
  // refuses empty-element tags.
  EXPECT_NE(text.find("<label></label>"), std::string::npos);
  EXPECT_NE(text.find("<name></name>"), std::string::npos);
  // The first protrusion of the file comes after LabeledSourceTerm (5) and
  // the region list (6) have their class ids.
  EXPECT_NE(text.find("<item class_id=\"7\" tracking_level=\"1\" version=\"0\" object_id=\"_3\">"), std::string::npos);
}

// Names are stored byte for byte in whatever encoding the writer used, even
// though the file says UTF-8; such files loaded before the text was checked
// as XML and still load.
TEST_F(GeoFile, NamesInAnEightBitEncodingLoadByteForByte) {
  // The bytes E4 80 open a three-byte UTF-8 sequence that 01 does not complete, and 01 is a
  // control character XML 1.0 does not allow. The two references beside them have to be decoded
  // all the same.
  const std::string name = "Zelle \xe4\x80\x01 &amp; &#65;";
  // E9 would open a UTF-8 sequence too, but a plain "g" follows, so the label is not valid UTF-8
  // either.
  const std::string label = "R\xe9gion";
  std::string text = test::readFile(test::testDataPath(kWorkedExample));
  text = replaced(text, "<name>Cell</name>", "<name>" + name + "</name>");
  text = replaced(text, "<label>Front</label>", "<label>" + label + "</label>");
  test::writeFile(path("latin1.geo"), text);
  Compartment box(1, 1, 1);
  ASSERT_TRUE(box.load(path("latin1.geo")));
  // Only the references change, "&amp;" to "&" and "&#65;" to "A"; the three raw bytes arrive as
  // they were.
  EXPECT_EQ(box.getCell(0)->getName(), "Zelle \xe4\x80\x01 & A");
  EXPECT_EQ(box.getCell(0)->getRegions().front()->getLabel(), label);
}

TEST_F(GeoFile, AnEmptyCompartmentRoundTrips) {
  const Compartment empty(3, 4, 5);
  ASSERT_TRUE(empty.save(path("empty.geo")));
  EXPECT_NE(test::readFile(path("empty.geo")).find("<count>0</count>"), std::string::npos);
  // The space after "item" matters: it keeps the search from matching an <item_version> element,
  // which is no entry.
  EXPECT_EQ(test::readFile(path("empty.geo")).find("<item "), std::string::npos);
  Compartment loaded(9, 9, 9);
  // Puts a cell into the target first, so the test also shows that loading replaces the old cells
  // and does not add to them.
  loaded.addCell(point(1, 1, 1));
  ASSERT_TRUE(loaded.load(path("empty.geo")));
  test::expectSameCompartment(empty, loaded);
}

// Applied with replaced(), so "from" must occur in the text as it stands after the edits before
// it, and only its first occurrence changes.
struct Edit {
  std::string from;  // text of the worked example to replace
  std::string to;
};

// Describes one damaged file. When "from" is "<truncate>", "to" is not a replacement but the
// number of bytes to keep, in decimal.
struct BadFile {
  // Also becomes the test's name through caseName(), so within one suite two descriptions must
  // still differ once their punctuation and spaces have turned into underscores.
  const char* what;
  std::string from;  // text of the worked example to replace
  std::string to;
  // The default lets rows with a single edit leave this member out.
  std::vector<Edit> more = {};  // further replacements, in order
};

// Googletest finds this overload through the type's namespace and prints the description for a
// parameter; otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.what; }

// Joins the temporary folder of GeoFile with a BadFile parameter; the test below runs once for
// each row of the two lists instantiated further down.
class MalformedGeoFile : public GeoFile, public testing::WithParamInterface<BadFile> {};

TEST_P(MalformedGeoFile, IsRefusedAndLeavesTheCompartmentAsItWas) {
  const BadFile& bad = GetParam();
  const std::string good = test::readFile(test::testDataPath(kWorkedExample));
  std::string text;
  if (bad.from == "<truncate>") {
    // Cuts by bytes with carriage returns counted: "100" keeps the first 100 bytes and "0" gives
    // an empty file.
    text = good.substr(0, std::stoul(bad.to));
  } else {
    text = replaced(good, bad.from, bad.to);
  }
  // These run on the text already edited above, so a later edit may match something an earlier one
  // put in.
  for (const Edit& edit : bad.more) text = replaced(text, edit.from, edit.to);
  test::writeFile(path("bad.geo"), text);

  Compartment box(4, 5, 6);
  // The pointer is kept to tell an untouched cell from an equal one built anew: after a refusal,
  // pointers held elsewhere into the compartment must still be good.
  Cell* kept = box.addCell(point(2, 2, 2));
  kept->addProtrusion(point(0, 0, 0));
  // The copy is taken after the protrusion is added, so the later comparison covers the cell's
  // sources too.
  const Compartment before(box);

  // Has to exist before the load, as it collects what is reported while it lives.
  test::DiagnosticCapture capture;
  EXPECT_FALSE(box.load(path("bad.geo"))) << bad.what;
  test::expectSameCompartment(before, box);
  EXPECT_EQ(box.getCell(0), kept);
  // Fatal, because front() below must not be called on an empty list. Exactly one line is allowed:
  // a refusal is neither silent nor reported twice.
  ASSERT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().front().startsWith("Error found at bool tes::Compartment::load("))
      << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().front().contains("bad.geo")) << capture.text().toStdString();
}

// The first object of a class in the archive carries the class id, tracking level and version;
// later ones only refer back with class_id_reference. This is the first plain source, the cell's
// protrusion.
const std::string kFirstItem = "<item class_id=\"5\" tracking_level=\"1\" version=\"0\" object_id=\"_2\">";
// The whole entry with its line ends and indentation, so that an edit can put another entry in its
// place and leave the list's count of 1 correct.
const std::string kNucleusItem =
    "<item class_id_reference=\"5\" object_id=\"_5\">\r\n\t\t\t\t\t<position>\r\n\t\t\t\t\t\t<x>0</x>\r\n\t\t\t\t\t\t<y>0</"
    "y>\r\n\t\t\t\t\t\t<z>0</z>\r\n\t\t\t\t\t</position>\r\n\t\t\t\t\t<radius>1.5</radius>\r\n\t\t\t\t\t<sourceId>e3b7051c-"
    "9d2a-4a6f-b184-6c3e0f9a7d25</sourceId>\r\n\t\t\t\t</item>";

// Googletest accepts only letters, digits and underscores here, so "a region's part" becomes
// "a_region_s_part". The cast is needed because isalnum() is undefined for a negative char.
std::string caseName(const testing::TestParamInfo<BadFile>& info) {
  std::string name;
  for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Anchors for inserting a second entry into a list of the worked example.
const std::string kCellsCount = "<count>1</count>\r\n\t\t<item_version>0</item_version>\r\n\t\t<item class_id=\"2\"";
// Begins with "</item>", as withSecondEntry() requires of each end anchor; the closing list tag
// makes the match unique.
const std::string kCellsEnd = "</item>\r\n\t</Cells>";
// All three lists start with the same count and version lines; the class id at the end, 5 here and
// 6 for regions, is what picks out the right list.
const std::string kProtrusionsCount =
    "<count>1</count>\r\n\t\t\t\t<item_version>0</item_version>\r\n\t\t\t\t<item class_id=\"5\"";
const std::string kRegionsCount =
    "<count>1</count>\r\n\t\t\t\t<item_version>0</item_version>\r\n\t\t\t\t<item class_id=\"6\"";
const std::string kRegionsEnd = "</item>\r\n\t\t\t</Regions>";
const std::string kLongName(100000, 'x');

// Two entries where the example has one: the given one after the first.
BadFile withSecondEntry(const char* what, const std::string& count, const std::string& end, const std::string& entry) {
  // "count" must begin with "<count>1" and "end" with "</item>", since both are cut by length.
  // With kCellsEnd the result reads "</item>", the new entry, then the line end and "</Cells>", so
  // count and entries agree and only the entry itself can be the reason for a refusal.
  std::string twoCount = count;
  twoCount.replace(0, std::string("<count>1").size(), "<count>2");
  return BadFile{what, count, twoCount, {{end, "</item>" + entry + end.substr(std::string("</item>").size())}}};
}

// Files that reached the reader's weak spots: references to the compartment
// or to an unfinished cell taken as list entries, a missing object id read
// as a reference to the last object, a missing trailer, end tags the reader
// compared beyond their end, tags and elements it does not expect.
INSTANTIATE_TEST_SUITE_P(
    Hostile, MalformedGeoFile,
    testing::Values(
        BadFile{"a nucleus source that is the compartment", kNucleusItem,
                "<item class_id_reference=\"5\" object_id_reference=\"_0\"></item>"},
        withSecondEntry("a region that is the compartment", kRegionsCount, kRegionsEnd,
                        "<item class_id_reference=\"6\" object_id_reference=\"_0\"></item>"),
        withSecondEntry("a cell that is the compartment", kCellsCount, kCellsEnd,
                        "<item class_id_reference=\"2\" object_id_reference=\"_0\"></item>"),
        BadFile{"a cell item without an object id", "<count>1</count>", "<count>2</count>",
                {{"<item class_id=\"2\" tracking_level=\"1\" version=\"0\" object_id=\"_1\">",
                  "<item class_id=\"2\" tracking_level=\"1\" version=\"0\"></item>"
                  "<item class_id_reference=\"2\" object_id=\"_1\">"}}},
        BadFile{"a protrusion item without an object id", kProtrusionsCount,
                "<count>2</count><item_version>0</item_version><item class_id=\"5\"",
                {{kFirstItem, "<item class_id=\"5\" tracking_level=\"1\" version=\"0\"></item>"
                              "<item class_id_reference=\"5\" object_id=\"_2\">"}}},
        BadFile{"a cell that lists itself as a nucleus source", kNucleusItem,
                "<item class_id_reference=\"5\" object_id_reference=\"_1\"></item>"},
        BadFile{"a cell that lists itself with its own class", kNucleusItem,
                "<item class_id_reference=\"2\" object_id_reference=\"_1\"></item>"},
        BadFile{"cut after the compartment", "</boost_serialization>", ""},
        BadFile{"cut inside the last end tag", "</boost_serialization>", "</boost_seria"},
        BadFile{"an end tag longer than its start tag", "<x>10</x>", "<x>10</xxx>"},
        BadFile{"an end tag of 100000 characters", "<x>10</x>", "<x>10</" + kLongName + ">"},
        BadFile{"a tag of 100000 characters", "<x>10</x>", "<" + kLongName + ">10</" + kLongName + ">"},
        BadFile{"an unexpected element", "<x>10</x>", "<w>10</w>"},
        BadFile{"an element too many", "<width>20</width>", "<width>20</width><width>20</width>"},
        BadFile{"a value where elements belong", "<z>10</z>", "<z>10</z>10"},
        BadFile{"an element inside a value", "<name>Cell</name>", "<name><b>Cell</b></name>"},
        BadFile{"an empty-element tag", "<theCompartment class_id_reference=\"0\" object_id_reference=\"_0\"></theCompartment>",
                "<theCompartment class_id_reference=\"0\" object_id_reference=\"_0\"/>"},
        BadFile{"a count above the entries", kProtrusionsCount,
                "<count>2</count><item_version>0</item_version><item class_id=\"5\""},
        BadFile{"a count below the entries", kProtrusionsCount,
                "<count>0</count><item_version>0</item_version><item class_id=\"5\""},
        BadFile{"content after the archive", "</boost_serialization>", "</boost_serialization><x/>"},
        BadFile{"a second compartment reference in a cell", "<cellId>",
                "<theCompartment class_id_reference=\"0\" object_id_reference=\"_0\"></theCompartment><cellId>"},
        BadFile{"a compartment reference to another object", "object_id_reference=\"_0\"", "object_id_reference=\"_1\""},
        BadFile{"a reference ahead of the objects read", kNucleusItem,
                "<item class_id_reference=\"5\" object_id_reference=\"_9\"></item>"},
        BadFile{"an object id out of order", "object_id=\"_5\"", "object_id=\"_7\""}),
    caseName);

// Plain damage: cut files, wrong headers and versions, malformed ids, numbers and references. Some
// rows need their exact numbers: a width of 2000000000 fits an int, but times 20 times 20 it makes
// 800000000000 voxels; 1e999 is beyond even a double; 40000 is above 32767, the largest signed
// 16-bit value; class id -1 is how the archive marks a null pointer. The cuts at 1500 and 2080
// bytes fit the example's present length.
INSTANTIATE_TEST_SUITE_P(
    Compartment, MalformedGeoFile,
    testing::Values(
        BadFile{"empty file", "<truncate>", "0"}, BadFile{"truncated in the header", "<truncate>", "100"},
        BadFile{"truncated in a cell", "<truncate>", "1500"},
        BadFile{"truncated before the last end tag", "<truncate>", "2080"},
        BadFile{"wrong root", "<Compartment class_id", "<Geometry class_id"},
        BadFile{"wrong root at both ends", "</Compartment>", "</Geometry>"},
        BadFile{"not an archive", "serialization::archive", "something::else"},
        BadFile{"newer archive version", "version=\"9\"", "version=\"99\""},
        BadFile{"newer class version", "class_id=\"2\" tracking_level=\"1\" version=\"0\"",
                "class_id=\"2\" tracking_level=\"1\" version=\"1\""},
        BadFile{"newer list version", "class_id=\"4\" tracking_level=\"0\" version=\"0\"",
                "class_id=\"4\" tracking_level=\"0\" version=\"3\""},
        BadFile{"bad cell id", "6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49", "6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c4g"},
        BadFile{"short source id", "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b30", "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b3"},
        BadFile{"id without dashes", "0a9d4e72-3c1b-4f85-a6e2-7b0c5d8f4a13", "0a9d4e723c1b4f85a6e27b0c5d8f4a13"},
        BadFile{"NaN radius", "<radius>2</radius>", "<radius>nan</radius>"},
        BadFile{"infinite coordinate", "<x>10</x>", "<x>inf</x>"},
        BadFile{"overflowing threshold", "<threshold>0.5</threshold>", "<threshold>1e999</threshold>"},
        BadFile{"not a number", "<height>20</height>", "<height>twenty</height>"},
        BadFile{"zero width", "<width>20</width>", "<width>0</width>"},
        BadFile{"negative length", "<length>20</length>", "<length>-4</length>"},
        BadFile{"too many voxels", "<width>20</width>", "<width>2000000000</width>"},
        BadFile{"zero grid constant", "<gridConstant>1e-006</gridConstant>", "<gridConstant>0</gridConstant>"},
        BadFile{"colour above the palette", "<colorIndex>0</colorIndex>", "<colorIndex>12</colorIndex>"},
        BadFile{"negative colour", "<colorIndex>0</colorIndex>", "<colorIndex>-1</colorIndex>"},
        BadFile{"end tag mismatch", "</radius>", "</radios>"},
        BadFile{"bad escape", "<name>Cell</name>", "<name>Ce&bogus;ll</name>"},
        BadFile{"huge cell count", "<count>1</count>", "<count>4000000000000</count>"},
        BadFile{"empty list entry", kNucleusItem, "<item class_id=\"-1\"></item>"},
        BadFile{"one source in two lists", kNucleusItem,
                "<item class_id_reference=\"5\" object_id_reference=\"_2\"></item>"},
        BadFile{"a region's part as a nucleus source", kNucleusItem,
                "<item class_id_reference=\"5\" object_id_reference=\"_4\"></item>"},
        BadFile{"cell without its compartment", "<theCompartment class_id_reference=\"0\" object_id_reference=\"_0\">",
                "<theCompartment class_id=\"-1\">"},
        BadFile{"unknown class id", kFirstItem, "<item class_id=\"9\" tracking_level=\"1\" version=\"0\" object_id=\"_2\">"},
        BadFile{"negative class id", kFirstItem,
                "<item class_id=\"-7\" tracking_level=\"1\" version=\"0\" object_id=\"_2\">"},
        BadFile{"class id beyond 16 bits", kFirstItem,
                "<item class_id=\"40000\" tracking_level=\"1\" version=\"0\" object_id=\"_2\">"},
        BadFile{"negative class id reference", "<theCompartment class_id_reference=\"0\"",
                "<theCompartment class_id_reference=\"-3\""}),
    caseName);

// A value below the bottom of its meaning, as a hand-written file may hold
// it, is refused naming the value and its bottom; the bottom itself loads.
TEST_F(GeoFile, AValueBelowItsBottomIsRefusedNamingItAndTheBottomLoads) {
  const std::string good = test::readFile(test::testDataPath(kWorkedExample));
  // The rows sit on both sides of each bottom. 1e-009 must load although the nearest
  // single-precision number is slightly smaller, about 9.99999972e-10, so comparing it with the
  // double 1e-9 would wrongly refuse it. A height of 1 leaves the cell at z = 10 outside the box.
  const struct {
    const char* element;
    const char* stored;  // the value the worked example holds
    const char* value;
    const char* refusal;  // empty: loads
  } cases[] = {
      {"width", "20", "0", "the width (width) is 0, which is below 1: a size is 1 or more"},
      {"length", "20", "-4", "the length (length) is -4, which is below 1: a size is 1 or more"},
      {"height", "20", "-1", "the height (height) is -1, which is below 1: a size is 1 or more"},
      {"height", "20", "1", ""},
      {"gridConstant", "1e-006", "0",
       "the grid constant (gridConstant) is 0, which is zero: a grid constant is more than zero"},
      {"gridConstant", "1e-006", "-1e-006",
       "the grid constant (gridConstant) is -1e-006, which is negative: a grid constant is more than zero"},
      {"gridConstant", "1e-006", "1e-030", ""},
      {"relativeRelaxedVolume", "1", "-1",
       "the relative relaxed volume (relativeRelaxedVolume) of cell 0 (Cell) is -1, which is below 1e-09: a relative "
       "relaxed volume is 1e-09 or more"},
      {"relativeRelaxedVolume", "1", "0",
       "the relative relaxed volume (relativeRelaxedVolume) of cell 0 (Cell) is 0, which is below 1e-09: a relative "
       "relaxed volume is 1e-09 or more"},
      {"relativeRelaxedVolume", "1", "1e-009", ""},
      {"relativeRelaxedSurface", "1", "5e-010",
       "the relative relaxed surface (relativeRelaxedSurface) of cell 0 (Cell) is 5e-010, which is below 1e-09: a "
       "relative relaxed surface is 1e-09 or more"},
      {"relativeRelaxedSurface", "1", "1e-009", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.value);
    const std::string element = std::string("<") + c.element + ">";
    // The "</" after the stored value ends the match, so a stored "1" cannot match the start of a
    // longer number such as "10".
    test::writeFile(path("hand.geo"),
                    replaced(good, element + c.stored + "</", element + c.value + "</"));
    // A new box for each row, so a refusal text left by the row before cannot be mistaken for this
    // one.
    Compartment box(1, 1, 1);
    test::DiagnosticCapture capture;
    // A cell a small box leaves without voxels is no refusal of its values.
    EXPECT_EQ(box.load(path("hand.geo"), Compartment::EmptyCells::Accept), *c.refusal == '\0');
    EXPECT_EQ(withoutLine(box.getLoadRefusal()), c.refusal);
  }
}

// The elements a geometry written by the program holds, every kind of
// source in it: each has a declaration of what it may hold. The worked
// example, written by an earlier version, holds no others.
TEST_F(GeoFile, EveryElementTheWriterEmitsIsDeclared) {
  const Compartment box = awkwardCompartment();
  ASSERT_TRUE(box.save(path("awkward.geo")));
  const std::string text = test::readFile(path("awkward.geo"));
  // Guards against an empty success: if the compartment lost one kind of source, the check below
  // would pass without having seen its elements. List tags are given without ">" because
  // attributes may follow the name.
  for (const char* element : {"<Protrusions", "<Regions", "<NucleusSource", "<label>", "<radius>", "<cellId>"}) {
    ASSERT_NE(text.find(element), std::string::npos) << element;
  }
  EXPECT_EQ(geoDeclarations().undeclaredElements(text), std::vector<std::string>());
  EXPECT_EQ(geoDeclarations().undeclaredElements(test::readFile(test::testDataPath(kWorkedExample))),
            std::vector<std::string>());

  // An element the writer would add without a declaration fails the check
  // (the reading of an undeclared element: XmlArchiveDeclarations.*), and a
  // file holding it is refused, naming it.
  std::string grown = text;
  const std::string after = "</nuclearThreshold>";
  // Goes into the first cell only. The path expected below names the list and "item" without an
  // index, so it stands for the element in any cell.
  grown.insert(grown.find(after) + after.size(), "<nucleusColour>3</nucleusColour>");
  EXPECT_EQ(geoDeclarations().undeclaredElements(grown), std::vector<std::string>{"Cells/item/nucleusColour"});
  test::writeFile(path("grown.geo"), grown);
  Compartment loaded(1, 1, 1);
  test::DiagnosticCapture capture;
  EXPECT_FALSE(loaded.load(path("grown.geo"), Compartment::EmptyCells::Accept));
  EXPECT_NE(loaded.getLoadRefusal().find("found the element \"nucleusColour\""), std::string::npos)
      << loaded.getLoadRefusal();
}

// A value of a hand-written geometry outside what its element may hold is
// refused where it is read, named by its element and its entry.
TEST_F(GeoFile, AValueOutsideItsDeclarationIsRefusedNamingItsElementAndEntry) {
  const std::string good = test::readFile(test::testDataPath(kWorkedExample));
  // Well formed but different from the example's id: it has to load, since an id is judged by its
  // form and by being unique, not by its value.
  const std::string otherCell = "11111111-2222-4333-8444-555555555555";
  // Rows to keep apart: 11 is the last colour that loads and 12 the first refused; 1e39 would fit
  // a double but exceeds the single-precision limit of about 3.4e38; the decimal comma in "1,5e-6"
  // must not be accepted, nor the number cut short at 1.
  const struct {
    const char* from;
    std::string to;
    std::string refusal;  // empty: loads
  } cases[] = {
      {"<colorIndex>0</colorIndex>", "<colorIndex>12</colorIndex>",
       "the colour (colorIndex) of cell 0 is 12, which is above 11: a colour lies from 0 to 11"},
      {"<colorIndex>0</colorIndex>", "<colorIndex>-1</colorIndex>",
       "the colour (colorIndex) of cell 0 is -1, which is negative: a colour is zero or more"},
      {"<colorIndex>0</colorIndex>", "<colorIndex>11</colorIndex>", ""},
      {"<width>20</width>", "<width>2.5</width>", "the width (width) is 2.5, which is not a whole number"},
      {"<gridConstant>1e-006</gridConstant>", "<gridConstant>1,5e-6</gridConstant>",
       "the grid constant (gridConstant) is 1,5e-6, which is not a finite number in the C form (such as 0.5 or 1e-6)"},
      {"<gridConstant>1e-006</gridConstant>", "<gridConstant>1e39</gridConstant>",
       "the grid constant (gridConstant) is 1e39, which is beyond what a single-precision number holds"},
      {"<radius>2</radius>", "<radius>nan</radius>",
       "the source's radius (radius) of protrusion 0 is nan, which is not a finite number in the C form (such as 0.5 "
       "or 1e-6)"},
      {"<cellId>6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49</cellId>", "<cellId>" + otherCell + "</cellId>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    test::writeFile(path("hand.geo"), replaced(good, c.from, c.to));
    Compartment box(1, 1, 1);
    test::DiagnosticCapture capture;
    // An empty refusal in the table means that the file must load, so each row states both the
    // result and its reason.
    EXPECT_EQ(box.load(path("hand.geo"), Compartment::EmptyCells::Accept), c.refusal.empty());
    EXPECT_EQ(withoutLine(box.getLoadRefusal()), c.refusal);
  }

  // Descriptions name a cell by its id: two cells of one id are refused.
  const Compartment two = awkwardCompartment();
  ASSERT_TRUE(two.save(path("two.geo")));
  const std::string firstId = geometryIdText(two.getCell(0)->getId());
  const std::string secondId = geometryIdText(two.getCell(1)->getId());
  // Gives the second cell the id of the first. The search text holds the second cell's own id, so
  // the edit cannot land on the first cell.
  test::writeFile(path("same.geo"), replaced(test::readFile(path("two.geo")), "<cellId>" + secondId + "<",
                                             "<cellId>" + firstId + "<"));
  Compartment box(1, 1, 1);
  test::DiagnosticCapture capture;
  EXPECT_FALSE(box.load(path("same.geo"), Compartment::EmptyCells::Accept));
  // The blame falls on the later of the two cells, as entries are read in order, and its name is
  // shown decoded, not with the escapes of the file.
  EXPECT_EQ(withoutLine(box.getLoadRefusal()), "the cell's id (cellId) of cell 1 (A & <B> \"q\" 'a') is \"" + firstId +
                                                   "\", which an entry before holds already: each one is unique");
}

// An object named in two places would be deleted twice; the load must see
// it and say so, not leave it to the destructor to crash.
TEST_F(GeoFile, AnObjectPlacedTwiceIsRefusedByName) {
  const std::string good = test::readFile(test::testDataPath(kWorkedExample));
  // Each row adds a reference to an object that already has an owner: _2 the protrusion, _4 the
  // region's part, _3 the region, _1 the cell. The first two replace the nucleus source; the
  // others lengthen a list and raise its count to 2.
  const std::vector<BadFile> twice = {
      BadFile{"a protrusion that is also a nucleus source", kNucleusItem,
              "<item class_id_reference=\"5\" object_id_reference=\"_2\"></item>"},
      BadFile{"a region's part as a nucleus source", kNucleusItem,
              "<item class_id_reference=\"5\" object_id_reference=\"_4\"></item>"},
      withSecondEntry("one region twice", kRegionsCount, kRegionsEnd,
                      "<item class_id_reference=\"6\" object_id_reference=\"_3\"></item>"),
      withSecondEntry("one cell twice", kCellsCount, kCellsEnd,
                      "<item class_id_reference=\"2\" object_id_reference=\"_1\"></item>")};
  for (const BadFile& bad : twice) {
    SCOPED_TRACE(bad.what);
    std::string text = replaced(good, bad.from, bad.to);
    for (const Edit& edit : bad.more) text = replaced(text, edit.from, edit.to);
    test::writeFile(path("twice.geo"), text);
    // Held by pointer so that it can be given up without being destroyed, which a local object
    // could not.
    auto box = std::make_unique<Compartment>(2, 3, 4);
    test::DiagnosticCapture capture;
    const bool loaded = box->load(path("twice.geo"));
    EXPECT_FALSE(loaded);
    // Had the load taken the file, deleting the compartment would free the
    // object twice; it is kept, so the failure above is what the run reports.
    if (loaded) static_cast<void>(box.release());
    else EXPECT_EQ(box->getWidth(), 2);
    EXPECT_EQ(capture.lines().size(), 1);
    // The count above has already failed by now; going on to the next row avoids front() on an
    // empty list and still runs the remaining rows.
    if (capture.lines().isEmpty()) continue;
    EXPECT_TRUE(capture.lines().front().endsWith("a list refers to an object that is already placed elsewhere"))
        << capture.text().toStdString();
  }
}

TEST_F(GeoFile, AMissingFileIsRefused) {
  Compartment box(2, 2, 2);
  test::DiagnosticCapture capture;
  EXPECT_FALSE(box.load(path("nowhere.geo")));
  // The size set before the failed load is still there.
  EXPECT_EQ(box.getWidth(), 2);
  EXPECT_TRUE(capture.containsPrefix("Error found at bool tes::Compartment::load("));
}

TEST_F(GeoFile, SavingFailsCleanly) {
  Compartment box(3, 3, 3);
  box.addCell(point(1, 1, 1))->addProtrusion(point(0, 0, 0));
  test::DiagnosticCapture capture;
  // save() does not create missing folders; it returns false and reports the failure.
  EXPECT_FALSE(box.save(path("no/such/folder/x.geo")));
  EXPECT_TRUE(capture.containsPrefix("Error found at bool tes::Compartment::save("));

  // A value the file could not give back is refused before anything is
  // written; the previous file stays.
  ASSERT_TRUE(box.save(path("keep.geo")));
  const std::string before = test::readFile(path("keep.geo"));
  // NaN is refused on loading, so a file holding it could be written but not read back. The radius
  // is set directly on the cell's own source, since getProtrusions() hands out pointers to the
  // live objects.
  box.getCell(0)->getProtrusions().front()->setRadius(std::nanf(""));
  EXPECT_FALSE(box.save(path("keep.geo")));
  // Comparing the whole text shows that the old file was neither emptied nor partly overwritten by
  // the refused save.
  EXPECT_EQ(test::readFile(path("keep.geo")), before);
}

}  // namespace
}  // namespace tes

namespace tes {
namespace {

// The example is the simulator's first input: it must load, describe one
// well-formed cell with a nucleus and a region, and be in our own form.
TEST(ExampleGeometry, IsAWellFormedCellWithNucleusAndRegion) {
  const std::string example = test::examplePath("one_cell.geo");
  Compartment box(1, 1, 1);
  // Loaded without EmptyCells::Accept, as for a run, so a cell without voxels would already fail
  // here.
  ASSERT_TRUE(box.load(example));
  ASSERT_EQ(box.getNumberOfCells(), 1);
  EXPECT_EQ(box.getConnectivity(), std::vector<bool>{true});
  EXPECT_EQ(box.getEulerCharacteristics(), std::vector<int>{2});
  const Cell* cell = box.getCell(0);
  std::list<Vector3D<float>> nucleus;
  cell->getNucleusVoxels(nucleus);
  // Stricter than hasNucleus(): the cell must be thick enough for its nucleus to own voxels, which
  // the small cross of the worked example is not.
  EXPECT_FALSE(nucleus.empty());
  ASSERT_EQ(cell->getRegions().size(), 1u);
  EXPECT_EQ(cell->getRegions().front()->getLabel(), "Front");
  int inFront = 0;
  // The limits come from the loaded box, so the example may change its size without a change here.
  for (int x = 0; x < box.getWidth(); ++x) {
    for (int y = 0; y < box.getLength(); ++y) {
      for (int z = 0; z < box.getHeight(); ++z) {
        const Vector3D<float> voxel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (box.getOwner(x, y, z, true).first == 0 && cell->isInRegion(voxel, cell->getRegions().front()->getId())) {
          ++inFront;
        }
      }
    }
  }
  // Only asks that the region touches the cell; the exact number of voxels is left open, unlike in
  // the worked example.
  EXPECT_GT(inFront, 0);

  QTemporaryDir dir;
  const std::string again = dir.filePath("again.geo").toStdString();
  ASSERT_TRUE(box.save(again));
  // Byte for byte: an edit by hand that spells a number or an indentation differently from save()
  // fails here, and so does a change to the written form until the example is saved again.
  EXPECT_EQ(test::readFile(again), test::readFile(example));
}

}  // namespace
}  // namespace tes
