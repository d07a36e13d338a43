#include "tesSimulator/gui/plots/tracking_archive.h"

#include "common/random_source.h"
#include "plot_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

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

void writeText(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), static_cast<qint64>(text.size()));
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
// sanitizers): it answers the records or a problem and no records.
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
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("damaged"));
  int refused = 0;
  for (int i = 0; i < iterations; ++i) {
    std::string text = good;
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
    writeText(path, text);
    const TrackingArchiveReading reading = readTrackingArchive(path);
    if (!reading.problem.isEmpty()) {
      ++refused;
      EXPECT_TRUE(reading.records.empty()) << "seed " << seed << " iteration " << i;
    }
  }
  EXPECT_GT(refused, iterations / 2);
}

TEST(TrackingFile, LivesInAPrivateFolderAndIsReplacedWholeAtEachAppend) {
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
      // A reader that opened the file before the append still reads the old
      // file whole: the new one was renamed over it, not written into it.
      if (previous) {
        const std::string old = previous->readAll().toStdString();
        TrackingRecords one{expected.front()};
        EXPECT_EQ(old, trackingArchiveText(one));
      }
      previous = std::make_unique<QFile>(path);
      ASSERT_TRUE(previous->open(QIODevice::ReadOnly));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QDir(folder).exists());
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
