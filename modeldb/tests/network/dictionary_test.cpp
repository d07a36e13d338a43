/*
 * Pins down how a Dictionary behaves as a text format, as a table of entries and as a file. Most
 * checks fill one through its setters or parse it from text, then compare keys, kinds and the text
 * written back. The second constructor argument decides what the first one is: true means the text
 * itself, false the path of a file. Key order is compared exactly throughout, so a change in how
 * entries are added or removed shows up here even when lookups still work. The tests share no
 * state; those that touch files work in their own temporary folder.
 */
#include "modeldb/network/dictionary.h"

#include "common/random_source.h"
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/system_message.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The line break at the front belongs to the message, and the captured line is compared with it
// included.
const QString kEndOfString = QStringLiteral("\ndictionary error: end of string reached!");

// Kinds are asked for by key, so a key held twice would give the same kind twice. Compare
// dictionaries with unique keys this way.
std::vector<DictionaryKind> kindsOf(const Dictionary& dictionary) {
  std::vector<DictionaryKind> kinds;
  for (const std::string& key : dictionary.keys()) kinds.push_back(dictionary.kindOf(key));
  return kinds;
}

// ---- text form ----

TEST(DictionaryText, WritesTheDocumentedLayout) {
  Dictionary inner;
  inner.setQuotedText("x", "c");
  Dictionary outer;
  outer.setInt(5, "a");
  outer.setDictionary(std::move(inner), "b");
  // Depth 1 puts one tab before the outer entries. Each nested level adds a tab, and a closing
  // brace stands one tab left of the entries it closes.
  EXPECT_EQ(outer.toText(1), "{\n\ta = 5\n\tb = {\n\t\tc = \"x\"\n\t}\n}");
}

struct RoundTripCase {
  const char* name;
  std::function<void(Dictionary&)> fill;
  std::string text;  // the text form at depth 1
};

TEST(DictionaryText, RoundTripsEveryWrittenKind) {
  // The pointer case needs just an address to store; the variable outlives the table whose
  // function captures it by reference.
  int linked = 0;
  const std::vector<RoundTripCase> cases = {
      {"empty", [](Dictionary&) {}, "{\n}"},
      {"int", [](Dictionary& d) { d.setInt(-42, "n"); }, "{\n\tn = -42\n}"},
      {"real", [](Dictionary& d) { d.setReal(1.5, "x"); }, "{\n\tx = 1.500000e+00\n}"},
      {"plain word", [](Dictionary& d) { d.setPlainText("ACTIVE", "state"); }, "{\n\tstate = ACTIVE\n}"},
      {"quoted text with blanks, = and braces",
       [](Dictionary& d) { d.setQuotedText("a b = {c}; d", "q"); }, "{\n\tq = \"a b = {c}; d\"\n}"},
      {"empty quoted text", [](Dictionary& d) { d.setQuotedText("", "q"); }, "{\n\tq = \"\"\n}"},
      {"list with a blank inside an item",
       [](Dictionary& d) { d.setList({"a", "b c", "1.5"}, "l"); }, "{\n\tl = (a,b c,1.5)\n}"},
      {"empty list", [](Dictionary& d) { d.setList({}, "l"); }, "{\n\tl = ()\n}"},
      {"empty nested", [](Dictionary& d) { d.setDictionary(Dictionary(), "e"); }, "{\n\te = {\n\t}\n}"},
      {"two levels of nesting",
       [](Dictionary& d) {
         Dictionary deepest;
         deepest.setList({"x"}, "l");
         Dictionary middle;
         middle.setDictionary(std::move(deepest), "deep");
         middle.setInt(1, "one");
         d.setDictionary(std::move(middle), "mid");
         d.setQuotedText("after", "tail");
       },
       "{\n\tmid = {\n\t\tdeep = {\n\t\t\tl = (x)\n\t\t}\n\t\tone = 1\n\t}\n\ttail = \"after\"\n}"},
      {"pointer entries are not written",
       [&linked](Dictionary& d) {
         d.setPointer(&linked, "link");
         d.setInt(7, "seven");
       },
       "{\n\tseven = 7\n}"},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary written;
    c.fill(written);
    const std::string text = written.toText(1);
    EXPECT_EQ(text, c.text);

    const Dictionary read(text.c_str(), true);
    ASSERT_FALSE(read.parseFailed());
    // Writing the parsed dictionary again must give the same text, so a value that parsed but
    // changed on the way is caught here.
    EXPECT_EQ(read.toText(1), text);
    Dictionary expected(written);
    // Pointer entries never reach the text, so the copy drops its link before the comparison. In
    // the other cases the key is absent and the removal does nothing.
    expected.remove("link");
    EXPECT_EQ(read.keys(), expected.keys());
    EXPECT_EQ(kindsOf(read), kindsOf(expected));
  }
}

