#include "tesSimulator/gui/plots/tracking_archive.h"

#include "common/random_source.h"
#include "common/testsupport/storage_limits.h"
#include "plot_test_support.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/decimal_comma_locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <boost/archive/basic_archive.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool sameTrace(const Cell_tTrace& a, const Cell_tTrace& b) {
  return a.getAmounts() == b.getAmounts() && a.getTime() == b.getTime() && a.getVolume() == b.getVolume();
}

bool sameRecords(const TrackingRecords& a, const TrackingRecords& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TrackingRecord& x, const TrackingRecord& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const auto& p, const auto& q) { return p.first == q.first && sameTrace(p.second, q.second); });
  });
}

Cell_tTrace trace(double time, double volume, std::initializer_list<std::tuple<const char*, const char*, double>> amounts) {
  Cell_tTrace t;
  t.setTime(time);
  t.setVolume(volume);
  for (const auto& [kind, species, value] : amounts) t.setAmount(kind, species, value);
  return t;
}

// Two steps of two cells, with names that hold spaces and brackets.
TrackingRecords sampleRecords() {
  TrackingRecords records;
  for (int step = 0; step < 2; ++step) {
    TrackingRecord record;
    for (int cell = 0; cell < 2; ++cell)
      record[cell] = trace(step * 0.5, 1e-15, {{"complex", "A", 1.5 + cell + step},
                                               {"complex", "A(b!1).B(a!1)", 3e-7},
                                               {"molecules", "R with space", 2.0}});
    records.push_back(record);
  }
  return records;
}

