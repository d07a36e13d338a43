#include "common/xml_archive_text.h"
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
  return findXmlArchiveProblem(text, "a test file", 18, [](XmlArchiveWalker& walker) {
    walker.expectStart("root");
    walker.readValue("x");
    walker.expectEnd("root");
  });
}

std::string replaced(const std::string& from, const std::string& to) {
  std::string text = kArchive;
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(XmlArchiveText, AnArchiveOfTheExpectedElementsPasses) {
  EXPECT_EQ(problemOf(kArchive), "");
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
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
  }
}

TEST(XmlArchiveText, AFileIsWrittenWholeOrNotAtAll) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("file.txt")).toStdString();
  EXPECT_EQ(writeWholeFile(path, "first"), "");
  EXPECT_EQ(writeWholeFile(path, "second"), "");
  std::string content;
  EXPECT_EQ(readWholeFile(path, content), "");
  EXPECT_EQ(content, "second");
  const std::string nowhere = dir.filePath(QStringLiteral("no/folder/file.txt")).toStdString();
  EXPECT_EQ(writeWholeFile(nowhere, "x"), "cannot open \"" + nowhere + "\" for writing: " +
                                                tes::test::systemMessage(ENOENT).toStdString());
  EXPECT_EQ(readWholeFile(nowhere, content), "cannot open \"" + nowhere + "\"");
  EXPECT_EQ(content, "second");
}

}  // namespace
}  // namespace tes