TEST(DictionaryText, RestoresValuesFromTheirText) {
  const Dictionary read("{\n\tn = 12\n\tq = \"a b\"\n\tl = (x,y z)\n\tsub = {\n\t\tr = 2.5\n\t}\n}", true);
  EXPECT_EQ(read.lookupInt("n"), 12);
  EXPECT_STREQ(read.lookupText("q"), "a b");
  EXPECT_EQ(*read.lookupList("l"), (Strings{"x", "y z"}));
  ASSERT_NE(read.lookupDictionary("sub"), nullptr);
  // A real read from text keeps its spelling: 2.5 stays "2.5" and does not become 2.500000e+00, as
  // setReal would write it.
  EXPECT_STREQ(read.lookupDictionary("sub")->lookupText("r"), "2.5");
  EXPECT_EQ(read.lookupDictionary("sub")->kindOf("r"), kRealTextEntry);
}

TEST(DictionaryText, ReadsTheDefinedQuirksOfTheFormat) {
  // A plain text holding a "." comes back as a real number.
  Dictionary plain;
  plain.setPlainText("v1.2", "version");
  EXPECT_EQ(Dictionary(plain.toText().c_str(), true).kindOf("version"), kRealTextEntry);

  // A plain value runs to the next blank or line end, ";" and "}" included.
  const Dictionary glued("{a = 5;}", true);
  // The value takes the closing brace with it, so the text ends with the outer dictionary still
  // open, and the entry is kept all the same.
  EXPECT_STREQ(glued.lookupText("a"), "5;}");

  // Items are cut at every comma; quotes, tabs and line ends inside are dropped.
  const Dictionary lists("{nested = (a,(b,c))\nquoted = (\"x y\",\tz\n)\nnone = ()}", true);
  // The comma between b and c cuts too, which leaves the inner brackets inside the items; the list
  // itself runs on to the outer closing bracket.
  EXPECT_EQ(*lists.lookupList("nested"), (Strings{"a", "(b", "c)"}));
  EXPECT_EQ(*lists.lookupList("quoted"), (Strings{"x y", "z"}));
  EXPECT_EQ(*lists.lookupList("none"), Strings{});

  // A key with a blank is written as it is but reads back as its last word.
  Dictionary blank;
  blank.setInt(1, "two words");
  const Dictionary reread(blank.toText().c_str(), true);
  EXPECT_EQ(reread.keys(), Strings{"words"});

  // A key repeated in the text replaces the first entry's value.
  const Dictionary repeated("{k = 1 k = \"two\"}", true);
  EXPECT_EQ(repeated.count(), 1);
  EXPECT_EQ(repeated.kindOf("k"), kQuotedTextEntry);

  // A value before any key has nowhere to go.
  EXPECT_EQ(Dictionary("{= 5 a = 1}", true).keys(), Strings{"a"});
}

TEST(DictionaryText, EmptyTextsGiveEmptyDictionaries) {
  // The outer dictionary may lack its closing brace, or both braces, without an error. A nested
  // one left open does fail, as the next test shows.
  for (const char* text : {"{}", "", "{", "{\n}"}) {
    SCOPED_TRACE(text);
    const Dictionary read(text, true);
    EXPECT_FALSE(read.parseFailed());
    EXPECT_EQ(read.count(), 0);
  }
}

