// The slice, series and line-trace files: round trips, the bytes of one
// small record of each kind built by hand, and damaged files.
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/gui/slice/slice_files.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_slice.h"
#include "tesSimulator/gui/slice/pix_widget.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace Tessura {
namespace {

using test::FakeSlice;

// The stream layout written out by hand: big-endian, UTF-16 texts.
struct Bytes {
  // Grows with each call; the methods return the object itself so that a whole record can be
  // written as one chain.
  QByteArray data;
  // Takes the highest byte first: 1 becomes 00 00 00 01.
  Bytes& int32(quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.append(static_cast<char>((v >> shift) & 0xFF));
    return *this;
  }
  Bytes& real(double v) {
    quint64 bits;
    // Copies the bit pattern, so the byte order is then decided by the shifts and not by the
    // machine. 1.0 becomes 3F F0 followed by six zero bytes.
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) data.append(static_cast<char>((bits >> shift) & 0xFF));
    return *this;
  }
  Bytes& text(const char* latin) {
    const int n = static_cast<int>(std::strlen(latin));
    // The length counts bytes, not characters: "A" becomes 00 00 00 02 00 41. The zero high byte
    // limits this to Latin-1 texts.
    int32(static_cast<quint32>(2 * n));
    for (int i = 0; i < n; ++i) {
      data.append('\0');
      data.append(latin[i]);
    }
    return *this;
  }
};

// A file that cannot be opened gives the same result as an empty one, so tests for a missing file
// use QFile::exists instead.
QByteArray readAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  // ASSERT needs a void function, and a failure here ends only this helper.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(SliceFileCodes, TextsAndTheirDecoding) {
  EXPECT_EQ(SliceFiles::speciesTypeText(2), QStringLiteral("commol"));
  // Codes outside the known range fall back to a valid text, so 7 reads like 2, and 5 like 1 for
  // the orientation below. Unknown texts decode to a default code in the same way.
  EXPECT_EQ(SliceFiles::speciesTypeText(7), QStringLiteral("commol"));
  EXPECT_EQ(SliceFiles::decodeSpeciesType(QStringLiteral("commol")), 2);
  EXPECT_EQ(SliceFiles::decodeSpeciesType(QStringLiteral("pattern")), 3);
  EXPECT_EQ(SliceFiles::decodeSpeciesType(QStringLiteral("x")), 0);
  EXPECT_EQ(SliceFiles::orientationText(1), QStringLiteral("ZY"));
  EXPECT_EQ(SliceFiles::orientationText(5), QStringLiteral("ZY"));
  EXPECT_EQ(SliceFiles::dimensionText(3), QStringLiteral("none"));
  // The exclusion is the exception: an unknown code gives a null text and not a default.
  EXPECT_TRUE(SliceFiles::exclusionText(4).isNull());
  // Set up only now because the calls above are not part of the check; the two decodings below
  // must each leave one line.
  tes::test::DiagnosticCapture said;
  EXPECT_EQ(SliceFiles::decodeOrientation(QString()), 0);
  EXPECT_EQ(SliceFiles::decodeExclusion(QStringLiteral("both")), 1);
  EXPECT_EQ(said.lines(), (QStringList{"error in writeTraceProfileData - orientationString not recognized:",
                                       "error in writeTraceProfileData - exclusionString not recognized: both"}));
}

class SliceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    VolumeElement* e = slice.elements[0].get();
    slice.quantities.value.insert(e, 7.5);
    slice.quantities.faceCount.insert(e, 4);  // faces 0-3 of area 2; 0 and 1 excluded
    // Differs from x and y, so that the swap of z for x in plane ZY shows in the expected bytes.
    slice.points[0]->posZ = 5.0;
    widget.setQuantitySource(&slice.quantities);
    // Complex with molecule, plane ZY, orthogonal exclusion, surface mode.
    widget.setSliceData(slice.pointList(), {QStringLiteral("A")}, nullptr, 2, 1, 0, 0);
  }
  // All files go into the temporary folder, which is removed together with the fixture.
  QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  // Header and one record of the 1 x 1 slice: in plane ZY the display point
  // carries z in place of x.
  static Bytes expectedSlice(int records) {
    // The header is five texts and a closing -99999. Each record is nine doubles for the single
    // point and the same closing number, so records differ only in how many there are.
    Bytes b;
    b.text("A").text("commol").text("2D").text("ZY").text("orthogonal").real(-99999.0);
    for (int r = 0; r < records; ++r)
      b.real(5.0).real(0.0).real(5.0).real(20.0).real(20.0).real(20.0).real(7.5).real(1e-18).real(2.0).real(-99999.0);
    return b;
  }

  tes::test::ScriptedPrompter prompter;
  QTemporaryDir folder;
  FakeSlice slice{1, 1};
  PixWidget widget{nullptr, QStringLiteral("cell")};
};

TEST_F(SliceFileTest, SliceFileBytesAndRoundTrip) {
  const QString name = path("one.slice");
  prompter.answerFiles({path("one")});  // the default suffix is added
  // Writes the header and a first record at once; each later saveSlices adds one record and no
  // header.
  widget.beginSavingSlice();
  ASSERT_EQ(widget.sliceFiles.size(), 1);
  EXPECT_EQ(readAll(name), expectedSlice(1).data);
  widget.saveSlices();
  EXPECT_EQ(readAll(name), expectedSlice(2).data);

  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  SliceFiles::StreamReader reader(&file);
  SliceFiles::SliceHeader header;
  QVector<SliceFiles::SliceRecord> records;
  ASSERT_TRUE(SliceFiles::readSliceHeader(reader, header));
  // The 1 is the number of points per record. The file does not hold it, so the reader has to be
  // told.
  ASSERT_TRUE(SliceFiles::readSliceRecords(reader, 1, records));
  EXPECT_EQ(header, (SliceFiles::SliceHeader{"A", "commol", "2D", "ZY", "orthogonal"}));
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0], records[1]);
  EXPECT_EQ(records[0][0].meanFaceArea, 2.0);
}

TEST_F(SliceFileTest, WrittenStructuresReadBackEqual) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  QDataStream out(&buffer);
  SliceFiles::prepare(out);
  // The superscript plus lies outside Latin-1, so a text stored in single bytes would not survive.
  // The null exclusion has to come back null and not merely empty.
  const SliceFiles::SliceHeader header{QStringLiteral("Ca\u00b2\u207a"), "pattern", "none", "XZ", QString()};
  SliceFiles::SliceRecord record(3);
  for (int k = 0; k < 3; ++k) record[k] = {1.0 * k, -2.0, 3e-6, 1, 2, 3, 1e-300, 0.5, 7.0};
  SliceFiles::writeSliceHeader(out, header);
  SliceFiles::writeSliceRecord(out, record);
  SliceFiles::writeSliceRecord(out, record);
  // Writing left the position at the end of the buffer, where a reader would find nothing.
  buffer.seek(0);
  SliceFiles::StreamReader in(&buffer);
  SliceFiles::SliceHeader back;
  QVector<SliceFiles::SliceRecord> records;
  ASSERT_TRUE(SliceFiles::readSliceHeader(in, back));
  ASSERT_TRUE(SliceFiles::readSliceRecords(in, 3, records));
  EXPECT_EQ(back, header);
  EXPECT_TRUE(back.exclusion.isNull());
  EXPECT_EQ(records, (QVector<SliceFiles::SliceRecord>{record, record}));
  // 100 points: 901 doubles per record.
  QBuffer big;
  big.open(QIODevice::WriteOnly);
  QDataStream bigOut(&big);
  SliceFiles::prepare(bigOut);
  SliceFiles::writeSliceRecord(bigOut, SliceFiles::SliceRecord(100));
  // Nine doubles for each of the 100 points and one to close the record make 901, or 7208 bytes.
  EXPECT_EQ(big.size(), 901 * 8);
}