// The words of an archive text: what its reader takes from it, whatever the spaces between.
std::vector<std::string> tokens(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Gives the file the text without truncating it to nothing first, which on
// some file systems makes the close wait for the disk: for loops that write
// a file thousands of times.
void writeInPlace(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.resize(static_cast<qint64>(text.size())));
  ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

void writeText(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// Bytes this process has written and read through system calls so far.
struct IoCounts {
  long long written = 0;
  long long read = 0;
};

IoCounts ioCounts() {
  std::ifstream io("/proc/self/io");
  IoCounts counts;
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") counts.written = value;
    if (key == "rchar:") counts.read = value;
  }
  return counts;
}

void expectSameReading(const TrackingArchiveReading& got, const TrackingArchiveReading& expected,
                       const std::string& what) {
  EXPECT_EQ(got.problem, expected.problem) << what;
  EXPECT_EQ(got.records.size(), expected.records.size()) << what;
  EXPECT_TRUE(sameRecords(got.records, expected.records)) << what;
}

TEST(CellTrace, AmountsAndConcentrations) {
  struct Case {
    double volume;
    double amount;
    double concentration;
  };
  // 1e-15 m^3 is 1e-12 l; 602214.179 molecules there are 1e-6 mol/l.
  const Case cases[] = {{1e-15, 602214.179, 1e-6}, {2e-15, 602214.179, 5e-7}, {0.0, 602214.179, 0.0}, {1e-15, 0.0, 0.0}};
  for (const Case& c : cases) {
    Cell_tTrace t;
    t.setVolume(c.volume);
    t.setAmount("complex", "A", c.amount);
    EXPECT_NEAR(t.getConcentration("complex", "A"), c.concentration, 1e-12 * c.concentration) << c.volume;
    EXPECT_TRUE(std::isfinite(t.getConcentration("complex", "A")));
  }
  Cell_tTrace t = trace(2.0, 1e-15, {{"complex", "A", 5.0}});
  EXPECT_EQ(t.getAmount("complex", "A"), 5.0);
  EXPECT_EQ(t.getAmount("complex", "missing"), 0.0);
  EXPECT_EQ(t.getAmount("pattern", "A"), 0.0);
  EXPECT_EQ(t.getConcentration("pattern", "A"), 0.0);
  Cell_tTrace copy(t);
  Cell_tTrace assigned;
  assigned = t;
  EXPECT_TRUE(sameTrace(copy, t));
  EXPECT_TRUE(sameTrace(assigned, t));
}

TEST(TrackingArchive, TextHasTheLibrarysLayout) {
  TrackingRecords records;
  records.push_back({{0, trace(0.5, 2e-15, {{"complex", "A", 1.5}})}});
  // Header, list and map records of the text archive, then the trace's
  // amounts, time and volume.
  EXPECT_EQ(trackingArchiveText(records),
            "22 serialization::archive 18 0 0 1 0 0 0 1 0 0 0 0 0 0 0 0 1 0 0 0 7 complex 0 0 1 0 0 0 1 A "
            "1.50000000000000000e+00 5.00000000000000000e-01 2.00000000000000016e-15\n");
}

TEST(TrackingArchive, RecordsComeBackAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tracking"));
  const TrackingRecords records = sampleRecords();
  writeText(path, trackingArchiveText(records));
  const TrackingArchiveReading reading = readTrackingArchive(path);
  EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  EXPECT_TRUE(sameRecords(reading.records, records));
}

TEST(TrackingArchive, MissingOrEmptyFileReadsAsNoRecords) {
  QTemporaryDir dir;
  for (const char* content : {static_cast<const char*>(nullptr), "", "  \n"}) {
    const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (content) writeText(path, content);
    const TrackingArchiveReading reading = readTrackingArchive(path);
    EXPECT_TRUE(reading.records.empty());
    EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  }
}

TEST(TrackingArchive, DamagedTextsAreRefusedBeforeTheLibraryReadsThem) {
  const std::string good = trackingArchiveText(sampleRecords());
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {"not an archive", "hello world", "bad the signature length"},
      {"another archive", "22 serialization::archivX 18", "the text is not a serialization archive"},
      {"newer archive", replaced("archive 18", "archive 19"), "archive version 19 is not supported"},
      {"older layout", replaced("archive 18", "archive 3"), "archive version 3 is not supported"},
      {"cut short", good.substr(0, good.size() / 2), "the text ends"},
      {"huge record count", replaced("archive 18 0 0 2", "archive 18 0 0 999999999"), "the count of tracking records exceeds the text"},
      {"negative count", replaced("archive 18 0 0 2", "archive 18 0 0 -2"), "negative tracking records"},
      {"class version", replaced("archive 18 0 0", "archive 18 0 1"), "unexpected class version"},
      {"tracked objects", replaced("archive 18 0 0", "archive 18 1 0"), "unexpected object tracking"},
      {"string past the end", good.substr(0, good.rfind("12 R with")) + "999 R", "the text ends inside a species name"},
      {"not a number", replaced("1.50000000000000000e+00", "nan"), "bad an amount: 'nan'"},
      {"overflowing number", replaced("1.50000000000000000e+00", "1e999"), "bad an amount: '1e999'"},
      // Past the largest finite number by less than its last step: still infinity.
      {"number just past the largest", replaced("1.50000000000000000e+00", "-1.7976931348623159e308"),
       "bad an amount: '-1.7976931348623159e308'"},
      {"text after the end", good + " 7", "text follows the end of the archive"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const std::string problem = findTrackingArchiveProblem(c.text, 18);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    const QString path = dir.filePath(QString::fromLatin1(c.what));
    writeText(path, c.text);
    const TrackingArchiveReading reading = readTrackingArchive(path);
    EXPECT_TRUE(reading.records.empty()) << c.what;
    EXPECT_FALSE(reading.problem.isEmpty()) << c.what;
  }
  EXPECT_EQ(findTrackingArchiveProblem(good, 18), "");
}

// Random damage to real archives never crashes the reader (run it under the
// sanitizers): it answers the records or a problem and no records. A follower
// that has read the undamaged file answers the same.
TEST(TrackingArchive, SeededDamageLoop) {
  const int iterations = qEnvironmentVariableIsSet("TES_TRACKING_FUZZ_ITERATIONS")
                             ? qEnvironmentVariableIntValue("TES_TRACKING_FUZZ_ITERATIONS")
                             : 1500;
  const std::uint64_t seed = qEnvironmentVariableIsSet("TES_TRACKING_FUZZ_SEED")
                                 ? qEnvironmentVariable("TES_TRACKING_FUZZ_SEED").toULongLong()
                                 : 20261213u;
  tes::RandomSource random(seed);
  const std::string good = trackingArchiveText(sampleRecords());
  const char alphabet[] = "0123456789 -e.+\nxA";
  const auto damaged = [&random, &alphabet](std::string text) {
    const int edits = static_cast<int>(random.uniformInt(1, 4));
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = static_cast<size_t>(random.uniformInt(0, static_cast<std::int64_t>(text.size()) - 1));
      switch (random.uniformInt(0, 4)) {
        case 0: text.resize(at); break;                                                        // truncate
        case 1: text[at] = alphabet[random.uniformInt(0, sizeof(alphabet) - 2)]; break;         // change a byte
        case 2: text.insert(at, std::to_string(random.uniformInt(0, 2000000000))); break;      // grow a number
        case 3: text.erase(at, static_cast<size_t>(random.uniformInt(1, 12))); break;          // drop bytes
        default: text.insert(at, text.substr(at, static_cast<size_t>(random.uniformInt(1, 40))));  // repeat a run
      }
    }
    return text;
  };
  // A file as its writer leaves it before and after one more record, whose text is damaged below.
  TrackingFile writer;
  for (const TrackingRecord& record : sampleRecords()) ASSERT_TRUE(writer.append(record));
  const std::string before = tes::test::readBytes(writer.path()).toStdString();
  ASSERT_TRUE(writer.append({{1, trace(3.0, 2e-15, {{"molecules", "R with space", 6.0}})}}));
  const std::string after = tes::test::readBytes(writer.path()).toStdString();
  const size_t headerLength = after.find('\n') + 1;
  const std::string nextRecord = after.substr(before.size());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("damaged"));
  TrackingArchiveFollower follower(path);
  int refused = 0;
  for (int i = 0; i < iterations; ++i) {
    writeInPlace(path, damaged(good));
    const TrackingArchiveReading reading = readTrackingArchive(path);
    expectSameReading(TrackingArchiveFollower(path).read(), reading,
                      "a damaged archive, seed " + std::to_string(seed) + " iteration " + std::to_string(i));
    if (!reading.problem.isEmpty()) {
      ++refused;
      EXPECT_TRUE(reading.records.empty()) << "seed " << seed << " iteration " << i;
    }
    // A follower that has read the file before meets a damaged record after it.
    writeInPlace(path, before);
    follower.read();
    writeInPlace(path, after.substr(0, headerLength) + before.substr(headerLength) + damaged(nextRecord));
    expectSameReading(follower.read(), readTrackingArchive(path),
                      "a damaged last record, seed " + std::to_string(seed) + " iteration " + std::to_string(i));
  }
  EXPECT_GT(refused, iterations / 2);
}

