// SOURCE strings: what each names, and the clear refusal of those that name nothing usable.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "support/TempFolder.h"
#include "tracking/CameraSourceFactory.h"
#include "tracking/CameraSpec.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/VirtualCameraSource.h"

namespace tracking::cv {
namespace {

using tracking_test::TempFolder;

// Gives each test a folder with one file and one subfolder, because what a bare path names depends
// on what is on disk.
class CameraSpecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content does not matter, as the tests that use this file only check the spec and
        // never open the video.
        std::ofstream(_folder.File("clip.avi")) << "not really a video";
        std::filesystem::create_directory(_folder.File("frames"));
    }
    // "@" in a case stands for the test folder.
    std::string Expand(const std::string& s) const {
        std::string out = s;
        // Only the first "@" is replaced, so "@/frames?fps=15" becomes the folder's path followed
        // by "/frames?fps=15". A text without one comes back unchanged.
        const size_t at = out.find('@');
        if (at != std::string::npos) {
            out.replace(at, 1, _folder.Path());
        }
        return out;
    }
    TempFolder _folder;
};

// A spec that must be accepted, with the fields it must be parsed into.
struct GoodCase {
    const char* name;
    const char* text;
    CameraSpec::Kind kind;
    // May hold "@" as well and is expanded like the text before comparing. It is empty for kinds
    // that have no path.
    const char* path;
    // The N of /dev/videoN, or -1 where the source has no such number.
    int index;
    // How many key=value pairs were given; their values are not compared here.
    size_t parameters;
};

// Shows the spec beside the name when a case fails, where GoogleTest would otherwise print raw
// bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name << " (" << c.text << ")";
}

// "webcam:2" and "/dev/video2" are two ways to name one device, so the short form must yield both
// the path and the index 2. A device under another name is still a webcam, but has no index. The
// calibration file cam.yml is never created, so the check accepts its name without looking for it.
const GoodCase GOOD[] = {
    {"Virtual", "virtual", CameraSpec::Kind::Virtual, "", -1, 0},
    {"VirtualWithOptions", "virtual?motion=tilt,seed=4,cards=trex", CameraSpec::Kind::Virtual, "",
     -1, 3},
    {"WebcamNumber", "webcam:2", CameraSpec::Kind::Webcam, "/dev/video2", 2, 0},
    {"DeviceNode", "/dev/video0", CameraSpec::Kind::Webcam, "/dev/video0", 0, 0},
    {"DeviceWithSize", "/dev/video1?size=1280x720", CameraSpec::Kind::Webcam, "/dev/video1", 1, 1},
    {"DeviceByOtherName", "/dev/v4l/by-id/usb-cam", CameraSpec::Kind::Webcam,
     "/dev/v4l/by-id/usb-cam", -1, 0},
    {"Folder", "@/frames", CameraSpec::Kind::Folder, "@/frames", -1, 0},
    {"FolderWithRate", "@/frames?fps=15", CameraSpec::Kind::Folder, "@/frames", -1, 1},
    {"VideoFile", "@/clip.avi", CameraSpec::Kind::VideoFile, "@/clip.avi", -1, 0},
    {"Scripted", "scripted", CameraSpec::Kind::Scripted, "", -1, 0},
    {"VideoWithCalibration", "@/clip.avi?calibration=cam.yml", CameraSpec::Kind::VideoFile,
     "@/clip.avi", -1, 1},
};

// CameraSpecTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CameraSpecGoodTest : public CameraSpecTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(CameraSpecGoodTest, NamesTheRightSource) {
    const GoodCase& c = GetParam();
    CameraSpec parsed;
    std::string error;
    // Check parses and judges the text without opening the source, so the device rows pass on a
    // machine without a camera. It also takes "scripted", which MakeCameraSource refuses in the
    // table of bad cases.
    ASSERT_TRUE(tracking::CameraSourceFactory::ForThisBuild().Check(Expand(c.text), parsed, error))
        << error;
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.path, Expand(c.path));
    EXPECT_EQ(parsed.deviceIndex, c.index);
    EXPECT_EQ(parsed.parameters.size(), c.parameters);
}

INSTANTIATE_TEST_SUITE_P(Specs, CameraSpecGoodTest, ::testing::ValuesIn(GOOD),
                         [](const auto& info) { return std::string(info.param.name); });

// A spec that must be refused, with the words that tell the user why.
struct BadCase {
    const char* name;
    const char* text;
    const char* expected;  // part of the error sentence
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << " (" << c.text << ")";
}