TEST(DictionaryText, MalformedTextReportsAndReturnsInsteadOfExiting) {
  struct Case {
    const char* text;
    QString diagnostic;
  };
  std::string tooDeep;
  for (int level = 0; level < 1000; ++level) tooDeep += "{a = ";
  // Every opened brace is closed again, so depth is the one thing wrong with this text. The table
  // below keeps a pointer into the string, which must not change after that.
  tooDeep += std::string(1000, '}');
  const std::vector<Case> cases = {
      {"{a = {b = 1", kEndOfString},
      {"{x = 1 a = {b = {c = 2}", kEndOfString},
      {tooDeep.c_str(), QStringLiteral("\ndictionary error: nesting too deep!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh capture for each case means that the list of lines holds the messages of this parse
    // alone.
    tes::test::DiagnosticCapture capture;
    const Dictionary read(c.text, true);
    EXPECT_TRUE(read.parseFailed());
    // A failed parse keeps nothing, not even entries read before the fault, such as x = 1 in the
    // second case.
    EXPECT_EQ(read.count(), 0);
    // Exactly one message is expected, however many levels the failure passes through on its way
    // out.
    EXPECT_EQ(capture.lines(), QStringList{c.diagnostic});
  }
}

TEST(DictionaryText, ParseValueReportsKindAndPosition) {
  struct Case {
    const char* text;
    // Index just after the "=", so parsing starts on the blank before the value.
    std::size_t start;
    DictionaryKind kind;
    // Index where reading goes on. In "= {a = 1} x" the closing brace is at 8, so this is 9.
    std::size_t end;
  };
  const std::vector<Case> cases = {
      {"= 12 next", 1, kPlainTextEntry, 4},    // stays on the blank that ended it
      {"= 1.5\n", 1, kRealTextEntry, 5},
      {"= \"q r\" x", 1, kQuotedTextEntry, 7},  // past the closing quote
      {"= (a,b) x", 1, kListEntry, 7},
      {"= {a = 1} x", 1, kDictionaryEntry, 9},
      {"= (a,b", 1, kListEntry, 6},  // an unclosed list takes the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t pos = c.start;
    const std::optional<DictionaryValue> value = Dictionary::parseValue(c.text, &pos);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->kind, c.kind);
    EXPECT_EQ(pos, c.end);
  }
}

// ---- entries, duplicates and removal ----

TEST(Dictionary, SettingAKeyTwiceReplacesValueAndKind) {
  // The 5 adds no entries: the count below is 2 after two different keys.
  Dictionary d(5);
  d.setInt(1, "a");
  d.setInt(2, "b");
  // The entry keeps its place in the key order; its value and its kind change.
  d.setQuotedText("one", "a");
  EXPECT_EQ(d.count(), 2);
  EXPECT_EQ(d.keys(), (Strings{"a", "b"}));
  EXPECT_EQ(d.kindOf("a"), kQuotedTextEntry);
  EXPECT_STREQ(d.lookupText("a"), "one");
  EXPECT_EQ(d.kindOf("absent"), kNoEntry);
  EXPECT_EQ(d.getValue("absent"), nullptr);
  // An absent key reads as 0, just like a stored 0, so kindOf is the way to tell them apart.
  EXPECT_EQ(d.lookupInt("absent"), 0);
}

TEST(Dictionary, AfterAMergeLookupsSeeTheLastEntryAndSettersTheFirst) {
  Dictionary d;
  d.setInt(1, "a");
  d.setInt(2, "b");
  Dictionary other;
  other.setInt(10, "a");
  // A merge appends the other entries without looking for keys that are already there, which is
  // how duplicates arise.
  d.merge(other);
  EXPECT_EQ(d.keys(), (Strings{"a", "b", "a"}));
  EXPECT_EQ(d.lookupInt("a"), 10);

  d.setInt(3, "a");  // changes the older entry; the lookup still sees the merged one
  EXPECT_EQ(d.lookupInt("a"), 10);
  // The first entry now holds 3, yet both lines show 10: the text carries the value a lookup of
  // the key gives, which is that of the last entry.
  EXPECT_EQ(d.toText(), "{\n\ta = 10\n\tb = 2\n\ta = 10\n}");

  d.remove("a");  // every entry of the key goes
  EXPECT_EQ(d.keys(), Strings{"b"});
  EXPECT_EQ(d.kindOf("a"), kNoEntry);
}

TEST(Dictionary, MergingIntoItselfDoublesTheEntries) {
  Dictionary d;
  d.setList({"x"}, "l");
  // Source and target are the same object here, so the merge must stop at the entries present when
  // it began and not follow the ones it adds.
  d.merge(d);
  EXPECT_EQ(d.keys(), (Strings{"l", "l"}));
  EXPECT_EQ(*d.lookupList("l"), Strings{"x"});
}

TEST(Dictionary, RemovalMovesTheLastEntryIntoTheGap) {
  Dictionary d;
  for (const char* key : {"a", "b", "c", "d"}) d.setPlainText(key, key);
  d.remove("b");
  // d, the last entry, takes the place of b, so removal does not keep the order of the remaining
  // keys.
  EXPECT_EQ(d.keys(), (Strings{"a", "d", "c"}));
  d.remove("c");  // the last one
  EXPECT_EQ(d.keys(), (Strings{"a", "d"}));
  d.remove("absent");
  EXPECT_EQ(d.count(), 2);
  // Finds an entry that was moved by a removal, so the lookup must have followed it to its new
  // place.
  EXPECT_STREQ(d.lookupText("d"), "d");
}

// Lookups go through a hash index; the plain linear table below is the
// reference that the index must agree with after any mix of operations.
TEST(Dictionary, HashedLookupsAgreeWithALinearScanUnderRandomEdits) {
  // Copies the rules of the Dictionary with plain loops: set changes the first entry of a key,
  // lookup gives the last one, and remove takes out all of them and fills each gap from the end.
  struct Reference {
    std::vector<std::pair<std::string, int>> entries;
    void set(const std::string& key, int value) {
      for (auto& entry : entries) {
        if (entry.first == key) {
          entry.second = value;
          return;
        }
      }
      entries.emplace_back(key, value);
    }
    void remove(const std::string& key) {
      for (std::size_t i = 0; i < entries.size();) {
        if (entries[i].first == key) {
          // The index does not advance here, because the entry moved into the gap may hold the
          // same key and must be checked as well.
          entries[i] = entries.back();
          entries.pop_back();
        } else {
          ++i;
        }
      }
    }
    int lookup(const std::string& key) const {
      // Stays 0 for an absent key, as lookupInt does. Stored values start at 1, so a 0 cannot be
      // mistaken for one of them.
      int found = 0;
      for (const auto& entry : entries) {
        if (entry.first == key) found = entry.second;
      }
      return found;
    }
  };

  // The fixed seed repeats the same edits on every run, so a failing step number can be
  // reproduced.
  tes::RandomSource source(2024);
  Dictionary d;
  Reference reference;
  for (int step = 0; step < 4000; ++step) {
    // So few keys over 4000 steps make repeats, duplicates and removals of existing keys frequent.
    const std::string key = "key" + std::to_string(source.uniformInt(0, 60));
    const int value = static_cast<int>(source.uniformInt(1, 1000));
    switch (source.uniformInt(0, 9)) {
      case 0:
      case 1:
        d.remove(key);
        reference.remove(key);
        break;
      case 2: {  // a duplicate, as a merge makes it
        Dictionary one;
        one.setInt(value, key);
        d.merge(one);
        // Appends directly, since set would overwrite an existing entry where a merge adds a
        // second one.
        reference.entries.emplace_back(key, value);
        break;
      }
      default:
        d.setInt(value, key);
        reference.set(key, value);
    }
    // Stops at the first difference, because once the two tables disagree the later steps say
    // nothing new.
    ASSERT_EQ(d.lookupInt(key), reference.lookup(key)) << "step " << step;
  }
  Strings expectedKeys;
  for (const auto& entry : reference.entries) expectedKeys.push_back(entry.first);
  // The order must agree too, which checks that both sides fill gaps in the same way.
  EXPECT_EQ(d.keys(), expectedKeys);
  // The loop above looks up just the key it has edited; this pass also finds entries that were
  // disturbed by edits to other keys.
  for (int k = 0; k <= 60; ++k) {
    const std::string key = "key" + std::to_string(k);
    EXPECT_EQ(d.lookupInt(key), reference.lookup(key)) << key;
  }
}

TEST(Dictionary, CopiesOwnTheirValuesAndShareLinks) {
  int target = 0;
  Dictionary inner;
  inner.setInt(1, "x");
  Dictionary original;
  original.setDictionary(std::move(inner), "sub");
  original.setList({"a"}, "l");
  original.setPointer(&target, "link");

  Dictionary copy(original);
  // The nested dictionary is changed in place through the lookup, so a copy that shared it would
  // change the original as well.
  copy.lookupDictionary("sub")->setInt(2, "x");
  copy.appendToList("b", "l");
  EXPECT_EQ(original.lookupDictionary("sub")->lookupInt("x"), 1);
  EXPECT_EQ(*original.lookupList("l"), Strings{"a"});
  // A pointer entry copies the address and not the thing pointed to, so both dictionaries lead to
  // the same target.
  EXPECT_EQ(copy.getValue("link"), &target);
  EXPECT_EQ(copy.keys(), original.keys());

  copy.clear();
  EXPECT_EQ(copy.count(), 0);
  EXPECT_EQ(copy.kindOf("link"), kNoEntry);
  EXPECT_EQ(original.count(), 3);
}

TEST(Dictionary, RemoveEverywhereAndPruneReachIntoNestedDictionaries) {
  // The brace right after the 2 still closes b: the text checked at the end shows e beside b, not
  // inside it.
  Dictionary d("{a = {\n} b = {c = {\n} d = 1 x = 2} x = 3 e = {f = {g = {\n}\n}\n}}", true);
  ASSERT_FALSE(d.parseFailed());
  d.removeEverywhere("x");
  EXPECT_EQ(d.kindOf("x"), kNoEntry);
  EXPECT_EQ(d.lookupDictionary("b")->kindOf("x"), kNoEntry);

  d.prune();
  // Empty nested Dictionaries go; one that only becomes empty while being
  // pruned stays.
  EXPECT_EQ(d.toText(), "{\n\te = {\n\t\tf = {\n\t\t}\n\t}\n\tb = {\n\t\td = 1\n\t}\n}");
}

TEST(Dictionary, ListOperationsActOnTheFirstListEntry) {
  Dictionary d;
  d.appendToList("a", "l");  // starts a list
  d.appendIntToList(7, "l");
  d.appendRealToList(0.25, "l");
  d.appendToList("a", "l");
  EXPECT_EQ(d.kindOf("l"), kListEntry);
  EXPECT_EQ(*d.lookupList("l"), (Strings{"a", "7", "2.500000e-01", "a"}));

  d.removeFromList("a", "l");
  // Both items equal to "a" are gone, the first and the last, and the others keep their order.
  EXPECT_EQ(*d.lookupList("l"), (Strings{"7", "2.500000e-01"}));
  d.setListItem("x", 1, "l");
  // The list has two items, so 1 is the last valid index. Index 2 does not append, and a negative
  // index is ignored as well.
  d.setListItem("ignored", 2, "l");
  d.setListItem("ignored", -1, "l");
  EXPECT_EQ(*d.lookupList("l"), (Strings{"7", "x"}));
  d.removeListItem(5, "l");
  d.removeListItem(0, "l");
  EXPECT_EQ(*d.lookupList("l"), Strings{"x"});

  // An entry that holds no list is left alone.
  d.setInt(3, "n");
  d.appendToList("y", "n");
  d.removeListItem(0, "n");
  EXPECT_EQ(d.kindOf("n"), kPlainTextEntry);
  EXPECT_EQ(d.lookupInt("n"), 3);
  EXPECT_EQ(d.lookupList("n"), nullptr);
}

TEST(Dictionary, LookupIntReadsTheLeadingIntegerAndSaturates) {
  const Dictionary d("{a = 42 b = -7 c = 3.9 d = 99999999999 e = word}", true);
  EXPECT_EQ(d.lookupInt("a"), 42);
  EXPECT_EQ(d.lookupInt("b"), -7);
  EXPECT_EQ(d.lookupInt("c"), 3);
  // The number is beyond the range of int, so the largest int is returned instead of a wrapped
  // value.
  EXPECT_EQ(d.lookupInt("d"), INT_MAX);
  EXPECT_EQ(d.lookupInt("e"), 0);
}

// ---- files ----

TEST(DictionaryFile, WritesAndReadsBackSkippingTextBeforeTheFirstBrace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = dir.filePath("d.txt").toLocal8Bit();
  Dictionary d;
  d.setInt(5, "a");
  d.setList({"p", "q"}, "l");
  ASSERT_TRUE(d.write(path.constData()));

  QFile file(QString::fromLocal8Bit(path));
  // Opened without text mode, so the bytes are compared with the line ends as they were written.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), d.toText(1));
  file.close();

  // Opening for writing empties the file, so it then holds the header followed by the dictionary.
  // The header has no brace, as reading begins at the first one.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("header line\n") + QByteArray::fromStdString(d.toText(1)));
  file.close();
  const Dictionary read(path.constData(), false);
  EXPECT_EQ(read.toText(), d.toText());
}

TEST(DictionaryFile, MissingOrBracelessFilesGiveEmptyDictionariesQuietly) {
  QTemporaryDir dir;
  const QByteArray missing = dir.filePath("missing.txt").toLocal8Bit();
  const QByteArray braceless = dir.filePath("plain.txt").toLocal8Bit();
  QFile file(QString::fromLocal8Bit(braceless));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no dictionary here\n");
  file.close();

  // Starts after the setup, so it records what the two reads report, which must be nothing.
  tes::test::DiagnosticCapture capture;
  EXPECT_EQ(Dictionary(missing.constData(), false).count(), 0);
  EXPECT_EQ(Dictionary(braceless.constData(), false).count(), 0);
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

TEST(DictionaryFile, AnUnwritablePathIsReportedNotFatal) {
  QTemporaryDir dir;
  const QByteArray path = dir.filePath("no/such/folder/d.txt").toLocal8Bit();
  tes::test::DiagnosticCapture capture;
  Dictionary d;
  EXPECT_FALSE(d.write(path.constData()));
  // The folders on the way do not exist, so opening fails with ENOENT. The one line reported names
  // the path, then gives the system's own text for that error.
  EXPECT_EQ(capture.lines(), QStringList{QString::fromLocal8Bit(path) + ": " + tes::test::systemMessage(ENOENT)});
}

}  // namespace
