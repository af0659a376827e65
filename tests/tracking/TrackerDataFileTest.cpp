/*
 * Checks reading and writing of tracker data files, mostly through the error text a failed call
 * leaves behind. Damaged files and paths that are no such file run as parameterised tables, one
 * test per row, while plain tests cover a small known file, a write followed by a read, name
 * limits and the checksum. Tests that write do so in a TempFolder of their own, so they share only
 * the read-only sample data and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include <sys/stat.h>

#include "support/SyntheticScene.h"
#include "support/TempFolder.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace {

namespace fs = std::filesystem;
using tracking::cv::TrackerData;
using tracking::cv::TrackerDataFile;

// Both the table test and the folder scan below use this path, so they look at the same set of
// files.
const std::string kMalformedDir = std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/tracker";

// The message is a fragment searched for anywhere in the error, so a row can hold just the telling
// part. Numbers in it count too: the payload-cut row passes only if the reader reports both 178
// and 138.
struct Case {
    const char* file;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failing row is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.file;
}

// Every bad tracker data file and the problem its message must name. The files are made by
// make_malformed.py in the same folder.
const Case kCases[] = {
    {"empty.mtd", "not a tracker data file"},
    {"png-image.mtd", "not a tracker data file"},
    {"header-cut.mtd", "truncated: the file ends inside its header"},
    {"payload-cut.mtd", "truncated: 178 bytes of data expected, 138 present"},
    {"bad-checksum.mtd", "corrupt: checksum mismatch"},
    {"version-2.mtd", "format version 2 is not supported (this build reads version 1)"},
    {"trailing-bytes.mtd", "corrupt: 3 unexpected bytes after the data"},
    {"zero-width.mtd", "physical width 0.000000 mm"},
    {"empty-name.mtd", "target name length 0"},
    {"control-name.mtd", "the target name holds control characters"},
    {"name-not-utf8.mtd", "the target name holds control characters or is not valid UTF-8"},
    {"name-overlong-utf8.mtd", "is not valid UTF-8"},
    {"name-c1-control.mtd", "the target name holds control characters"},
    {"huge-payload.mtd",
     "invalid: the header declares 4294967280 bytes of data, more than a tracker data file can "
     "hold"},
    {"huge-image.mtd", "reference image size 5000x2"},
    {"image-cut.mtd", "the data ends early inside the reference image"},
    {"no-levels.mtd", "0 feature levels"},
    {"nan-scale.mtd", "feature level 0 has scale nan"},
    {"too-many-features.mtd", "feature level 0 claims 100000 features"},
    {"feature-outside.mtd", "feature 1 of level 0 lies outside the reference image"},
};

class MalformedTrackerData : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedTrackerData, FailsWithAMessageNamingTheFileAndTheProblem) {
    const std::string path = kMalformedDir + "/" + GetParam().file;
    // Stops here for a missing sample, since Read would fail on that too and its error could be
    // mistaken for the one under test.
    ASSERT_TRUE(fs::exists(path)) << path;
    TrackerData data;
    // A marker value: if a failing Read had filled in the name before noticing the problem, the
    // last check would see it change.
    data.name = "untouched";
    std::string error;
    EXPECT_FALSE(TrackerDataFile::Read(path, data, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(data.name, "untouched") << "a failed read leaves the output alone";
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedTrackerData, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension and the hyphens go: "payload-cut.mtd" becomes
                             // "payloadcut". Names must stay unique, so two files may not differ
                             // in hyphens alone.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// Covers the opposite direction to the table test: that one fails for a row without a file, this
// one for a file without a row.
TEST(MalformedTrackerDataFolder, EveryFileThereIsInTheTable) {
    std::set<std::string> listed;
    for (const Case& c : kCases) {
        listed.insert(c.file);
    }
    for (const auto& entry : fs::directory_iterator(kMalformedDir)) {
        // Skips whatever else lives in the folder, such as the script that makes the samples.
        if (entry.path().extension() == ".mtd") {
            EXPECT_TRUE(listed.count(entry.path().filename().string()))
                << entry.path() << " is not run by the table";
        }
    }
}

TEST(TrackerDataFile, ReadsTheHandMadeExampleOfTheDocumentedLayout) {
    TrackerData data;
    std::string error;
    ASSERT_TRUE(TrackerDataFile::Read(std::string(MORVANTA_TEST_DATA_DIR) + "/tracker/tiny.mtd",
                                      data, error))
        << error;
    EXPECT_EQ(data.name, "tiny");
    EXPECT_FLOAT_EQ(data.widthMm, 50.0f);
    EXPECT_EQ(data.reference.size(), ::cv::Size(8, 6));
    // Mat::at takes the row first, then the column, so this is x = 1, y = 0, whereas Size above is
    // width, then height.
    EXPECT_EQ(data.reference.at<uint8_t>(0, 1), 48);  // (1 * 37 + 11) % 256
    // The size checks are ASSERTs because the lines after them index into these vectors.
    ASSERT_EQ(data.levels.size(), 1u);
    ASSERT_EQ(data.levels[0].points.size(), 2u);
    EXPECT_FLOAT_EQ(data.levels[0].points[1].pt.x, 5.5f);
    EXPECT_FLOAT_EQ(data.levels[0].points[1].angle, 90.0f);
    EXPECT_EQ(data.levels[0].descriptors.at<uint8_t>(1, 0), 7);
}

TEST(TrackerDataFile, RoundTripsABuiltTargetAndReplacesFilesWhole) {
    const TrackerData built = tracking_test::BuildTarget(tracking_test::MakeCard(5), "trex", 86.0f);
    const tracking_test::TempFolder dir;
    const std::string path = dir.File("roundtrip.mtd");
    std::string error;
    ASSERT_TRUE(TrackerDataFile::Write(path, built, error)) << error;
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    TrackerData read;
    ASSERT_TRUE(TrackerDataFile::Read(path, read, error)) << error;
    EXPECT_EQ(read.name, "trex");
    EXPECT_FLOAT_EQ(read.widthMm, 86.0f);
    // NORM_INF gives the largest absolute difference, so 0.0 means that every pixel came back
    // exactly.
    EXPECT_EQ(::cv::norm(read.reference, built.reference, ::cv::NORM_INF), 0.0);
    ASSERT_EQ(read.levels.size(), built.levels.size());
    for (size_t l = 0; l < built.levels.size(); ++l) {
        ASSERT_EQ(read.levels[l].points.size(), built.levels[l].points.size());
        EXPECT_FLOAT_EQ(read.levels[l].scale, built.levels[l].scale);
        EXPECT_EQ(
            ::cv::norm(read.levels[l].descriptors, built.levels[l].descriptors, ::cv::NORM_INF),
            0.0);
        // Compares the last point only; back() needs at least one point in each level.
        EXPECT_EQ(read.levels[l].points.back().pt, built.levels[l].points.back().pt);
    }
    // Keeps the comparisons above from passing on a target with hardly any features.
    EXPECT_GT(built.FeatureCount(), 600u);
}

TEST(TrackerDataFile, RefusesToWriteInvalidDataOrIntoAMissingFolder) {
    const tracking_test::TempFolder dir;
    TrackerData data = tracking_test::BuildTarget(tracking_test::MakeCard(5), "trex");
    std::string error;
    // The data is still valid here, so the missing folder is the only reason to refuse; below, the
    // folder exists and only the 65-byte name is wrong.
    EXPECT_FALSE(TrackerDataFile::Write(dir.File("no/such/folder/x.mtd"), data, error));
    EXPECT_NE(error.find("no/such/folder/x.mtd"), std::string::npos) << error;
    data.name = std::string(65, 'a');
    EXPECT_FALSE(TrackerDataFile::Write(dir.File("x.mtd"), data, error));
    EXPECT_NE(error.find("target name"), std::string::npos) << error;
}

// The longest name the writer takes, 64 bytes (here of two-byte letters), reads back whole.
TEST(TrackerDataFile, TheLongestTargetNameReadsBack) {
    const tracking_test::TempFolder dir;
    TrackerData data = tracking_test::BuildTarget(tracking_test::MakeCard(5), "trex");
    data.name.clear();
    for (int i = 0; i < 32; ++i) {
        data.name += "\xC3\xA9";  // e acute
    }
    ASSERT_EQ(data.name.size(), 64u);
    std::string error;
    ASSERT_TRUE(TrackerDataFile::Write(dir.File("long.mtd"), data, error)) << error;
    TrackerData read;
    ASSERT_TRUE(TrackerDataFile::Read(dir.File("long.mtd"), read, error)) << error;
    EXPECT_EQ(read.name, data.name);
}

// Paths that are not a tracker data file at all: each is refused with its sentence, without
// reading from it (a FIFO without a writer would block, /dev/zero never ends).
struct PathCase {
    // A plain function pointer, so the lambdas in the table cannot capture anything. The folder is
    // passed in because the table is built before any test has made one.
    const char* name;
    std::string (*make)(const tracking_test::TempFolder& dir);
    const char* message;  // what follows "tracker data PATH: "
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

const PathCase kPaths[] = {
    {"Missing", [](const tracking_test::TempFolder& d) { return d.File("trex.mtd"); },
     "no such file (check the path, or make it with morvanta-target build)"},
    {"Folder", [](const tracking_test::TempFolder& d) { return d.Path(); },
     "is a folder, not a tracker data file; give the .mtd file inside it"},
    {"Fifo",
     [](const tracking_test::TempFolder& d) {
         const std::string fifo = d.File("cards.mtd");
         // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile
         // in a function returning a string.
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
     },
     "is not a regular file (a device, FIFO or socket); give a .mtd file made by morvanta-target "
     "build"},
    {"EndlessDevice", [](const tracking_test::TempFolder&) { return std::string("/dev/zero"); },
     "is not a regular file (a device, FIFO or socket); give a .mtd file made by morvanta-target "
     "build"},
};

class TrackerDataPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(TrackerDataPath, IsRefusedWithoutReadingFromIt) {
    const tracking_test::TempFolder dir;
    const std::string path = GetParam().make(dir);
    TrackerData data;
    std::string error;
    // For the FIFO and the device, returning at all is part of the check: a reader that opened and
    // read them would hang instead of failing.
    EXPECT_FALSE(TrackerDataFile::Read(path, data, error));
    // Compares the whole sentence, unlike the table of damaged files, so any change of wording in
    // the reader must be repeated in kPaths.
    EXPECT_EQ(error, "tracker data " + path + ": " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Paths, TrackerDataPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// Names as UTF-8: what the builder and the reader take and refuse alike.
TEST(TrackerDataFile, TargetNamesAreOneTo64BytesOfPrintableUtf8) {
    // A hex escape takes in every hex digit that follows it, so the letter after one must not be a
    // digit or a to f; the "l" and "r" used here end it.
    for (const char* good : {"trex", "Tyrannosaurus rex", "t\xc3\xa9l\xc3\xa9",
                             "\xe6\x81\x90\xe9\xbe\x8d", "\xf0\x9f\xa6\x96"}) {
        EXPECT_TRUE(TrackerDataFile::ValidName(good)) << good;
    }
    for (const char* bad : {"", "\xff\xfe", "t\xc0\xafrex", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "cut\xe6\x81", "tab\there", "t\xc2\x85rex"}) {
        EXPECT_FALSE(TrackerDataFile::ValidName(bad)) << bad;
    }
    // The two sides of the upper limit: 64 bytes pass, 65 do not.
    EXPECT_TRUE(TrackerDataFile::ValidName(std::string(64, 'a')));
    EXPECT_FALSE(TrackerDataFile::ValidName(std::string(65, 'a')));
}

TEST(TrackerDataFile, ChecksumIsTheStandardCrc32) {
    // The customary check input for CRC-32. A round trip would not notice a changed checksum as
    // long as writer and reader changed together; this fixed value does.
    const std::string text = "123456789";
    EXPECT_EQ(TrackerDataFile::Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              0xCBF43926u);
}

}  // namespace