TEST(TrackingFile, LivesInAPrivateFolderAndHoldsAWholeArchiveAfterEachAppend) {
  QString folder;
  QString path;
  {
    TrackingFile file;
    ASSERT_TRUE(file.isValid()) << file.error().toStdString();
    path = file.path();
    folder = QFileInfo(path).absolutePath();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
    EXPECT_FALSE(QUuid::fromString(QFileInfo(path).fileName()).isNull());
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readTrackingArchive(path).records.empty());

    TrackingFile other;
    EXPECT_NE(other.path(), path);

    TrackingRecords expected;
    std::unique_ptr<QFile> previous;
    for (const TrackingRecord& record : sampleRecords()) {
      ASSERT_TRUE(file.append(record)) << file.error().toStdString();
      expected.push_back(record);
      const TrackingArchiveReading reading = readTrackingArchive(path);
      EXPECT_TRUE(reading.problem.isEmpty());
      EXPECT_TRUE(sameRecords(reading.records, expected));
      // A reader that opened the file before the append reads a whole
      // archive of every record so far, never a part of one.
      if (previous) {
        const std::string seen = previous->readAll().toStdString();
        EXPECT_EQ(findTrackingArchiveProblem(seen, boost::archive::BOOST_ARCHIVE_VERSION()), "");
        EXPECT_EQ(tokens(seen), tokens(trackingArchiveText(expected)));
      }
      previous = std::make_unique<QFile>(path);
      ASSERT_TRUE(previous->open(QIODevice::ReadOnly));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QDir(folder).exists());
}