TEST_F(SliceFileTest, CancelKeepsTheExistingSliceFile) {
  const QString name = path("kept.slice");
  // One answer for each of the two beginSavingSlice calls. Only the second finds the file there
  // and has to ask.
  prompter.answerFiles({name, name});
  widget.beginSavingSlice();
  const QByteArray before = readAll(name);
  // The pointers to the snapshot and to its first point are kept, to show that Cancel leaves the
  // same objects in place and does not rebuild equal ones.
  QVector<Point*>* snapshot = widget.sliceFiles.value(name);
  Point* first = snapshot->first();
  prompter.answerButtons({tes::Prompter::Cancel});
  widget.beginSavingSlice();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("There is already a file with that name. To overwrite the file, click Save. To cancel, "
                           "with no changes made, click Cancel."));
  EXPECT_EQ(prompter.messages()[0].buttons, tes::Prompter::Save | tes::Prompter::Cancel);
  EXPECT_EQ(readAll(name), before);
  EXPECT_EQ(widget.sliceFiles.value(name), snapshot);
  EXPECT_EQ(snapshot->first(), first);

  // Save restarts it with a new snapshot.
  widget.saveSlices();
  prompter.answerFiles({name});
  prompter.answerButtons({tes::Prompter::Save});
  widget.beginSavingSlice();
  // The file held two records before, so a single one shows that it was started afresh and not
  // appended to.
  EXPECT_EQ(readAll(name), expectedSlice(1).data);
}

TEST_F(SliceFileTest, SaveSlicesAppendsInNameOrder) {
  // The later name is given first, so insertion order and name order differ.
  prompter.answerFiles({path("b.slice"), path("a.slice")});
  widget.beginSavingSlice();
  widget.beginSavingSlice();
  EXPECT_EQ(widget.sliceFiles.keys(), (QStringList{path("a.slice"), path("b.slice")}));
  widget.saveSlices();
  EXPECT_EQ(readAll(path("a.slice")), expectedSlice(2).data);
  EXPECT_EQ(readAll(path("b.slice")), expectedSlice(2).data);
}

TEST_F(SliceFileTest, SeriesFileBytes) {
  widget.lineSeriesFile = path("line");
  prompter.answerButtons({tes::Prompter::Yes});
  widget.setNewLine();
  // Takes the place of drawing: the element is put in directly, and lineDrawing is cleared below
  // to mark the line as finished.
  widget.lineElements.insert(slice.elements[0].get());
  slice.quantities.area.insert(slice.elements[0].get(), 4.0);
  widget.lineDrawing = false;
  widget.toggleLineSaving(true);
  widget.saveLineAndRegionData(0.5);
  // Surface mode: amount / area in molecules per square micron.
  Bytes expected;
  // Four integers and the text "A" form the 22 byte header, followed by one pair of time and
  // value. The value is 1.875 * 6.02214179e11, about 1.129e12.
  expected.int32(1).int32(0).int32(2).int32(0).text("A").real(0.5).real(7.5 / 4.0 * 6.02214179e11);
  EXPECT_EQ(readAll(widget.lineSeriesFile), expected.data);
}

