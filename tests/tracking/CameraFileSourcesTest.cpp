// Image folders and video files as cameras: order, end of file, odd files, failures.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "support/TempFolder.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/FolderCameraSource.h"
#include "tracking/cv/camera/VideoFileCameraSource.h"

namespace tracking::cv {
namespace {

using tracking_test::TempFolder;

// A small frame whose colour tells which it is.
::cv::Mat Numbered(int n, ::cv::Size size = {64, 48}) {
    // OpenCV orders channels blue, green, red. Frame 3 has blue 10 + 120 = 130 and green 200 - 90
    // = 110; up to n = 6 both stay within a byte, beyond that they saturate and frames look alike.
    return ::cv::Mat(size, CV_8UC3, ::cv::Scalar(10 + 40 * n, 200 - 30 * n, 60));
}

// Which Numbered frame an image is, by its mean blue (robust to JPEG and MJPEG loss).
int WhichFrame(const ::cv::Mat& image) {
    // Undoes the blue formula and rounds: a mean of 93 gives 83 / 40 = 2.075, so frame 2.
    // Neighbours are 40 levels apart, so an error of just under 20 still gives the right number.
    return static_cast<int>(std::lround((::cv::mean(image)[0] - 10.0) / 40.0));
}

// [SECTION] folders

TEST(CameraFolderTest, DeliversTheImagesInNameOrderThenEnds) {
    // The numbers passed to Numbered are the expected places: 1, 2, 3, 10 by value, where plain
    // text order would put frame10 before frame2. The upper-case BMP must count as an image as
    // well.
    TempFolder dir;
    // Names out of order, numbers of different widths, other files and a folder among them.
    ASSERT_TRUE(::cv::imwrite(dir.File("frame10.png"), Numbered(3)));
    ASSERT_TRUE(::cv::imwrite(dir.File("frame2.jpg"), Numbered(1)));
    ASSERT_TRUE(::cv::imwrite(dir.File("frame1.BMP"), Numbered(0)));
    ASSERT_TRUE(::cv::imwrite(dir.File("frame3.jpeg"), Numbered(2)));
    std::ofstream(dir.File("notes.txt")) << "not a frame";
    // A folder whose name looks like an image; taking it for one would add a fifth frame or a
    // skipped one.
    std::filesystem::create_directory(dir.File("sub.png"));

    std::string error;
    // The part after the question mark sets the frame rate and is not part of the path: frame 3 is
    // due at 3 / 10 = 0.3 seconds, and Describe gives the folder alone.
    auto source = MakeCameraSource(dir.Path() + "?fps=10", error);
    ASSERT_NE(source, nullptr) << error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_TRUE(source->IsOpen());
    EXPECT_EQ(source->FrameSize(), ::cv::Size(64, 48));
    EXPECT_EQ(source->Describe(), "image folder " + dir.Path());
    CameraFrame frame;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(source->Read(frame)) << "frame " << i;
        EXPECT_EQ(frame.index, i);
        EXPECT_DOUBLE_EQ(frame.seconds, i / 10.0);
        EXPECT_EQ(WhichFrame(frame.image), i);
        EXPECT_TRUE(frame.truth.empty());
    }
    EXPECT_FALSE(source->Read(frame));
    // The end is lasting: a further read fails again and does not start over.
    EXPECT_FALSE(source->Read(frame));
}

TEST(CameraFolderTest, NameOrderComparesNumbersByValue) {
    std::vector<std::string> names = {"b.png", "img10.png", "img2.png", "img02.png",
                                      "a.png", "img1.png",  "Z.png",    "img2a.png"};
    // std::sort needs a strict weak ordering, so NameLess must also settle names whose numbers are
    // equal.
    std::sort(names.begin(), names.end(), FolderCameraSource::NameLess);
    // Upper case sorts before lower case. With equal values the name with fewer zeros goes first,
    // but only when the rest is equal too: img02.png still comes before img2a.png, because '.'
    // sorts before 'a'.
    const std::vector<std::string> expected = {"Z.png",    "a.png",     "b.png",     "img1.png",
                                               "img2.png", "img02.png", "img2a.png", "img10.png"};
    EXPECT_EQ(names, expected);
}

TEST(CameraFolderTest, SkipsUnreadableImagesAndScalesOtherSizes) {
    TempFolder dir;
    ASSERT_TRUE(::cv::imwrite(dir.File("a.png"), Numbered(0)));
    std::ofstream(dir.File("b.png")) << "broken";
    ASSERT_TRUE(::cv::imwrite(dir.File("c.png"), Numbered(2, {128, 96})));
    // Declares 20000x20000 pixels: skipped from its header, never decoded.
    std::filesystem::copy_file(
        std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/images/huge-20000.png",
        dir.File("d.png"));
    FolderCameraSource source(dir.Path());
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    CameraFrame frame;
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(WhichFrame(frame.image), 0);
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(WhichFrame(frame.image), 2);
    // The first image sets the frame size for the whole source, so the 128x96 image is halved to
    // match it.
    EXPECT_EQ(frame.image.size(), ::cv::Size(64, 48));
    // Skipped files use up no index: c.png is the third file but the second frame.
    EXPECT_EQ(frame.index, 1);
    EXPECT_FALSE(source.Read(frame));
    EXPECT_EQ(source.Skipped(), (std::vector<std::string>{dir.File("b.png"), dir.File("d.png")}));
}

// Two limits apply, 4096 pixels on a side and 8294400 in all, and the shape is kept. 8000x100
// shrinks by 4096 / 8000 = 0.512, and 51.2 becomes 51. 4000x4000 shrinks by the root of 8294400 /
// 16000000 = 0.72, to 2880.
TEST(CameraFolderTest, FramesLargerThanTheLimitsAreScaledDownToFit) {
    EXPECT_EQ(FitFrameSize({640, 480}), ::cv::Size(640, 480));
    EXPECT_EQ(FitFrameSize({3840, 2160}), ::cv::Size(3840, 2160));
    EXPECT_EQ(FitFrameSize({8000, 100}), ::cv::Size(4096, 51));
    EXPECT_EQ(FitFrameSize({4000, 4000}), ::cv::Size(2880, 2880));  // 8294400 pixels at most
    // Each side is within its limit here, but the 16777216 pixels are too many. An upright
    // 2160x3840 holds exactly the permitted number.
    EXPECT_FALSE(FrameSizeAllowed({4096, 4096}));
    EXPECT_TRUE(FrameSizeAllowed({2160, 3840}));

    TempFolder dir;
    // Mat takes rows before columns, so this image is 4200 wide and 40 high. Only its width is
    // over the limit: 40 * 4096 / 4200 = 39.01, so 39 rows remain.
    ASSERT_TRUE(::cv::imwrite(dir.File("a.png"), ::cv::Mat(40, 4200, CV_8UC3, ::cv::Scalar(90))));
    FolderCameraSource source(dir.Path());
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    EXPECT_EQ(source.FrameSize(), ::cv::Size(4096, 39));
    CameraFrame frame;
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(frame.image.size(), ::cv::Size(4096, 39));
}

struct FolderFailure {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(const TempFolder&);
    const char* expected;
};

void PrintTo(const FolderFailure& c, std::ostream* os) {
    *os << c.name;
}

const FolderFailure FOLDER_FAILURES[] = {
    {"NoImages", [](const TempFolder& d) { std::ofstream(d.File("readme.txt")) << "x"; },
     "holds no PNG, JPEG or BMP images"},
    {"OnlyBrokenImages",
     [](const TempFolder& d) {
         std::ofstream(d.File("a.png")) << "x";
         std::ofstream(d.File("b.jpg")) << "y";
     },
     "holds 2 image files but none can be used (the first: the image "},
    {"OnlyHugeImages",
     [](const TempFolder& d) {
         std::filesystem::copy_file(
             std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/images/huge-20000.png",
             d.File("a.png"));
     },
     "holds 1 image files but none can be used (the first: the image "},
    {"BadCalibration",
     [](const TempFolder& d) {
         ::cv::imwrite(d.File("a.png"), Numbered(0));
         // Readable YAML beside a usable image, so the missing matrix is the only reason for Open
         // to fail.
         std::ofstream(d.File("cam.yml")) << "%YAML:1.0\nsomething: 1\n";
     },
     "has no 3x3 camera_matrix"},
};

class CameraFolderFailureTest : public ::testing::TestWithParam<FolderFailure> {};

TEST_P(CameraFolderFailureTest, OpenFailsWithASentenceNamingTheFolder) {
    TempFolder dir;
    GetParam().fill(dir);
    // Only the BadCalibration case writes cam.yml, so only that case hands over a calibration
    // path.
    FolderCameraSource source(
        dir.Path(), 30.0,
        std::filesystem::exists(dir.File("cam.yml")) ? dir.File("cam.yml") : std::string());
    std::string error;
    EXPECT_FALSE(source.Open(error));
    EXPECT_FALSE(source.IsOpen());
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_NE(error.find(dir.Path()), std::string::npos) << error;
    CameraFrame frame;
    // Reading after a failed Open is permitted and simply gives no frame.
    EXPECT_FALSE(source.Read(frame));
}

INSTANTIATE_TEST_SUITE_P(Folders, CameraFolderFailureTest, ::testing::ValuesIn(FOLDER_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraFolderTest, AFolderThatVanishedBeforeOpeningIsReported) {
    std::string path;
    std::unique_ptr<CameraSource> source;
    std::string error;
    {
        // The folder lives only in this block. MakeCameraSource needs it to tell what kind of
        // source to make; Open then has to notice that it is gone.
        TempFolder dir;
        path = dir.Path();
        source = MakeCameraSource(path, error);
        ASSERT_NE(source, nullptr) << error;
    }
    EXPECT_FALSE(source->Open(error));
    EXPECT_NE(error.find("image folder " + path + " does not exist"), std::string::npos) << error;
}

// [SECTION] video files

// Writes `count` numbered frames as Motion-JPEG AVI, which OpenCV can always write and read.
std::string WriteVideo(const TempFolder& dir, int count, double fps) {
    const std::string path = dir.File("clip.avi");
    ::cv::VideoWriter writer(path, ::cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, {64, 48});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(writer.isOpened());
    for (int i = 0; i < count; ++i) {
        writer.write(Numbered(i));
    }
    // The writer is destroyed on return, which completes the file; a reader that opened it earlier
    // could find it unfinished.
    return path;
}

TEST(CameraVideoTest, DeliversEveryFrameThenEnds) {
    TempFolder dir;
    const std::string path = WriteVideo(dir, 4, 12.0);
    std::string error;
    auto source = MakeCameraSource(path, error);
    ASSERT_NE(source, nullptr) << error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_EQ(source->FrameSize(), ::cv::Size(64, 48));
    EXPECT_EQ(source->Describe(), "video file " + path);
    CameraFrame frame;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(source->Read(frame)) << "frame " << i;
        EXPECT_EQ(frame.index, i);
        // Times follow from the index and the file's own rate: frame 3 at 12 frames per second is
        // due at 0.25 seconds.
        EXPECT_NEAR(frame.seconds, i / 12.0, 1e-6);
        EXPECT_EQ(WhichFrame(frame.image), i);
        EXPECT_EQ(frame.image.type(), CV_8UC3);
    }
    EXPECT_FALSE(source->Read(frame));
    // Opening again rewinds.
    ASSERT_TRUE(source->Open(error)) << error;
    // The source stood at its end before this second Open, so a first frame here can only come
    // from a new start.
    ASSERT_TRUE(source->Read(frame));
    EXPECT_EQ(frame.index, 0);
    EXPECT_EQ(WhichFrame(frame.image), 0);
}

TEST(CameraVideoTest, AFileThatIsNoVideoFailsToOpenWithASentence) {
    TempFolder dir;
    const std::string path = dir.File("broken.mp4");
    // The name alone decides which source is made, so MakeCameraSource succeeds and the contents
    // are first found wanting in Open.
    std::ofstream(path) << std::string(4096, 'z');
    std::string error;
    auto source = MakeCameraSource(path, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_FALSE(source->Open(error));
    EXPECT_FALSE(source->IsOpen());
    EXPECT_NE(error.find("video file " + path), std::string::npos) << error;
    // The message has to tell the user what to do as well as what went wrong.
    EXPECT_NE(error.find("convert it"), std::string::npos) << error;
    CameraFrame frame;
    EXPECT_FALSE(source->Read(frame));
}

TEST(CameraVideoTest, ACalibrationFileSetsTheIntrinsics) {
    TempFolder dir;
    const std::string path = WriteVideo(dir, 1, 30.0);
    {
        ::cv::FileStorage fs(dir.File("cam.yml"), ::cv::FileStorage::WRITE);
        // The storage is closed at the end of this block, so the file is complete before the
        // source reads it.
        fs << "image_width" << 128 << "image_height" << 96;
        fs << "camera_matrix" << ::cv::Mat(::cv::Matx33d(100, 0, 63.5, 0, 101, 47.5, 0, 0, 1));
        fs << "distortion_coefficients" << ::cv::Mat(::cv::Matx<double, 1, 5>(0.1, -0.2, 0, 0, 0));
    }
    VideoFileCameraSource source(path, dir.File("cam.yml"));
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    // Measured at twice the size: halved, with pixel centres kept in place.
    const CameraIntrinsics k = source.Intrinsics();
    // The file was measured at 128x96 and the video is 64x48, so focal lengths halve: 100 to 50
    // and 101 to 50.5.
    EXPECT_DOUBLE_EQ(k.fx, 50.0);
    EXPECT_DOUBLE_EQ(k.fy, 50.5);
    // Pixel centres lie at whole numbers, so the shift of a half is added before scaling and taken
    // off after: (63.5 + 0.5) / 2 - 0.5 = 31.5. Plain halving would give 31.75.
    EXPECT_DOUBLE_EQ(k.cx, 31.5);
    EXPECT_DOUBLE_EQ(k.cy, 23.5);
    ASSERT_EQ(k.distortion.size(), 5u);
    // Distortion coefficients work on normalized coordinates, so they stay the same at every image
    // size.
    EXPECT_DOUBLE_EQ(k.distortion[1], -0.2);
}

}  // namespace
}  // namespace tracking::cv