// Records whose types first appear one by one, so that the library's class
// records fall into later records: a record without cells, a cell without
// amounts, a kind without species, then full ones.
TrackingRecords recordsWithLateClasses() {
  TrackingRecords records;
  records.push_back({});
  records.push_back({{0, trace(0.5, 1e-15, {})}});
  TrackingRecord kindOnly{{0, trace(1.0, 1e-15, {})}};
  records.push_back(kindOnly);
  for (const TrackingRecord& record : sampleRecords()) records.push_back(record);
  records.push_back({{3, trace(7.25, 3e-15, {{"pattern", "R(k~p)", 1e-300}})}});
  return records;
}

// The file read after each append is the archive of the whole list, word for
// word, and both readers give the records back.
TEST(TrackingFile, AppendsTheArchiveOfTheWholeList) {
  TrackingFile file;
  ASSERT_TRUE(file.isValid()) << file.error().toStdString();
  TrackingArchiveFollower follower(file.path());
  TrackingRecords expected;
  for (const TrackingRecord& record : recordsWithLateClasses()) {
    ASSERT_TRUE(file.append(record)) << file.error().toStdString();
    expected.push_back(record);
    const std::string text = tes::test::readBytes(file.path()).toStdString();
    EXPECT_EQ(tokens(text), tokens(trackingArchiveText(expected))) << expected.size() << " records";
    const TrackingArchiveReading whole = readTrackingArchive(file.path());
    EXPECT_TRUE(whole.problem.isEmpty()) << whole.problem.toStdString();
    EXPECT_TRUE(sameRecords(whole.records, expected));
    expectSameReading(follower.read(), whole, "follower");
  }
  EXPECT_TRUE(sameRecords(file.records(), expected));
  // One reading of the whole file, then each record once.
  EXPECT_EQ(follower.recordsParsed(), expected.size());
}

// The archive's numbers are in the C form whatever the user's locale: under
// a decimal-comma locale the file holds the bytes it holds under C, and the
// whole reading and the follower give the records back.
TEST(TrackingFile, WritesAndReadsTheCFormUnderADecimalCommaLocale) {
  const TrackingRecords records = recordsWithLateClasses();
  const std::string underC = trackingArchiveText(records);
  TrackingFile file;
  ASSERT_TRUE(file.isValid()) << file.error().toStdString();
  TrackingArchiveFollower follower(file.path());
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  EXPECT_EQ(trackingArchiveText(records), underC);
  for (const TrackingRecord& record : records) ASSERT_TRUE(file.append(record)) << file.error().toStdString();
  EXPECT_EQ(tokens(tes::test::readBytes(file.path()).toStdString()), tokens(underC));
  const TrackingArchiveReading whole = readTrackingArchive(file.path());
  EXPECT_EQ(whole.problem.toStdString(), "");
  EXPECT_TRUE(sameRecords(whole.records, records));
  expectSameReading(follower.read(), whole, "follower");
}

