/*
 * Checks which archive texts findXmlArchiveProblem accepts and what it says of those it refuses.
 * The first cases vary one good archive and walk it with a fixed structure of a root and one
 * value. The later ones wrap their content in an archive walked under a declared format, so that
 * ranges, codes and unique names are checked as values are read. An empty string means no problem
 * throughout. Expected line numbers count from the XML declaration, so a line added to the shared
 * texts shifts them. The last test writes and reads files in a temporary folder.
 */
#include "common/xml_archive_text.h"
#include "common/declared_values.h"
#include "common/testsupport/system_message.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tes {
namespace {

const std::string kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n";
const std::string kArchive = kProlog +
                             "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
                             "<root class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
                             "\t<x>1</x>\n"
                             "</root>\n"
                             "</boost_serialization>\n";

// A file kind whose archive holds one element "root" with one value "x".
std::string problemOf(const std::string& text) {
  // 18 is the newest archive version accepted: the cases below pass 9 and refuse 19.
  return findXmlArchiveProblem(text, "a test file", 18, [](XmlArchiveWalker& walker) {
    walker.expectStart("root");
    walker.readValue("x");
    walker.expectEnd("root");
  });
}

// Replaces the first occurrence only, so the text searched for must be long enough to hit the
// right place: "boost_serialization signature" skips the document type, which names
// boost_serialization earlier.
std::string replaced(const std::string& from, const std::string& to) {
  std::string text = kArchive;
  const auto at = text.find(from);
  // An EXPECT, because gtest's ASSERT cannot stand in a function that returns a value. A text that
  // is not found fails the test and leaves the archive unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(XmlArchiveText, AnArchiveOfTheExpectedElementsPasses) {
  EXPECT_EQ(problemOf(kArchive), "");
  // Only the break after the XML declaration becomes CR LF, so this file mixes both line endings.
  EXPECT_EQ(problemOf(replaced("\n", "\r\n")), "");
  EXPECT_EQ(problemOf(replaced("version=\"18\"", "version=\"9\"")), "");
}

TEST(XmlArchiveText, WhatTheLibraryWouldMisreadIsRefusedWithItsLine) {
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"longer end tag", replaced("<x>1</x>", "<x>1</xxxxxxxxx>"), "line 5: not well-formed XML"},
      {"other element", replaced("<x>1</x>", "<xx>1</xx>"), "found the element \"xx\" where \"x\" belongs"},
      {"very long name", replaced("<x>1</x>", "<" + std::string(1000, 'x') + ">1</" + std::string(1000, 'x') + ">"),
       "an element name is too long"},
      {"comment", replaced("<x>", "<!-- c --><x>"), "comments, processing instructions"},
      {"processing instruction", replaced("<x>", "<?p q?><x>"), "comments, processing instructions"},
      {"character data", replaced("<x>1</x>", "<x><![CDATA[1]]></x>"), "holds more than a value"},
      {"empty-element tag", replaced("<x>1</x>", "<x/>"), "has no end tag"},
      {"unknown attribute", replaced("tracking_level", "tracking_level=\"0\" other"), "unexpected attribute \"other\""},
      {"class id below -1", replaced("class_id=\"0\"", "class_id=\"-2\""), "the class id \"-2\" is out of range"},
      {"class id not a number", replaced("class_id=\"0\"", "class_id=\"a\""), "out of range"},
      {"newer archive", replaced("version=\"18\"", "version=\"19\""), "the archive version 19 is newer"},
      {"other signature", replaced("serialization::archive", "other"), "start tag is not the one of a test file"},
      {"other root", replaced("boost_serialization signature", "boost signature"), "the file does not hold an archive"},
      {"other document type", replaced("<!DOCTYPE boost_serialization>", "<!DOCTYPE x>"), "document type"},
      {"internal subset", replaced("<!DOCTYPE boost_serialization>", "<!DOCTYPE boost_serialization [ ]>"),
       "document type"},
      {"element after the content", replaced("</root>\n", "</root>\n<root></root>\n"),
       "an element follows the archive's content"},
      {"content after the archive", kArchive + "<x></x>", "not well-formed XML"},
      {"text after the archive", kArchive + "x", "not well-formed XML"},
      {"no archive end tag", replaced("</boost_serialization>\n", ""), "the file ends early"},
      {"text where elements belong", replaced("\t<x>", "\tx<x>"), "text where elements belong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string problem = problemOf(c.text);
    // The messages are fragments, enough to tell which rule refused the text. A text accepted by
    // mistake gives an empty problem, which contains none of them, and so fails here too.
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
  }
}

// A format of a root "root": a value "x" from 0 to 5 and a list of entries,
// each a unique name and a code; "y" is read by the structure but declared
// nowhere.
const DeclaredFormat& testDeclarations() {
  // Paths start below the root and are joined by slashes. The entry's declaration names the child
  // element that labels it, which is how a message can say "entry 1 (q)". The object is static, so
  // the reference returned stays valid after the call.
  static const DeclaredFormat format(
      "root", {{"x", DeclaredValue::integer(QStringLiteral("the x"), NumberRange::between(QStringLiteral("an x"), 0, 5))},
               {"list", DeclaredValue::group()},
               {"list/item", DeclaredValue::entry(QStringLiteral("entry"), QStringLiteral("name"))},
               {"list/item/name", DeclaredValue::text(QStringLiteral("the name"), QString(), true)},
               {"list/item/code", DeclaredValue::code(QStringLiteral("the code"),
                                                      {{0, QStringLiteral("plain")}, {1, QStringLiteral("fancy")}})}});
  return format;
}