TEST_F(SliceFileTest, TraceFileBytesAndReader) {
  const QString name = path("trace.ltp");
  {
    // The file has to be closed, and so flushed, before the widget reads it, hence the block.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    SliceFiles::prepare(out);
    SliceFiles::writeTraceHeader(out, {"A", "mol", 0.0, 0, "XY", "none"});
  }
  prompter.answerFiles({name});
  widget.showTimeTraceProfile();
  ASSERT_EQ(prompter.messages().size(), 1);
  // A file with nothing but its header is valid yet has nothing to show, and it gets a different
  // message from an empty file.
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("No data saved to File - ") + name);
  EXPECT_EQ(prompter.fileRequests()[0].caption, QStringLiteral("Open File"));
  EXPECT_EQ(prompter.fileRequests()[0].filter, QStringLiteral("Line Trace (*.ltp)"));

  // Two groups of elements, the second with a null entry. The null must be skipped, so both groups
  // yield the same numbers.
  widget.traceFiles.insert(name, {{slice.elements[0].get()}, {slice.elements[0].get(), nullptr}});
  widget.saveCubeList();  // saving is off: nothing
  Bytes expected;
  expected.text("A").text("mol").real(0.0).int32(0).text("XY").text("none");
  EXPECT_EQ(readAll(name), expected.data);
  widget.traceSavingOn = true;
  widget.saveCubeList();
  // Every existing face counts here (no exclusion): four faces of area 2.
  expected.real(7.5).real(1e-18).real(2.0).real(7.5).real(1e-18).real(2.0);
  EXPECT_EQ(readAll(name), expected.data);

  prompter.answerFiles({name});
  widget.showTimeTraceProfile();
  EXPECT_EQ(prompter.messages().size(), 1);
  // One entry per group. The first two doubles of each triple go into these two lists.
  EXPECT_EQ(widget.traceFirstValues, (QVector<double>{7.5, 7.5}));
  EXPECT_EQ(widget.traceSecondValues, (QVector<double>{1e-18, 1e-18}));
}

TEST_F(SliceFileTest, TraceFileMessages) {
  const QString empty = path("empty.ltp");
  writeAll(empty, QByteArray());
  // The null name stands for a cancelled file dialog, which must add no message.
  prompter.answerFiles({empty, QString()});
  widget.showTimeTraceProfile();
  widget.showTimeTraceProfile();  // cancelled: nothing
  widget.traceFiles.insert(path("missing.ltp"), {});
  widget.traceSavingOn = true;
  widget.saveCubeList();
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Empty File - ") + empty);
  EXPECT_EQ(prompter.messages()[1].text,
            QStringLiteral("Could not open file [") + path("missing.ltp") + QStringLiteral("] for saving; Returning."));
  // Saving appends to an existing trace file and must not create one, since a new file would lack
  // the header.
  EXPECT_FALSE(QFile::exists(path("missing.ltp")));
}

TEST_F(SliceFileTest, HugeTextLengthStopsTheRead) {
  const QString name = path("huge.ltp");
  // The length claims almost 4 GB with 16 bytes behind it. It is not 0xFFFFFFFF, which QDataStream
  // uses for a null text, so it has to be treated as a real length.
  writeAll(name, Bytes().int32(0xFFFFFFF0u).data + QByteArray(16, 'x'));
  prompter.answerFiles({name});
  widget.showTimeTraceProfile();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("The file %1 is damaged: a text runs past the end of the file. Nothing more was read.")
                .arg(name));

  // A slice file whose header is damaged gets no record appended.
  widget.sliceFiles.insert(name, new QVector<Point*>);
  const QByteArray before = readAll(name);
  widget.saveSlices();
  // The header is read before anything is appended, so a file that fails there stays as it was and
  // the second message reports it.
  EXPECT_EQ(readAll(name), before);
  EXPECT_EQ(prompter.messages().size(), 2);
}