// Every finite number the writer writes is read back as it was, under C and
// under a decimal-comma locale: subnormals (which a decaying amount reaches
// and which the C library flags as out of range), zeros of both signs, the
// smallest normal and the largest finite numbers. Each stands for an amount,
// a time and a cell volume, through the whole reading and the follower.
TEST(TrackingFile, ReadsBackEveryFiniteNumberItsWriterWrites) {
  struct Case {
    double value;
    const char* written;  // the writer's text
  };
  const double largest = std::numeric_limits<double>::max();
  const Case cases[] = {
      {1e-310, "9.99999999999996945e-311"},
      {-1e-310, "-9.99999999999996945e-311"},
      {4.9e-324, "4.94065645841246544e-324"},
      {std::numeric_limits<double>::min(), "2.22507385850720138e-308"},
      {0.0, "0.00000000000000000e+00"},
      {-0.0, "-0.00000000000000000e+00"},
      {largest, "1.79769313486231571e+308"},
      {-largest, "-1.79769313486231571e+308"},
  };
  const auto readBack = [](double value) {
    TrackingRecords records;
    records.push_back({{0, trace(value, value, {{"complex", "L", value}})}});
    TrackingFile file;
    EXPECT_TRUE(file.isValid()) << file.error().toStdString();
    TrackingArchiveFollower follower(file.path());
    EXPECT_TRUE(file.append(records.front())) << file.error().toStdString();
    const std::string text = tes::test::readBytes(file.path()).toStdString();
    EXPECT_EQ(findTrackingArchiveProblem(text, boost::archive::BOOST_ARCHIVE_VERSION()), "") << value;
    const TrackingArchiveReading whole = readTrackingArchive(file.path());
    EXPECT_EQ(whole.problem.toStdString(), "") << value;
    expectSameReading(follower.read(), whole, "follower");
    std::vector<double> numbers;
    for (const TrackingRecord& record : whole.records)
      for (const auto& cell : record) {
        const Cell_tTrace& read = cell.second;
        numbers = {read.getAmounts().at("complex").at("L"), read.getTime(), read.getVolume()};
      }
    return std::make_pair(text, numbers);
  };
  const auto check = [&](const char* locale) {
    for (const Case& c : cases) {
      const auto [text, numbers] = readBack(c.value);
      const std::vector<std::string> words = tokens(text);
      EXPECT_EQ(std::count(words.begin(), words.end(), c.written), 3) << locale << " " << text;
      ASSERT_EQ(numbers.size(), 3u) << locale << " " << c.value;
      for (double number : numbers) {
        EXPECT_EQ(number, c.value) << locale;
        EXPECT_EQ(std::signbit(number), std::signbit(c.value)) << locale << " " << c.value;
      }
    }
  };
  check("C");
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  check(tes::test::DecimalCommaLocale::kName);
}

// The cost of an append does not grow with the file: the same bytes written
// and the same traces serialised for the thousandth record as for the
// second, and a follower reads only what is new.
TEST(TrackingFile, AnAppendCostsTheSameHoweverLongTheFile) {
  TrackingFile file;
  ASSERT_TRUE(file.isValid());
  TrackingArchiveFollower follower(file.path());
  struct StepCost {
    long long written, read;
    std::uint64_t traces, parsed;
  };
  std::vector<StepCost> costs;
  for (int step = 0; step < 1000; ++step) {
    TrackingRecord record;
    // Two cells; the numbers keep their width in the text at every step.
    for (int cell = 0; cell < 2; ++cell)
      record[cell] = trace(0.1 * (step + 1), 1.0e-15, {{"complex", "L", 1000.0 + step}, {"molecules", "R", 2.5e4 - step}});
    const IoCounts before = ioCounts();
    const std::uint64_t tracesBefore = Cell_tTrace::tracesWritten();
    const std::uint64_t parsedBefore = follower.recordsParsed();
    ASSERT_TRUE(file.append(record)) << file.error().toStdString();
    const std::uint64_t traces = Cell_tTrace::tracesWritten() - tracesBefore;
    const IoCounts between = ioCounts();
    ASSERT_EQ(follower.read().records.size(), static_cast<size_t>(step + 1));
    const IoCounts after = ioCounts();
    costs.push_back({between.written - before.written, after.read - between.read, traces,
                     follower.recordsParsed() - parsedBefore});
  }
  for (size_t step = 1; step < costs.size(); ++step) {
    EXPECT_EQ(costs[step].traces, 2u) << "step " << step;
    EXPECT_EQ(costs[step].parsed, 1u) << "step " << step;
  }
  const auto mean = [&costs](size_t from, size_t to, long long StepCost::*field) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(costs[i].*field);
    return sum / static_cast<double>(to - from);
  };
  const double writtenEarly = mean(1, 100, &StepCost::written);
  const double writtenLate = mean(900, 1000, &StepCost::written);
  const double readEarly = mean(1, 100, &StepCost::read);
  const double readLate = mean(900, 1000, &StepCost::read);
  // A record and the header: a few hundred bytes, not the file.
  EXPECT_GT(writtenEarly, 100.0);
  EXPECT_LT(writtenLate, 1.05 * writtenEarly) << writtenEarly << " bytes early, " << writtenLate << " late";
  EXPECT_LT(readLate, 1.05 * readEarly + 64) << readEarly << " bytes early, " << readLate << " late";
  EXPECT_LT(writtenLate, 0.01 * static_cast<double>(QFileInfo(file.path()).size()));
}