// The rows go from texts that name no source, through malformed parameters, to values out of
// range. Size has two separate limits: 4096x4096 keeps within the longest side, but its 16,777,216
// pixels exceed the 8,294,400 allowed. 4097x100 has few pixels but one side too long. The rows at
// 31 and 4097 lie one pixel outside the bounds.
const BadCase BAD[] = {
    {"Empty", "", "no camera source given; use a folder of images, a video file"},
    {"MissingFile", "@/nothing.mp4", "is not a valid source: no file or folder is called"},
    {"WordThatIsNothing", "camera",
     "\"camera\" is not a valid source: no file or folder is called \"camera\" and it is none of "
     "the other forms; use a folder of images, a video file, /dev/videoN, webcam:N or virtual"},
    {"ScriptedHasNoFrames", "scripted",
     "is the scripted camera, which only the scenario runner has; use a folder"},
    {"ScriptedTakesNoParameters", "scripted?seed=1", "takes no \"seed\" (it takes no parameters)"},
    {"WebcamNotANumber", "webcam:front", "\"front\" is not a device number"},
    {"WebcamEmpty", "webcam:", "is not a device number"},
    {"DeviceNotANumber", "/dev/videoX", "not a video device"},
    {"UnknownKey", "virtual?colour=red", "takes no \"colour\""},
    {"KeyOfAnotherKind", "webcam:0?motion=pan", "a webcam takes no \"motion\""},
    {"NotKeyValue", "virtual?seed", "\"seed\" is not key=value"},
    {"EmptyValue", "virtual?seed=", "is not key=value"},
    {"KeyTwice", "virtual?seed=1,seed=2", "\"seed\" is given twice"},
    {"DanglingQuestionMark", "virtual?", "without parameters"},
    {"BadMotion", "virtual?motion=spin", "motion wants static, pan"},
    {"BadSeed", "virtual?seed=-3", "seed wants a whole number"},
    {"BadSize", "virtual?size=640by480", "size wants WIDTHxHEIGHT"},
    {"TinySize", "webcam:0?size=8x8", "size wants WIDTHxHEIGHT"},
    {"HugeVirtualFrames", "virtual?size=8000x8000",
     "size wants WIDTHxHEIGHT, 32x32 to 4096x4096 and at most 3840x2160 (8294400) pixels in all, "
     "e.g. 640x480, not \"8000x8000\""},
    {"TooManyPixels", "virtual?size=4096x4096", "at most 3840x2160 (8294400) pixels in all"},
    {"OnePixelTooNarrow", "virtual?size=31x32", "32x32 to 4096x4096"},
    {"OnePixelTooLow", "virtual?size=32x31", "32x32 to 4096x4096"},
    {"OnePixelTooWide", "virtual?size=4097x100", "32x32 to 4096x4096"},
    {"WideWebcam", "webcam:0?size=5000x100", "32x32 to 4096x4096"},
    {"BadNoise", "virtual?noise=loud", "noise wants a number"},
    {"BadFlag", "virtual?occlusion=maybe", "occlusion wants on or off"},
    {"BadCards", "virtual?cards=trex++spinosaurus", "cards wants target names"},
    {"BadDesk", "virtual?desk=glass", "desk wants wood or paper"},
    {"BadFolderRate", "@/frames?fps=0", "fps wants a number"},
};

class CameraSpecBadTest : public CameraSpecTest, public ::testing::WithParamInterface<BadCase> {};

