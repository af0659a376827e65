/*
 * Runs the built command-line tool through the shell and judges it from outside: by its exit code,
 * its two output streams and the files it leaves. The base fixture gives a test a scratch folder
 * and one call that runs the tool, waits for it and reads back what it printed; the derived
 * fixtures add table parameters or a card and tracker data built beforehand. Across the tests,
 * exit code 0 stands for success, 1 for input or output that cannot be used, and 2 for a wrong
 * command line. Inputs are drawn synthetically or taken from the malformed test data. Many tests
 * compare stderr whole, so rewording a message of the tool means changing the text here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "support/SyntheticScene.h"
#include "support/TempFolder.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. A code of -1 means the shell did not end normally, so it matches none
// of the expected codes 0, 1 and 2.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Reads the file in one go, bytes and zeros included, so it also serves for the recorded video. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes keep the shell from acting on spaces, `?`, `&` or `$` in a path. The path must not
// hold a single quote itself, since that would end the quoting.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Each test runs the built morvanta-target in a fresh folder of its own.
class TargetTool : public ::testing::Test {
protected:
    // Runs the tool with `arguments` (already quoted where needed). A run that does not end
    // within a minute is stopped and reads as exit code 124: a hang fails its test.
    // `prefix` comes before the command in the shell (variables, `ulimit`).
    ToolRun Tool(const std::string& arguments, const std::string& prefix = "") const {
        // The prefix stands directly before `timeout`, so it can be a wrapper that takes a command
        // to run, such as `env` or `prlimit`, or whole statements ended by a semicolon. The
        // redirections belong to the last command and overwrite the files of the previous run.
        const std::string command = prefix + " timeout 60 '" + MORVANTA_TARGET_TOOL + "' " +
                                    arguments + " >" + Quoted(Scratch("out")) + " 2>" +
                                    Quoted(Scratch("err"));
        ToolRun run;
        // std::system returns a wait status, not the exit code, so the code has to be unpacked
        // with the two macros. The shell passes on the status of its last command, which is the
        // tool's, or 124 from `timeout`.
        const int status = std::system(command.c_str());
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Both streams are copied into the result at once because the next run in the same test
        // reuses these two files. Results of several runs can therefore be held side by side.
        run.out = ReadAll(Scratch("out"));
        run.err = ReadAll(Scratch("err"));
        return run;
    }

    // An empty name gives the scratch folder itself with a trailing separator, which is how tests
    // name the folder.
    fs::path Scratch(const std::string& name) const { return _folder.Folder() / name; }

private:
    // Lives in the base class, so it is constructed before the members of derived fixtures that
    // call Scratch() in their initialisers.
    tracking_test::TempFolder _folder;
};

// Tests the command line alone. The card.png and a.mtd named here are not made by the test, so
// code 2 instead of 1 shows that the arguments are refused before a missing file is reported.
TEST_F(TargetTool, EveryCommandHasHelpAndBadUseExitsWithTwo) {
    // The empty entry asks for the help of the tool as a whole. The others end in a space so that
    // `--help` becomes an argument of its own.
    for (const char* command : {"", "build ", "rate ", "track ", "record "}) {
        const ToolRun run = Tool(std::string(command) + "--help");
        EXPECT_EQ(run.code, 0) << command;
        EXPECT_NE(run.out.find("usage: morvanta-target"), std::string::npos) << command;
    }
    const ToolRun version = Tool("--version");
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 can match at the very start and nowhere else, so comparing its result
    // with 0 means "begins with". The same idiom is used throughout these tests.
    EXPECT_EQ(version.out.rfind("morvanta-target ", 0), 0u) << version.out;
    EXPECT_EQ(Tool("").code, 2);
    EXPECT_EQ(Tool("paint").code, 2);
    const ToolRun missing = Tool("build card.png --name trex");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("--width-mm and -o are all needed"), std::string::npos);
    EXPECT_EQ(Tool("build card.png --name trex --width-mm wide -o x.mtd").code, 2);
    // The shell's printf turns the octal escapes into the bytes 0xFF and 0xFE, neither of which
    // can occur in UTF-8. The expected message shows them as the visible text \xff\xfe, so the raw
    // bytes must not reach the terminal.
    const ToolRun notUtf8 =
        Tool("build card.png --name \"$(printf '\\377\\376')\" --width-mm 90 -o x.mtd");
    EXPECT_EQ(notUtf8.code, 2);
    EXPECT_EQ(notUtf8.err,
              "morvanta-target build: --name wants 1 to 64 bytes of printable UTF-8 text (the "
              "name the tracker reports), not '\\xff\\xfe'\n");
    EXPECT_EQ(Tool("track --target a.mtd --camera virtual --bogus 1").code, 2);
    // A count past the largest is refused, not saturated into a run without end.
    for (const char* frames : {"99999999999999999999", "86400001"}) {
        // The first count has twenty digits and is beyond a 64-bit integer, so it tests overflow
        // while parsing. The second parses well and is just one above the limit of 86400000, so it
        // tests the range check.
        const ToolRun endless =
            Tool(std::string("track --target a.mtd --camera virtual --frames ") + frames);
        EXPECT_EQ(endless.code, 2) << frames;
        EXPECT_EQ(endless.err, std::string("morvanta-target track: --frames wants a positive "
                                           "count up to 86400000, not '") +
                                   frames + "'\n");
    }
}

TEST_F(TargetTool, BuildsAndRatesACardImage) {
    const fs::path image = Scratch("card.png");
    ASSERT_TRUE(::cv::imwrite(image.string(), tracking_test::MakeCard(41, {500, 350})));
    const fs::path data = Scratch("card.mtd");
    const ToolRun build =
        Tool("build " + Quoted(image) + " --name card --width-mm 90 -o " + Quoted(data));
    ASSERT_EQ(build.code, 0) << build.err;
    EXPECT_NE(build.out.find("target 'card', 90.0 mm wide"), std::string::npos) << build.out;
    // The data is read back with the library's own reader, so the test does not rest on the tool's
    // printed claim of success.
    tracking::cv::TrackerData read;
    std::string error;
    ASSERT_TRUE(tracking::cv::TrackerDataFile::Read(data.string(), read, error)) << error;
    EXPECT_EQ(read.name, "card");

    const ToolRun rate = Tool("rate " + Quoted(image));
    ASSERT_EQ(rate.code, 0) << rate.err;
    EXPECT_NE(rate.out.find("rating "), std::string::npos);

    // One grey value over the whole picture has a spread of exactly 0, which is the figure the
    // message must show. Here `rate` has to print its verdict on stdout, whereas `build` refuses
    // such an image on stderr.
    const fs::path flat = Scratch("flat.png");
    ASSERT_TRUE(
        ::cv::imwrite(flat.string(), ::cv::Mat(300, 400, CV_8UC3, ::cv::Scalar(200, 200, 200))));
    const ToolRun poor = Tool("rate " + Quoted(flat));
    EXPECT_NE(poor.out.find("rating 0/5"), std::string::npos) << poor.out;
    EXPECT_NE(poor.out.find("the image is flat (grey spread 0.0)"), std::string::npos) << poor.out;

    // A folder exists but cannot be read as an image, so it needs a message other than that for a
    // missing file.
    const ToolRun folder = Tool("rate " + Quoted(Scratch("")));
    EXPECT_EQ(folder.code, 1);
    EXPECT_NE(folder.err.find("is not a file; give a PNG, JPEG or BMP file"), std::string::npos)
        << folder.err;

    const ToolRun unreadable = Tool("rate " + Quoted(Scratch("missing.png")));
    EXPECT_EQ(unreadable.code, 1);
    // Our sentence alone: no log line of OpenCV's before or after it.
    EXPECT_EQ(unreadable.err.rfind("morvanta-target rate: cannot read the image", 0), 0u)
        << unreadable.err;
    // One newline together with the expected beginning leaves room for a single line, so a
    // library's log line before or after it fails the test.
    EXPECT_EQ(std::count(unreadable.err.begin(), unreadable.err.end(), '\n'), 1) << unreadable.err;
}

// Card images the tool cannot use: each refused with its sentence and exit code 1, the large
// ones before they are decoded, and no tracker data written for any of them.
struct ImageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* command;  // "build" or "rate"
    const char* file;     // in tests/data/malformed/images
    const char* message;  // the sentence after "morvanta-target COMMAND: ", with @ for the path
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ImageCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.command << " " << c.file;
}

// The two size limits are tried apart: 9000x10 is only 90,000 pixels but breaks the limit of 8192
// a side, while 20000x20000 is 400 million pixels and breaks both. A message must contain an @,
// which the test replaces by the path. A new file in the images folder needs a row here, or
// EveryMalformedImageIsInTheTable fails.
const ImageCase kImages[] = {
    {"BuildHuge", "build", "huge-20000.png",
     "the image @ is 20000x20000 pixels, larger than the 8192 pixels a side and 50 million "
     "pixels in all that are read; scale it down first"},
    {"RateHuge", "rate", "huge-20000.png",
     "the image @ is 20000x20000 pixels, larger than the 8192 pixels a side and 50 million "
     "pixels in all that are read; scale it down first"},
    {"BuildTooWide", "build", "too-wide.png",
     "the image @ is 9000x10 pixels, larger than the 8192 pixels a side and 50 million pixels "
     "in all that are read; scale it down first"},
    {"BuildFlatGrey", "build", "flat-grey.png",
     "@ cannot be tracked, so no tracker data is written (rating 0/5: the image is flat (grey "
     "spread 0.0): there is nothing to find it by)"},
    {"BuildNotAnImage", "build", "not-an-image.png",
     "the image @ is not a PNG, JPEG or BMP file; save it as PNG or JPEG"},
    {"RateNotAnImage", "rate", "not-an-image.png",
     "the image @ is not a PNG, JPEG or BMP file; save it as PNG or JPEG"},
    {"BuildCutJpeg", "build", "jpeg-cut.jpg",
     "the image @ is a damaged JPEG file (its size cannot be read); save it again as PNG or "
     "JPEG"},
    {"RateBmpHeightMin", "rate", "bmp-height-min.bmp",
     "the image @ is a damaged BMP file (its size cannot be read); save it again as PNG or JPEG"},
    {"BuildProgressiveEmptyScans", "build", "progressive-empty-scans.jpg",
     "the image @ is a JPEG of more than 100 scans, which is not read (a progressive one has "
     "about ten); save it again as a plain JPEG or PNG"},
    // The tool reads CMYK through OpenCV; an 8x8 card is too small to track.
    {"BuildCmyk", "build", "cmyk.jpg",
     "@: the card image is too small (8x8); use at least 64 pixels a side"},
};

// Takes WithParamInterface instead of TestWithParam because TargetTool is already a
// ::testing::Test, and TestWithParam would bring in a second one.
class TargetToolImage : public TargetTool, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(TargetToolImage, IsRefusedWithItsSentence) {
    const ImageCase& c = GetParam();
    const std::string image = std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/images/" + c.file;
    // Stops here if the test data is absent; otherwise the tool's complaint about a missing file
    // would look like a wrong message.
    ASSERT_TRUE(fs::exists(image)) << image;
    const fs::path out = Scratch("card.mtd");
    // Only `build` is given an output path. For `rate` the later check that nothing was written
    // holds without effort.
    const std::string command =
        std::string(c.command) == "build"
            ? "build " + Quoted(image) + " --name card --width-mm 90 -o " + Quoted(out)
            : "rate " + Quoted(image);
    const ToolRun run = Tool(command);
    EXPECT_EQ(run.code, 1) << run.err;
    std::string expected = c.message;
    // Replaces the first @ alone. A message without one would make find return npos and replace
    // throw std::out_of_range.
    expected.replace(expected.find('@'), 1, image);
    EXPECT_EQ(run.err, "morvanta-target " + std::string(c.command) + ": " + expected + "\n");
    EXPECT_FALSE(fs::exists(out)) << "nothing is written for an image that cannot be used";
}

INSTANTIATE_TEST_SUITE_P(Images, TargetToolImage, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the other direction: a row without its file fails in the test above, and a file without
// its row fails here. The suite name differs from TargetToolImage because GoogleTest wants one
// fixture class for all tests of a suite.
TEST(TargetToolImages, EveryMalformedImageIsInTheTable) {
    // A set, since huge-20000.png and not-an-image.png are listed for both commands.
    std::set<std::string> listed;
    for (const ImageCase& c : kImages) {
        listed.insert(c.file);
    }
    for (const auto& entry :
         fs::directory_iterator(std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/images")) {
        if (entry.path().extension() != ".py") {
            EXPECT_TRUE(listed.count(entry.path().filename().string()))
                << entry.path() << " is not run by the table";
        }
    }
}

// A printed card filmed: a video file of the card moving and turning over a desk, tracked through
// the tool, with the corners checked against where the card was drawn.
TEST_F(TargetTool, TracksACardThroughAVideoFileAndWritesTheCsv) {
    // The same image is written for `build` and later drawn into the video, so the tracker data
    // and the filmed card agree.
    const ::cv::Mat card = tracking_test::MakeCard(42, {500, 350});
    const fs::path image = Scratch("filmed.png");
    ASSERT_TRUE(::cv::imwrite(image.string(), card));
    const fs::path data = Scratch("filmed.mtd");
    ASSERT_EQ(
        Tool("build " + Quoted(image) + " --name filmed --width-mm 100 -o " + Quoted(data)).code,
        0);

    const fs::path video = Scratch("filmed.avi");
    ::cv::VideoWriter writer(video.string(), ::cv::CAP_OPENCV_MJPEG,
                             ::cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, {640, 480});
    ASSERT_TRUE(writer.isOpened()) << "OpenCV cannot write MJPEG video";
    const ::cv::Mat desk = tracking_test::MakeDesk(6);
    constexpr int FRAMES = 12;
    std::vector<std::array<::cv::Point2f, 4>> truth;
    for (int i = 0; i < FRAMES; ++i) {
        // The card moves 6 pixels to the right and turns 3 degrees a frame: it starts at x = 260
        // with no turn and ends, in frame 11, at x = 326 turned by 33 degrees. One homography
        // serves both the drawing and the true corners, so the two cannot drift apart.
        const ::cv::Matx33d h = tracking_test::PlacementHomography(
            card.size(), {640, 480}, {{260.0f + 6.0f * i, 240}, 260, 3.0f * i, 15, 0});
        truth.push_back(tracking_test::Corners(h, card.size()));
        writer.write(tracking_test::Render(desk, {{&card, h}}, {1.0, 0.0, 1.0, 0.0, 1, {}}));
    }
    // The AVI file is completed on release. Without this the tool would be given an unfinished
    // video.
    writer.release();

    const fs::path csv = Scratch("filmed.csv");
    // Smoothing is off so that the reported corners can be held against the truth of their own
    // frame.
    const ToolRun run = Tool("track --target " + Quoted(data) + " --camera " + Quoted(video) +
                             " --smooth off --csv " + Quoted(csv));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("summary: 12 frames", 0), 0u) << "with --csv only the summary\n"
                                                          << run.out;
    EXPECT_NE(run.out.find("filmed: found in 12 of 12 frames"), std::string::npos) << run.out;

    std::ifstream rows(csv);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "frame,target,found,x0,y0,x1,y1,x2,y2,x3,y3,tx,ty,tz,qw,qx,qy,qz,ms");
    int count = 0;
    while (std::getline(rows, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) {
            cells.push_back(cell);
        }
        // Fatal on purpose, as the fixed indexes below need all the columns: 3 for frame, target
        // and found, 8 for the corners, 3 for the position, 4 for the rotation and 1 for the time
        // make 19.
        ASSERT_EQ(cells.size(), 19u) << line;
        const int frame = std::stoi(cells[0]);
        EXPECT_EQ(frame, count);
        EXPECT_EQ(cells[1], "filmed");
        EXPECT_EQ(cells[2], "1");
        // Corner c has its x in column 3 + 2c and its y in column 4 + 2c, so the last corner, c =
        // 3, is in columns 9 and 10.
        for (size_t c = 0; c < 4; ++c) {
            // JPEG compression moves edges a little; the corners still land within a pixel.
            EXPECT_NEAR(std::stod(cells[3 + 2 * c]), truth[static_cast<size_t>(frame)][c].x, 1.0);
            EXPECT_NEAR(std::stod(cells[4 + 2 * c]), truth[static_cast<size_t>(frame)][c].y, 1.0);
        }
        // Column 13 is tz. It is negative in front of the camera, so a flipped sign convention in
        // the pose would show here even with correct corners.
        EXPECT_LT(std::stod(cells[13]), 0.0) << "the card is in front of the camera";
        ++count;
    }
    // Catches an empty or shortened CSV, for which the loop above would check too little and still
    // pass.
    EXPECT_EQ(count, FRAMES);

    // With `--verbose` the lines for the frames come back on stdout ahead of the summary, even
    // though the CSV is written too.
    const ToolRun verbose = Tool("track --target " + Quoted(data) + " --camera " + Quoted(video) +
                                 " --csv " + Quoted(csv) + " --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_EQ(verbose.out.rfind("frame 0 filmed found corners", 0), 0u) << verbose.out;
    EXPECT_NE(verbose.out.find("summary: 12 frames"), std::string::npos) << verbose.out;
}

// A recording for a browser's fake camera: a 4:2:0 YUV4MPEG2 video of exactly the frames asked
// for, each with its number in the strip along its top edge (white blocks for ones), and the
// cards' true corners of every frame beside it; a count out of range and an output that is no
// file are refused.
TEST_F(TargetTool, RecordsAVideoWithItsFrameNumbersAndTheTruth) {
    const fs::path video = Scratch("held.y4m"), truth = Scratch("held.csv");
    // The quotes keep the shell from treating the `?` in the camera's name as a file pattern.
    const ToolRun run = Tool("record --camera 'virtual?motion=held,size=320x240' --frames 6 -o " +
                             Quoted(video) + " --truth " + Quoted(truth));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string bytes = ReadAll(video);
    const std::string header = "YUV4MPEG2 W320 H240 F30:1 Ip A1:1 C420jpeg\n";
    ASSERT_EQ(bytes.rfind(header, 0), 0u);
    // For 320x240 this is 6 + 76800 + 2 * 19200 = 115206 bytes, as the two colour planes have a
    // quarter of the luma samples each. The exact size check below then rules out missing and
    // surplus frames.
    const size_t frame = 6 + 320 * 240 * 3 / 2;  // "FRAME\n" and the three planes
    ASSERT_EQ(bytes.size(), header.size() + 6 * frame);
    for (int i = 0; i < 6; ++i) {
        // Skips the stream header, the earlier frames and this frame's own "FRAME\n" to reach the
        // first luma sample.
        const char* luma = bytes.data() + header.size() + i * frame + 6;
        int number = 0;
        for (int bit = 0; bit < 16; ++bit) {
            // Reads row 4 in the middle of each block. The 16 blocks of 8 pixels make a strip 128
            // wide, centred, so it starts at x = 96 and is sampled at x = 100, 108 and so on up to
            // 220.
            const unsigned char level = luma[4 * 320 + (320 - 128) / 2 + bit * 8 + 4];
            // The leftmost block is the highest bit. Frame 5, binary 101, has white blocks at bits
            // 13 and 15, sampled at x = 204 and 220.
            number = (number << 1) | (level > 128 ? 1 : 0);
        }
        EXPECT_EQ(number, i) << "the stamp of frame " << i;
    }
    const std::string rows = ReadAll(truth);
    // Checks the header and the first row together, then a row of the last frame, number 5, so the
    // truth must reach from one end of the recording to the other.
    EXPECT_EQ(rows.rfind("frame,target,visible,x0,y0,x1,y1,x2,y2,x3,y3\n0,trex,1,", 0), 0u);
    EXPECT_NE(rows.find("\n5,spinosaurus,1,"), std::string::npos);

    // Counts out of range are wrong usage and give code 2. The device below is a well-formed
    // argument that cannot be used, hence code 1.
    EXPECT_EQ(Tool("record --camera virtual --frames 0 -o x.y4m").code, 2);
    EXPECT_EQ(Tool("record --camera virtual --frames 65536 -o x.y4m").code, 2);
    const ToolRun device = Tool("record --camera virtual --frames 2 -o /dev/null");
    EXPECT_EQ(device.code, 1);
    EXPECT_NE(device.err.find("it is a device, not a file"), std::string::npos) << device.err;
}

// Separates what is skipped from what ends the run: one bad target among good ones is reported and
// passed over, whereas a camera that does not open, or no usable target at all, ends with code 1.
TEST_F(TargetTool, TrackSkipsABadTargetAndFailsCleanlyOnACameraThatDoesNotOpen) {
    const fs::path image = Scratch("good.png");
    ASSERT_TRUE(::cv::imwrite(image.string(), tracking_test::MakeCard(43, {400, 280})));
    const fs::path data = Scratch("good.mtd");
    ASSERT_EQ(Tool("build " + Quoted(image) + " --name good --width-mm 80 -o " + Quoted(data)).code,
              0);
    const std::string bad =
        std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/tracker/version-2.mtd";

    // The message about the bad target and the one about the camera must both appear, which shows
    // that the run went on past the target. The test relies on the machine having no /dev/video99.
    const ToolRun noCamera =
        Tool("track --target " + Quoted(data) + " '" + bad + "' --camera /dev/video99 --quiet");
    EXPECT_EQ(noCamera.code, 1);
    EXPECT_NE(noCamera.err.find("version-2.mtd: format version 2 is not supported"),
              std::string::npos)
        << noCamera.err;
    EXPECT_NE(noCamera.err.find("/dev/video99"), std::string::npos) << noCamera.err;
    // OpenCV marks its warnings with WARN, so this looks for its log lines among the tool's own.
    EXPECT_EQ(noCamera.err.find("WARN"), std::string::npos) << noCamera.err;

    const fs::path notVideo = Scratch("not-a-video.avi");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the tool opens the file.
    std::ofstream(notVideo) << "hello";
    const ToolRun broken =
        Tool("track --target " + Quoted(data) + " --camera " + Quoted(notVideo) + " --frames 2");
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err.rfind("morvanta-target track: video file ", 0), 0u) << broken.err;
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;

    // The virtual camera with options and no --frames is as endless as the plain one: it stops
    // after 300 frames.
    const ToolRun tilt = Tool("track --target " + Quoted(data) +
                              " --camera 'virtual?motion=tilt,size=64x48' --quiet");
    EXPECT_EQ(tilt.code, 0) << tilt.err;
    EXPECT_EQ(tilt.out.rfind("summary: 300 frames from virtual camera (tilt", 0), 0u) << tilt.out;
    const ToolRun noSource = Tool("track --target " + Quoted(data) + " --camera ''");
    EXPECT_EQ(noSource.code, 1);
    EXPECT_EQ(noSource.err.rfind("morvanta-target track: no camera source given; use a folder", 0),
              0u)
        << noSource.err;

    // The same bad file as above, now with no good target beside it, so skipping it leaves nothing
    // to track.
    const ToolRun nothing = Tool("track --target '" + bad + "' --camera virtual --frames 2");
    EXPECT_EQ(nothing.code, 1);
    EXPECT_NE(nothing.err.find("no target could be loaded"), std::string::npos);
}

// Bad video files: the tool's one sentence and nothing of the video libraries', whatever they
// would print. GStreamer is made to warn every time (a fresh plugin registry and a plugin
// scanner that fails, as on a busy machine where the scan times out).
class TargetToolBadVideo : public TargetTool, public ::testing::WithParamInterface<const char*> {};

TEST_P(TargetToolBadVideo, SaysOneSentenceOfItsOwn) {
    const fs::path data = Scratch("card.mtd");
    ASSERT_EQ(Tool("build '" + std::string(MORVANTA_ASSETS_DIR) +
                   "/cards/trex_card.png' --name trex --width-mm 100 -o " + Quoted(data))
                  .code,
              0);
    const std::string video =
        std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/video/" + GetParam();
    // `env -u` removes debug settings that the developer's shell may carry, since their output
    // would break the exact comparison of stderr below. The registry lies in the scratch folder,
    // so no earlier run can have filled it.
    const ToolRun run =
        Tool("track --target " + Quoted(data) + " --camera '" + video + "'",
             "env -u GST_DEBUG -u OPENCV_FFMPEG_DEBUG -u OPENCV_FFMPEG_LOGLEVEL "
             "GST_REGISTRY=" +
                 Quoted(Scratch("registry.bin")) + " GST_PLUGIN_SCANNER=/bin/false");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "morvanta-target track: video file " + video +
                           " cannot be opened as a video; check that it is a complete video "
                           "file, or convert it to MP4 (H.264) or MJPEG AVI\n");
}

INSTANTIATE_TEST_SUITE_P(Files, TargetToolBadVideo,
                         ::testing::Values("not-a-video.avi", "moov-missing.mp4",
                                           "ebml-broken.mkv"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names allow no dots or dashes, so not-a-video.avi becomes
                             // not_a_video_avi.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

// Starts its tests with a card image and valid tracker data in place, so a failure in them comes
// from the output under test and not from the input.
class TargetToolOutputs : public TargetTool {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on missing
    // tracker data.
    void SetUp() override {
        ASSERT_TRUE(::cv::imwrite(_card.string(), tracking_test::MakeCard(45, {400, 280})));
        ASSERT_EQ(
            Tool("build " + Quoted(_card) + " --name card --width-mm 80 -o " + Quoted(_data)).code,
            0);
    }
    // Temporary files left in the scratch folder.
    int Leftovers() const {
        // Looks for ".tmp" anywhere in the name, so a suffix after it is still counted. If the
        // tool's naming of temporaries changes, this must follow, or it would count 0 whatever is
        // left.
        int count = 0;
        for (const auto& entry : fs::directory_iterator(Scratch(""))) {
            count += entry.path().filename().string().find(".tmp") != std::string::npos;
        }
        return count;
    }
    const fs::path _card = Scratch("card.png");
    const fs::path _data = Scratch("card.mtd");
};

// Outputs: a name that is not a regular file is refused before any work and left as it was; a
// write that fails (here the file size limit, as a full disk fails) says the system's reason and
// leaves the older file and no temporary behind.
TEST_F(TargetToolOutputs, ANameThatIsNoFileIsRefusedAndLeftAsItWas) {
    // Opening a FIFO for writing blocks until a reader comes, and there is none here. A tool that
    // opened it before checking would hang and end as code 124.
    const fs::path fifo = Scratch("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path folder = Scratch("folder");
    fs::create_directories(folder);
    // The link must be judged by what it points to, so it gets the FIFO's message and not one
    // about links.
    const fs::path link = Scratch("link-to-fifo");
    fs::create_symlink(fifo, link);
    struct Case {
        fs::path out;
        const char* reason;
    } cases[] = {
        {fifo, "it is a FIFO, not a file; give the path of a file to write"},
        {link, "it is a FIFO, not a file; give the path of a file to write"},
        {folder, "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.string());
        const ToolRun build =
            Tool("build " + Quoted(_card) + " --name card --width-mm 90 -o " + Quoted(c.out));
        EXPECT_EQ(build.code, 1);
        EXPECT_EQ(build.err,
                  "morvanta-target build: cannot write " + c.out.string() + ": " + c.reason + "\n");
        // Uses the valid data from SetUp, so the CSV path is the one thing wrong with this
        // command.
        const ToolRun track = Tool("track --target " + Quoted(_data) +
                                   " --camera virtual --frames 2 --csv " + Quoted(c.out));
        EXPECT_EQ(track.code, 1);
        EXPECT_EQ(track.err,
                  "morvanta-target track: cannot write " + c.out.string() + ": " + c.reason + "\n");
    }
    // Writing a temporary and renaming it over the name would leave a regular file here, so the
    // kinds are checked again after the runs. is_symlink looks at the link itself, not at its
    // target.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(TargetToolOutputs, AWriteThatFailsSaysWhyAndLeavesTheOlderFile) {
    // No file of the tool's may grow past 1000 bytes (its stderr fits); the signal that would
    // kill it is ignored, so the write fails with EFBIG, "File too large".
    const std::string limit = "trap '' XFSZ; prlimit --fsize=1000";
    const fs::path csv = Scratch("track.csv");
    const fs::path data = Scratch("again.mtd");
    // Known old contents let the test tell an untouched file from one that was emptied or partly
    // written.
    std::ofstream(csv) << "older\n";
    std::ofstream(data) << "older\n";
    // Forty frames give the CSV enough rows to pass the limit of 1000 bytes.
    const ToolRun track = Tool(
        "track --target " + Quoted(_data) + " --camera virtual --frames 40 --csv " + Quoted(csv),
        limit);
    EXPECT_EQ(track.code, 1);
    EXPECT_NE(track.err.find("morvanta-target track: cannot write " + csv.string() +
                             ": File too large\n"),
              std::string::npos)
        << track.err;
    const ToolRun build =
        Tool("build " + Quoted(_card) + " --name card --width-mm 90 -o " + Quoted(data), limit);
    EXPECT_EQ(build.code, 1);
    EXPECT_EQ(build.err, "morvanta-target build: cannot write tracker data " + data.string() +
                             ": File too large\n");
    // Opening the final name for writing would already have emptied the older file, so these
    // checks hold only if new contents are kept apart until they are complete.
    EXPECT_EQ(ReadAll(csv), "older\n");
    EXPECT_EQ(ReadAll(data), "older\n");
    EXPECT_EQ(Leftovers(), 0);
}

}  // namespace