// An append that cannot be written leaves the file as it was; the next one
// that can goes on as if the failed one had never been tried, class records
// included.
TEST(TrackingFile, AFailedAppendLeavesTheFileAsItWas) {
  TrackingFile file;
  ASSERT_TRUE(file.isValid());
  const TrackingRecords records = recordsWithLateClasses();
  auto next = records.begin();
  ASSERT_TRUE(file.append(*next++));  // no cells yet: the cells' class records are still to come
  const QByteArray before = tes::test::readBytes(file.path());
  {
    tes::test::FileSizeLimit limit(before.size() + 8);
    if (!limit.isActive()) GTEST_SKIP() << "the file size limit cannot be lowered";
    EXPECT_FALSE(file.append(*next));
    // The system's reason, not the "Unknown error" a short write leaves.
    EXPECT_EQ(file.error(), tes::test::systemMessage(EFBIG));
  }
  EXPECT_EQ(tes::test::readBytes(file.path()), before);
  EXPECT_EQ(file.records().size(), 1u);
  TrackingRecords expected{records.front()};
  for (; next != records.end(); ++next) {
    ASSERT_TRUE(file.append(*next)) << file.error().toStdString();
    expected.push_back(*next);
  }
  const TrackingArchiveReading reading = readTrackingArchive(file.path());
  EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  EXPECT_TRUE(sameRecords(reading.records, expected));
}

// A number its reader refuses is never written: the record holding one is
// refused, names where it lies and leaves the file as it was, and the
// records before read back.
TEST(TrackingFile, ARecordHoldingANumberThatIsNotFiniteIsRefused) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TrackingRecord record;
    TrackingValueNotFinite expected;
  };
  const Case cases[] = {
      {"an amount past the largest number",
       {{0, trace(2.0, 1e-15, {{"complex", "A", 1.0}})}, {1, trace(2.0, 1e-15, {{"molecules", "L", infinity}})}},
       {1, "molecules", "L", 2.0}},
      {"an amount that is not a number",
       {{0, trace(2.0, 1e-15, {{"complex", "A", notANumber}, {"pattern", "B", infinity}})}},
       {0, "complex", "A", 2.0}},
      {"a volume that is not finite", {{3, trace(2.0, -infinity, {{"complex", "A", 1.0}})}}, {3, "", "", 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TrackingValueNotFinite> found = findValueNotFinite(c.record);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cell, c.expected.cell);
    EXPECT_EQ(found->kind, c.expected.kind);
    EXPECT_EQ(found->species, c.expected.species);
    EXPECT_EQ(found->time, c.expected.time);

    TrackingFile file;
    ASSERT_TRUE(file.isValid());
    const TrackingRecords before = sampleRecords();
    for (const TrackingRecord& record : before) ASSERT_TRUE(file.append(record));
    const QByteArray bytes = tes::test::readBytes(file.path());
    EXPECT_FALSE(file.append(c.record));
    EXPECT_FALSE(file.error().isEmpty());
    EXPECT_EQ(tes::test::readBytes(file.path()), bytes);
    EXPECT_EQ(file.records().size(), before.size());
    const TrackingArchiveReading reading = readTrackingArchive(file.path());
    EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
    EXPECT_TRUE(sameRecords(reading.records, before));
  }
  EXPECT_FALSE(findValueNotFinite(sampleRecords().front()));
}

