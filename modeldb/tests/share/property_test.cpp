/*
 * Looks properties up by id and by key and compares the answers with a table of expected values,
 * then runs the line parser on text held in memory, and last takes the resource away to see how
 * lookups fail. The PropertyResource tests register the resource before they start, while the
 * parsing test needs none. Registration is state of the whole process, so the last test has to put
 * back what it removes. DiagnosticCapture collects the printed lines, which tells an empty answer
 * given silently from one that was reported.
 */
#include "modeldb/share/tes_property.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QBuffer>
#include <QFile>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <iterator>

// Resource registration by name has to happen in the global namespace.
static void unregisterPropertyResource() { Q_CLEANUP_RESOURCE(tes_property); }

namespace {

using tes::test::DiagnosticCapture;

struct ShippedEntry {
  int id;
  const char* key;
  // Null where the text is free to change: the lookup then only has to give something that is not
  // empty.
  const char* value;
};

// The shipped defaults, by id, as the editor's pages and the id generator
// expect them.
const ShippedEntry kShipped[] = {
    {1, "model_tag_current", "Current Model"},
    {2, "model_tag_reference", "Ref Model"},
    {3, "model_tag_no", "No Model Avail."},
    {4, "model_tag_all", "All Models"},
    {5, "mol_tag_orvix", "mol-"},
    {6, "mcp_tag_orvix", "mcp-"},
    {7, "molecule_types", "Protein, DNA, RNA, Small Molecule, Other"},
    {8, "molecule_categories", "Receptor, GTPase, Enzyme, Kinase, Phosphatase, GEF, GAP, Adaptor, Small Molecule, Other"},
    {9, "molecule_categories_freelyDiff",
     "Receptor, GTPase, Enzyme, Kinase, Phosphatase, GEF, GAP, Adaptor, Small Molecule, Other"},
    {10, "mol_name_tag_molecule", "Molecule:"},
    {11, "mol_name_tag_moleculeComponent", "Molecule Component:"},
    {12, "mol_name_tag_bindingSite", "Binding Site:"},
    {13, "mol_window_title_molecule", "Molecule"},
    {14, "mol_window_title_moleculeComponent", "Molecule Component"},
    {15, "mol_window_title_bindingSite", "Molecule Binding Site"},
    {16, "mcp_locations", "Outside-membrane, Inside-membrane"},
    {17, "mol_binding_tag_orvix", "bds-"},
    {18, "bst_tag_orvix", "bst-"},
    {19, "mli_tag_orvix", "mli-"},
    {20, "bdi_tag_orvix", "bdi-"},
    {21, "cpx_tag_orvix", "cps-"},
    {22, "cxi_tag_orvix", "cpi-"},
    {23, "cbi_tag_orvix", "cbi-"},
    {24, "trn_tag_orvix", "trn-"},
    {25, "cel_tag_orvix", "pth-"},
    {26, "autosave_timer_interval", "5, minute"},
    {27, "cpx_alias_tag_orvix", "cpx-"},
    {28, "cad_tag_orvix", "cpd-"},
    {29, "msg1", "A model data file with"},
    {30, "msg2", "Do you want to overwrite the existing file?"},
    {31, "msg3", "Properties of Molecule"},
    {32, "msg4", "Properties of Molecule Component"},
    {33, "msg5", "Properties of Binding Site"},
    {34, "msg6", "Composition"},
    {35, "msg7", "Properties of Molecule Interaction"},
    {36, "data_dir", "data/"},
    {37, "data_dir_system", "data/system/"},
    {38, "data_dir_user", "data/user/"},
    {39, "data_dir_temp", "data/temp/"},
    {40, "data_file_predefined_db", "data/system/preDefinedDb.dbf"},
    {41, "data_file_default_db", "data/user/default.dbf"},
    {42, "data_file_predefined_dbName", "preDefinedDb.dbf"},
    {43, "data_file_default_dbName", "default.dbf"},
    {44, "data_file_temp_db", "data/temp/temp.dbf"},
    {45, "data_file_failure_bak_db", "data/temp/failure_bak.dbf"},
    {46, "data_log_dir", "data/log/"},
    {47, "data_log_db_history", "data/log/db_history.log"},
    {48, "data_log_error", "data/log/error.log"},
    {49, "data_log_debug", "data/log/debug.log"},
    {50, "application_name", "Tessura Modeler"},
    {51, "organization_name", "Orvanex"},
    {52, "organization_domain", nullptr},  // any domain will do
    {53, "version", "2.0.1"},
    {54, "diffCoffDefaultMemAssoc", "0.1"},
    {55, "diffCoffDefaultReceptor", "0.01"},
    {56, "diffCoffDefaultFreelyDiff", "100"},
    {57, "mliAssocRateDefault", "1"},
    {58, "mliDissocRateDefault", "1"},
    {59, "recentFileList", "NetwrightRecentFileList"},
    {60, "defaultDataFolder", "NetwrightDefaultDataFolder"},
    {61, "defaultDataFileFilter", "UntitledModel_*.dbf"},
    {62, "defaultScreenSize", "1440x900"},
    {63, "defaultScreenWidth", "1440"},
    {64, "defaultScreenHeight", "900"},
    {65, "screenSizeSet", "Full Size,1440x900,1680x1050,1920x1200"},
    {66, "lastScreenSize", "lastScreenSize"},
    {67, "startScreenSize", "startScreenSize"},
    {68, "startPage", "startPage"},
    {69, "lastModel", "lastModel"},
    {70, "lastPage", "lastPage"},
};

class PropertyResource : public testing::Test {
 protected:
  // Registering again before each test lets a test run alone or in any order. The calls do not add
  // up: one unregistering undoes them, as the last test asserts.
  void SetUp() override { tes::initPropertyResource(); }
};

// Ties three things together for each id: its key, its value and its list. A lookup by id must
// equal the lookup by key, so neither way can drift from the other.
TEST_F(PropertyResource, EveryIdNamesItsKeyAndBothLookupsGiveTheShippedValue) {
  // The table must reach the last id, 70 rows for ids 1 to 70. Without this check an id added
  // later would go untested, as the loop only visits the rows it has.
  ASSERT_EQ(std::size(kShipped), std::size_t(tes::kLastPropertyId));
  DiagnosticCapture capture;
  for (const ShippedEntry& entry : kShipped) {
    SCOPED_TRACE(entry.key);
    EXPECT_EQ(tes::getPropertyTag(entry.id), QString::fromLatin1(entry.key));
    const QString byKey = tes::getProperty(QString::fromLatin1(entry.key));
    EXPECT_EQ(tes::getProperty(entry.id), byKey);
    EXPECT_EQ(tes::getPropertyList(entry.id), tes::getPropertyList(QString::fromLatin1(entry.key)));
    // A null value cannot be compared as text, so it picks the weaker check.
    if (entry.value)
      EXPECT_EQ(byKey, QString::fromLatin1(entry.value));
    else
      EXPECT_FALSE(byKey.isEmpty());
  }
  // This key has no row in the table and so no id; a property can be reached by its key alone.
  EXPECT_EQ(tes::getProperty("exportTessuraTag"), "exportTessura");
  // Lookups that succeed must print nothing, so a line here means that one of them took an error
  // path.
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

// Pins enumerators to keys, since a value inserted in the middle of the enumeration would shift
// the later ones. The last check goes on to a value whose prefix, cpd-, differs from that of its
// key, cad.
TEST_F(PropertyResource, NamedIdsMatchTheirKeys) {
  EXPECT_EQ(tes::getPropertyTag(tes::MolTagOrvix), "mol_tag_orvix");
  EXPECT_EQ(tes::getPropertyTag(tes::ApplicationName), "application_name");
  EXPECT_EQ(tes::getPropertyTag(tes::LastModel), "lastModel");
  EXPECT_EQ(tes::getProperty(tes::CadTagOrvix), "cpd-");
}

TEST_F(PropertyResource, IdsOutsideTheRangeAnswerEmptyWithoutReadingTheResource) {
  // The line names getPropertyTag for all three lookups below: the ones for a value and for a list
  // turn the id into a key through it and print nothing of their own.
  const QString line = "Error found QString tes::getPropertyTag(int enumId), exception cought";
  // 0 and 71 are the nearest neighbours of the valid range 1 to 70; -1 stands for negative ids.
  for (int id : {0, 71, -1}) {
    SCOPED_TRACE(id);
    DiagnosticCapture capture;
    EXPECT_TRUE(tes::getPropertyTag(id).isEmpty());
    EXPECT_TRUE(tes::getProperty(id).isEmpty());
    EXPECT_TRUE(tes::getPropertyList(id).isEmpty());
    // One line for each call. A lookup that went on to search for the empty key and reported that
    // too would make the list longer.
    EXPECT_EQ(capture.lines(), (QStringList{line, line, line}));
  }
}

TEST_F(PropertyResource, KeysAreExactAndCaseSensitive) {
  DiagnosticCapture capture;
  EXPECT_EQ(tes::getProperty("Mol_tag_orvix"), "");
  // A beginning of mol_tag_orvix, so matching by prefix would wrongly find a value here.
  EXPECT_EQ(tes::getProperty("mol_tag"), "");
  EXPECT_EQ(tes::getProperty("no_such_key"), "");
  EXPECT_EQ(tes::getProperty(""), "");
  // An unknown key is answered silently, unlike an id outside the range, which prints a line.
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(PropertyResource, ShippedFileKeepsTrailingBlanksAndACommentedOutLocationList) {
  // The reader has to trim what the file holds and skip the comment.
  QFile resource(tes::propertyResourcePath());
  // Reads the raw text, past the lookup functions. Text mode turns line ends into a single
  // newline, which the comparisons below rely on.
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly | QIODevice::Text));
  const QByteArray content = resource.readAll();
  EXPECT_TRUE(content.contains("mol_name_tag_molecule = Molecule: \n"));
  EXPECT_TRUE(content.contains("#mcp_locations = In-membrane, Outside-membrane, Inside-membrane\n"));
  // The commented line has to come first: the first match wins, so a reader that took comments for
  // settings would return its three locations. The newline in the second search keeps it from
  // matching inside the commented line, and a missing live line gives -1, which fails too.
  EXPECT_LT(content.indexOf("#mcp_locations"), content.indexOf("\nmcp_locations"));
  EXPECT_EQ(tes::getProperty("mcp_locations"), "Outside-membrane, Inside-membrane");
  EXPECT_EQ(tes::getProperty("mol_name_tag_molecule"), "Molecule:");
}

TEST_F(PropertyResource, ListsSplitAtCommasAndTrimTheirItems) {
  EXPECT_EQ(tes::getPropertyList("molecule_types"), (QStringList{"Protein", "DNA", "RNA", "Small Molecule", "Other"}));
  // Ten items, as in the table; the blank inside "Small Molecule" does not split it.
  EXPECT_EQ(tes::getPropertyList(tes::MoleculeCategories).size(), 10);
  EXPECT_EQ(tes::getPropertyList("screenSizeSet"), (QStringList{"Full Size", "1440x900", "1680x1050", "1920x1200"}));
  EXPECT_EQ(tes::getPropertyList("autosave_timer_interval"), (QStringList{"5", "minute"}));
  EXPECT_TRUE(tes::getPropertyList("no_such_key").isEmpty());
  // The pieces are " a", "", "b ", " ", "c" and "". Each is trimmed first and dropped if nothing
  // is left, so the piece holding one blank goes as well.
  EXPECT_EQ(tes::detail::splitPropertyList(" a,,b , ,c,"), (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(tes::detail::splitPropertyList("").isEmpty());
}

// Runs the parser on the given text from its start. The buffer needs a byte array it may write to
// and that outlives it, hence the local copy.
QString valueIn(const QByteArray& content, const QString& key) {
  QByteArray data = content;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly | QIODevice::Text);
  return tes::detail::findPropertyValue(buffer, key);
}

TEST(PropertyParsing, LinesAreReadAsKeyEqualsValue) {
  // Each line tests one rule. The commented line comes before the real "first", so a reader that
  // missed the comment sign behind the leading blanks would be caught by the key "# first".
  const QByteArray content =
      "\n"
      "   # first = commented\n"
      "first=one\n"
      "  spaced   =   two words  \n"
      "second = a = b\n"
      "no equals sign\n"
      "first = shadowed\n"
      "empty =\n";
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"first", "one"},           // the first matching line wins
      {"spaced", "two words"},    // blanks around key and value go
      {"second", "a"},            // text after a second equals sign is dropped
      {"no equals sign", ""},     // a line without equals sign names nothing
      {"# first", ""},            // comments are skipped
      {"empty", ""},
  };
  // Every case reads the text anew. An empty value and a missing key both come out as empty text,
  // so this comparison cannot tell them apart.
  for (const Case& c : cases) EXPECT_EQ(valueIn(content, c.key), QString::fromLatin1(c.value)) << c.key;
}

TEST(PropertyResourceMissing, EveryLookupPrintsTheCantReadLineAndAnswersEmpty) {
  // A program that never registers the defaults, as the simulator.
  tes::initPropertyResource();
  unregisterPropertyResource();
  // If the file were still there, the lookups below would succeed and the test would say nothing
  // about a missing one.
  ASSERT_FALSE(QFile::exists(tes::propertyResourcePath()));
  DiagnosticCapture capture;
  EXPECT_TRUE(tes::getProperty("mol_tag_orvix").isEmpty());
  EXPECT_TRUE(tes::getProperty(tes::MolTagOrvix).isEmpty());
  EXPECT_TRUE(tes::getPropertyList("molecule_types").isEmpty());
  const QString cantRead = "Can't read file :/property/tes.property";
  // One line for each lookup, the one by id included: finding its key takes no failed read of its
  // own. Values read by earlier tests are not served from memory either.
  EXPECT_EQ(capture.lines(), (QStringList{cantRead, cantRead, cantRead}));
  // Puts the resource back for tests that run later in this process. The lookup after it shows
  // that an earlier failure is not remembered.
  tes::initPropertyResource();
  EXPECT_EQ(tes::getProperty("mol_tag_orvix"), "mol-");
}

}  // namespace