// Damaged copies of each file kind: bytes flipped, cut short, texts given
// huge lengths. Nothing may crash or read past its buffer (run under ASan).
TEST_F(SliceFileTest, SeededDamageLoop) {
  // The number of rounds and the seed can be set from the environment, for longer runs or to
  // repeat a failing one.
  const int iterations = qEnvironmentVariableIsSet("TES_SLICE_FUZZ_ITERATIONS")
                             ? qEnvironmentVariableIntValue("TES_SLICE_FUZZ_ITERATIONS")
                             : 300;
  const unsigned seed = qEnvironmentVariableIsSet("TES_SLICE_FUZZ_SEED")
                            ? static_cast<unsigned>(qEnvironmentVariableIntValue("TES_SLICE_FUZZ_SEED"))
                            : 20261213u;
  // The number sequence of mt19937 is fixed by the C++ standard, and the plain remainders below
  // keep it so; the library's distributions may differ between platforms.
  std::mt19937 random(seed);
  Bytes series;
  series.int32(1).int32(0).int32(2).int32(0).text("Ligand").real(0.5).real(3.0).real(1.0).real(4.0);
  Bytes trace;
  trace.text("A").text("mol").real(0.0).int32(0).text("XY").text("none").real(1).real(2).real(3);
  // The order matches the kinds 0, 1 and 2 in the loop below.
  const QByteArray originals[] = {expectedSlice(2).data, series.data, trace.data};

  auto damage = [&](QByteArray bytes) {
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut at position 0 empties the data. The loop has to stop then, because the remainder by a
    // size of zero is undefined.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(bytes.size()));
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random() & 0xFF); break;
        case 1: bytes.truncate(at); break;
        case 2: bytes.insert(at, static_cast<char>(random() & 0xFF)); break;
        // Four bytes of 7F over a length field claim 2139062143 bytes. Near the end fewer than
        // four are replaced, so the data can also grow.
        default: bytes.replace(at, std::min(4, bytes.size() - at), QByteArray(4, '\x7f')); break;
      }
    }
    return bytes;
  };

  const QString name = path("damaged");
  widget.lineSeriesFile = name;
  // One name serves as slice, series and trace file in turn, because each round rewrites it before
  // use.
  widget.traceFiles.insert(name, {{slice.elements[0].get()}});
  widget.traceSavingOn = true;
  for (int i = 0; i < iterations; ++i) {
    const int kind = i % 3;
    const QByteArray bytes = damage(originals[kind]);
    SCOPED_TRACE(i);
    writeAll(name, bytes);
    // The same bytes are read twice, straight from memory by the reader and from disk through the
    // widget, so both paths meet the same damage.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SliceFiles::StreamReader reader(&buffer);
    if (kind == 0) {
      SliceFiles::SliceHeader header;
      QVector<SliceFiles::SliceRecord> records;
      // Values are read only after a good header, as the widget would. The results are ignored:
      // any outcome will do as long as the read stays in bounds.
      if (SliceFiles::readSliceHeader(reader, header)) SliceFiles::readSliceRecords(reader, 1, records);
      // Swallows what the call prints. GoogleTest allows one capture at a time, so each must be
      // ended before the next begins.
      testing::internal::CaptureStdout();
      widget.sliceFiles.insert(name, new QVector<Point*>);
      widget.writeSlice(name);
      // Taken out and deleted in each round; otherwise the next insert under the same name would
      // drop the only pointer to this vector.
      delete widget.sliceFiles.take(name);
      testing::internal::GetCapturedStdout();
    } else if (kind == 1) {
      SliceFiles::SeriesHeader header;
      QVector<double> times, values;
      if (SliceFiles::readSeriesHeader(reader, header)) SliceFiles::readSeriesValues(reader, times, values);
      widget.showLineGraph();
      // Tries to append to the damaged file as well, since that path has to cope with what is
      // already there.
      widget.appendSeriesValue(name, 1.0, false);
    } else {
      SliceFiles::TraceHeader header;
      QVector<SliceFiles::TraceSample> samples;
      if (SliceFiles::readTraceHeader(reader, header)) SliceFiles::readTraceSamples(reader, samples);
      // An answer is used up by each request, so every round queues its own.
      prompter.answerFiles({name});
      widget.showTimeTraceProfile();
      testing::internal::CaptureStdout();
      widget.saveCubeList();
      testing::internal::GetCapturedStdout();
    }
  }
  SUCCEED() << "seed " << seed;
}

}  // namespace
}  // namespace Tessura