// A file shortened, damaged or removed from outside is written anew, whole, at the next append.
TEST(TrackingFile, AFileChangedFromOutsideIsWrittenAnew) {
  const std::function<void(const QString&)> changes[] = {
      [](const QString& path) { QFile::resize(path, 10); },
      [](const QString& path) { writeText(path, "damaged"); },
      [](const QString& path) { QFile::remove(path); },
  };
  for (const auto& change : changes) {
    TrackingFile file;
    ASSERT_TRUE(file.isValid());
    TrackingRecords expected;
    for (const TrackingRecord& record : sampleRecords()) {
      ASSERT_TRUE(file.append(record));
      expected.push_back(record);
    }
    change(file.path());
    const TrackingRecord last{{0, trace(9.0, 1e-15, {{"complex", "A", 4.0}})}};
    ASSERT_TRUE(file.append(last)) << file.error().toStdString();
    expected.push_back(last);
    const TrackingArchiveReading reading = readTrackingArchive(file.path());
    EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
    EXPECT_TRUE(sameRecords(reading.records, expected));
  }
}

// Whatever happens to the file between two readings, the follower answers
// what a reader of the whole file answers.
TEST(TrackingArchiveFollower, AnswersWhatAWholeReadingAnswers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tracking"));
  const std::string good = trackingArchiveText(sampleRecords());
  TrackingRecords more = sampleRecords();
  more.push_back({{0, trace(2.0, 1e-15, {{"complex", "A", 8.0}})}});
  struct Case {
    const char* what;
    std::string text;  // "-": the file is removed
  };
  const Case cases[] = {
      {"the library's own archive", good},
      {"the same again", good},
      {"rewritten whole with one more record", trackingArchiveText(more)},
      {"shortened to its first records", good},
      {"text after the end", good + " 7"},
      {"mended", good},
      {"cut inside the last record", good.substr(0, good.size() - 30)},
      {"empty", ""},
      {"back", good},
      {"removed", "-"},
      {"back again", trackingArchiveText(more)},
  };
  TrackingArchiveFollower follower(path);
  for (const Case& c : cases) {
    if (c.text == "-")
      QFile::remove(path);
    else
      writeText(path, c.text);
    expectSameReading(follower.read(), readTrackingArchive(path), c.what);
  }

  // A file appended to by its writer, with text added after its last record and then taken away.
  TrackingFile file;
  TrackingArchiveFollower following(file.path());
  for (const TrackingRecord& record : sampleRecords()) ASSERT_TRUE(file.append(record));
  expectSameReading(following.read(), readTrackingArchive(file.path()), "appended");
  const QByteArray whole = tes::test::readBytes(file.path());
  writeText(file.path(), whole.toStdString() + "0 0 1 0");
  const TrackingArchiveReading damaged = readTrackingArchive(file.path());
  EXPECT_FALSE(damaged.problem.isEmpty());
  expectSameReading(following.read(), damaged, "text after the last record");
  writeText(file.path(), whole.toStdString());
  expectSameReading(following.read(), readTrackingArchive(file.path()), "mended");
}

TEST(TrackingFile, IsRemovedWhenTheProgramEndsThroughExit) {
  QProcess probe;
  probe.start(QStringLiteral(TES_TRACKING_EXIT_PROBE), QStringList());
  ASSERT_TRUE(probe.waitForFinished(60000));
  EXPECT_EQ(probe.exitCode(), 0);
  const QString path = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
  EXPECT_FALSE(QDir(QFileInfo(path).absolutePath()).exists());
}

}  // namespace