// Goes through MakeCameraSource and not Check, so it proves that a bad spec yields no object at
// all, only a null pointer and the sentence in error.
TEST_P(CameraSpecBadTest, MakeCameraSourceRefusesWithASentence) {
    const BadCase& c = GetParam();
    std::string error;
    EXPECT_EQ(MakeCameraSource(Expand(c.text), error), nullptr);
    // Searching for a part lets most rows ignore the rest of the sentence, including the path of
    // the temporary folder, which differs from run to run.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Specs, CameraSpecBadTest, ::testing::ValuesIn(BAD),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that exists wins over splitting at the question mark. Otherwise "what?.avi" would be read
// as a source called "what" with the malformed parameter ".avi".
TEST_F(CameraSpecTest, AnExistingPathIsTakenAsItIsEvenWithAQuestionMark) {
    const std::string odd = _folder.File("what?.avi");
    // The file has to exist before the check, since only that makes the name a path as a whole.
    std::ofstream(odd) << "x";
    CameraSpec parsed;
    std::string error;
    ASSERT_TRUE(tracking::CameraSourceFactory::ForFrames().Check(odd, parsed, error)) << error;
    EXPECT_EQ(parsed.kind, CameraSpec::Kind::VideoFile);
    EXPECT_EQ(parsed.path, odd);
    EXPECT_TRUE(parsed.parameters.empty());
}

// Sets many options in one spec and reads them back from the camera, to catch a key that is
// accepted but never passed on.
TEST(CameraSpecVirtualTest, ParametersReachTheVirtualCamera) {
    std::string error;
    auto source = MakeCameraSource(
        "virtual?size=320x240,seed=9,cards=spinosaurus,motion=rotate,noise=0,blur=0,"
        "occlusion=on,frames=12,fps=24,desk=paper,speed=2,light=0.5,fov=50",
        error);
    ASSERT_NE(source, nullptr) << error;
    // The factory returns the general source type, and the options can be read only from the
    // virtual camera itself.
    auto* camera = dynamic_cast<VirtualCameraSource*>(source.get());
    ASSERT_NE(camera, nullptr);
    const VirtualCameraOptions& o = camera->Options();
    EXPECT_EQ(o.frameSize, ::cv::Size(320, 240));
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.cards, std::vector<std::string>{"spinosaurus"});
    EXPECT_EQ(o.motion, VirtualMotion::Rotate);
    EXPECT_EQ(o.noise, 0.0);
    EXPECT_EQ(o.blur, 0.0);
    EXPECT_TRUE(o.occlusion);
    EXPECT_EQ(o.frameCount, 12);
    EXPECT_EQ(o.fps, 24.0);
    EXPECT_EQ(o.desk, DeskKind::Paper);
    EXPECT_EQ(o.speed, 2.0);
    EXPECT_EQ(o.light, 0.5);
    EXPECT_EQ(o.horizontalFovDegrees, 50.0);
    // The size must also be reported through the general interface, and before the source has been
    // opened.
    EXPECT_EQ(source->FrameSize(), ::cv::Size(320, 240));
}

TEST(CameraSpecVirtualTest, PlainVirtualFindsTheShippedCards) {
    // The test runs from the build tree, below the project: the cards are found by walking up.
    std::string error;
    // No cards are named, so the defaults have to be found. One frame is enough to see them, and
    // it lets the second Read below show the end of the stream.
    auto source = MakeCameraSource("virtual?size=160x120,frames=1", error);
    ASSERT_NE(source, nullptr) << error;
    ASSERT_TRUE(source->Open(error)) << error;
    CameraFrame frame;
    ASSERT_TRUE(source->Read(frame));
    // The truth lists the cards drawn in the frame, and the checks below also fix their order.
    ASSERT_EQ(frame.truth.size(), 2u);
    EXPECT_EQ(frame.truth[0].target, "trex");
    EXPECT_EQ(frame.truth[1].target, "spinosaurus");
    // With frames=1 the source is used up after one frame, and Read says so by returning false.
    EXPECT_FALSE(source->Read(frame));
    // The tour motion and seed 1 are defaults, as the spec sets neither; only the size comes from
    // it.
    EXPECT_EQ(source->Describe(), "virtual camera (tour, seed 1, 160x120)");
}

// The limits at their edges: the smallest frame and the longest sides are taken and delivered
// (the most pixels in all, 3840x2160, are checked without drawing a frame of that size).
TEST(CameraSpecVirtualTest, TheSmallestAndLargestFramesAreTaken) {
    // The limit is on the product, so both orientations pass with exactly 8,294,400 pixels. One
    // more column at 3841x2160 gives 8,296,560 and is refused.
    EXPECT_TRUE(FrameSizeAllowed({3840, 2160}));
    EXPECT_TRUE(FrameSizeAllowed({2160, 3840}));
    EXPECT_FALSE(FrameSizeAllowed({3841, 2160}));
    EXPECT_FALSE(FrameSizeAllowed({2160, 3841}));
    // 4096x32 has only 131,072 pixels, so these sizes test the limits on the sides without coming
    // near the one on the total.
    for (const char* size : {"32x32", "4096x32", "32x4096"}) {
        // Names the size in any failure below, since all three run through the same lines.
        SCOPED_TRACE(size);
        std::string error;
        auto source = MakeCameraSource(std::string("virtual?frames=1,size=") + size, error);
        ASSERT_NE(source, nullptr) << error;
        ASSERT_TRUE(source->Open(error)) << error;
        CameraFrame frame;
        ASSERT_TRUE(source->Read(frame));
        int w = 0, h = 0;
        // The expected numbers are read back from the text itself. Width must match the image's
        // columns and height its rows, so swapped sides show up in the two long shapes.
        ASSERT_EQ(std::sscanf(size, "%dx%d", &w, &h), 2);
        EXPECT_EQ(frame.image.cols, w);
        EXPECT_EQ(frame.image.rows, h);
    }
}

}  // namespace
}  // namespace tracking::cv