std::string declaredArchive(const std::string& content) {
  return kProlog + "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n<root>\n" + content +
         "</root>\n</boost_serialization>\n";
}

std::string declaredProblemOf(const std::string& content, bool readsY = false) {
  return findXmlArchiveProblem(declaredArchive(content), "a test file", 18, [readsY](XmlArchiveWalker& walker) {
    walker.expectStart("root");
    // Handed over before the first value is read, so that x is checked as well.
    walker.declare(testDeclarations());
    walker.readValue("x");
    walker.expectStart("list");
    // The loop ends at the first tag that is not a start tag, here the end tag of the list.
    // nextTag has then consumed it, so no expectEnd("list") follows.
    while (walker.nextTag() == QXmlStreamReader::StartElement) {
      // nextTag has already read the item's start tag; keeping it lets expectStart take the same
      // tag and check its name.
      walker.keepTag();
      walker.expectStart("item");
      walker.readValue("name");
      walker.readValue("code");
      walker.expectEnd("item");
    }
    if (readsY) walker.readValue("y");
    walker.expectEnd("root");
  });
}

const std::string kTwoEntries =
    "<list>\n<item><name>p</name><code>1</code></item>\n<item><name>q</name><code>0</code></item>\n</list>\n";

std::string withX(const std::string& x, const std::string& entries = kTwoEntries) {
  return "<x>" + x + "</x>\n" + entries;
}

// Every value is read through its declaration; a value outside it is refused
// with its line, its element and the entry it belongs to.
TEST(XmlArchiveDeclarations, AValueOutsideItsDeclarationIsRefusedNamingItsElementAndEntry) {
  std::string sameName = kTwoEntries;
  // The text searched for must occur in kTwoEntries, since replace throws std::out_of_range when
  // find returns npos. The 8 is the length of that text. Entries count from 0, so the second one,
  // changed here, is "entry 1" in the messages.
  sameName.replace(sameName.find("<name>q<"), 8, "<name>p<");
  std::string otherCode = kTwoEntries;
  otherCode.replace(otherCode.find("<code>0<"), 8, "<code>2<");
  const struct {
    std::string content;
    std::string problem;  // empty: passes
  } cases[] = {
      {withX("5"), ""},
      {withX(" 0 "), ""},
      {withX("6"), "line 5: the x (x) is 6, which is above 5: an x lies from 0 to 5"},
      {withX("-1"), "line 5: the x (x) is -1, which is negative: an x is zero or more"},
      {withX("2.0"), "line 5: the x (x) is 2.0, which is not a whole number"},
      {withX(""), "line 5: the x (x) is empty, which is not a whole number"},
      {withX("1", otherCode), "line 8: the code (code) of entry 1 (q) is 2, which is not one of 0 (plain), 1 (fancy)"},
      {withX("1", sameName),
       "line 8: the name (name) of entry 1 (p) is \"p\", which an entry before holds already: each one is unique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // Compared whole, unlike the fragments above: a change of wording, line or entry number fails.
    EXPECT_EQ(declaredProblemOf(c.content), c.problem);
  }
}

// An element that the structure reads but the format does not declare is
// refused where it is read; the declarations' own check names it.
TEST(XmlArchiveDeclarations, AnElementWithoutADeclarationIsNeverRead) {
  const std::string content = withX("1") + "<y>1</y>\n";
  EXPECT_EQ(declaredProblemOf(content, true), "line 10: the element \"y\" is not part of a test file");
  // This check takes the text alone, without a walk of the structure, and returns the names it
  // finds; without y the list is empty.
  EXPECT_EQ(testDeclarations().undeclaredElements(declaredArchive(content)), std::vector<std::string>{"y"});
  EXPECT_EQ(testDeclarations().undeclaredElements(declaredArchive(withX("1"))), std::vector<std::string>());
}

TEST(XmlArchiveText, AFileIsWrittenWholeOrNotAtAll) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("file.txt")).toStdString();
  EXPECT_EQ(writeWholeFile(path, "first"), "");
  EXPECT_EQ(writeWholeFile(path, "second"), "");
  std::string content;
  EXPECT_EQ(readWholeFile(path, content), "");
  EXPECT_EQ(content, "second");
  // The parent folders do not exist and are not made, so opening fails with ENOENT. The write's
  // message carries the system's reason, the read's does not.
  const std::string nowhere = dir.filePath(QStringLiteral("no/folder/file.txt")).toStdString();
  EXPECT_EQ(writeWholeFile(nowhere, "x"), "cannot open \"" + nowhere + "\" for writing: " +
                                                tes::test::systemMessage(ENOENT).toStdString());
  EXPECT_EQ(readWholeFile(nowhere, content), "cannot open \"" + nowhere + "\"");
  // The failed read has left the string as the earlier read filled it.
  EXPECT_EQ(content, "second");
}

}  // namespace
}  // namespace tes
