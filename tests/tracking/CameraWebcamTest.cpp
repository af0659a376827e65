// Webcams: a missing device is told clearly, never a crash; the source's opening, size
// negotiation, reading, zoom and unplugging run on a recorded MJPEG webcam behind the same device
// interface as the real one, so they are exercised on machines without a camera. (Where a camera
// is present, it is opened and read once too.)

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/RecordedWebcam.h"
#include "support/TempFolder.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/WebcamCameraSource.h"

namespace tracking::cv {
namespace {

// One way to name a webcam and the device path it must resolve to. `source` goes to
// MakeCameraSource, `device` is what the messages must show: "webcam:98" gives "/dev/video98", and
// a "?size=" part is not shown.
struct MissingCase {
    const char* name;
    const char* source;
    const char* device;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MissingCase; without it a failing case prints as raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name << " (" << c.source << ")";
}

// The cases hold only while none of these devices exists on the machine that runs them. Each name
// becomes part of a test name, so it must be unique and made of letters, digits or underscores.
const MissingCase MISSING[] = {
    {"DeviceNode", "/dev/video97", "/dev/video97"},
    {"WebcamNumber", "webcam:98", "/dev/video98"},
    {"WithSize", "webcam:99?size=320x240", "/dev/video99"},
    {"OtherNode", "/dev/v4l/by-id/no-such-camera", "/dev/v4l/by-id/no-such-camera"},
};

class CameraWebcamMissingTest : public ::testing::TestWithParam<MissingCase> {};

// Making the source must succeed even though the device is missing; the failure belongs to Open,
// which fills `error` with the sentence checked here.
TEST_P(CameraWebcamMissingTest, OpenFailsNamingTheDeviceAndWhatToDo) {
    std::string error;
    auto source = MakeCameraSource(GetParam().source, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Describe(), std::string("webcam ") + GetParam().device);
    EXPECT_FALSE(source->Open(error));
    EXPECT_FALSE(source->IsOpen());
    EXPECT_NE(error.find(std::string("webcam ") + GetParam().device + " does not exist"),
              std::string::npos)
        << error;
    EXPECT_TRUE(error.find("plug") != std::string::npos) << error;
    CameraFrame frame;
    // Reading after a failed Open must return false.
    EXPECT_FALSE(source->Read(frame));
    // Zoom on a closed webcam without its own zoom stays digital and clamps.
    EXPECT_FLOAT_EQ(source->MaxZoom(), 4.0f);
    // A value out of range counts as accepted: SetZoom returns true for 7 and Zoom then reads back
    // 4.
    EXPECT_TRUE(source->SetZoom(7.0f));
    EXPECT_FLOAT_EQ(source->Zoom(), 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraWebcamMissingTest, ::testing::ValuesIn(MISSING),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraWebcamTest, APresentCameraOpensAndDeliversAFrame) {
    if (!std::filesystem::exists("/dev/video0")) {
        GTEST_SKIP() << "no /dev/video0 on this machine";
    }
    // The 640x480 is a request that the camera may answer with another size, which is why the
    // frame below is compared with FrameSize().
    WebcamCameraSource source("/dev/video0", 0, {640, 480});
    std::string error;
    if (!source.Open(error)) {
        // Present but busy or not a capture node: the failure must still be a sentence.
        EXPECT_NE(error.find("webcam /dev/video0"), std::string::npos) << error;
        GTEST_SKIP() << error;
    }
    CameraFrame frame;
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(frame.image.size(), source.FrameSize());
    EXPECT_EQ(frame.image.type(), CV_8UC3);
    EXPECT_GT(source.Intrinsics().fx, 0.0);
}

// [SECTION] the recorded webcam

// Frame k of a mode: a flat grey of 40 + 50 k with a dark square, as JPEG; `grey` records a
// one-channel stream, as some cameras send.
std::vector<std::vector<uchar>> Recording(::cv::Size size, int frames, bool grey = false) {
    // Frames 0, 1 and 2 get the levels 40, 90 and 140. From k = 5 on the level would pass 255 and
    // saturate, so at most five frames can be told apart.
    std::vector<std::vector<uchar>> out;
    for (int k = 0; k < frames; ++k) {
        ::cv::Mat image(size, grey ? CV_8UC1 : CV_8UC3, ::cv::Scalar::all(40 + 50 * k));
        ::cv::rectangle(image, {size.width / 4, size.height / 4, size.width / 4, size.height / 4},
                        ::cv::Scalar::all(10), -1);
        std::vector<uchar> jpeg;
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(::cv::imencode(".jpg", image, jpeg));
        out.push_back(std::move(jpeg));
    }
    return out;
}

// Which recorded frame an image is, from its mean grey away from the square.
int WhichRecordedFrame(const ::cv::Mat& image) {
    // Samples the top right corner: for 640x480 that is x from 480 and y below 120, while the
    // square covers x 160 to 320 and y 120 to 240. Rounding absorbs the JPEG loss, so a mean of
    // 91.2 gives 1.02 and thus frame 1. Channel 0 serves grey and BGR images alike.
    const ::cv::Scalar mean =
        ::cv::mean(image(::cv::Rect(image.cols * 3 / 4, 0, image.cols / 4, image.rows / 4)));
    return static_cast<int>(std::lround((mean[0] - 40.0) / 50.0));
}

// Builds sources on a recorded device. The device moves into the source, so a test adjusts it
// beforehand through `setUp` and afterwards observes it through `log`, which both sides share.
class RecordedWebcamTest : public ::testing::Test {
protected:
    // A source on a recorded webcam offering 1280x720, 640x480 and (grey) 320x240.
    std::unique_ptr<WebcamCameraSource> Make(
        ::cv::Size asked, const std::function<void(tracking_test::RecordedWebcam&)>& setUp = {}) {
        // Keyed by width and height as a pair, since std::map needs an ordering and cv::Size has
        // none.
        std::map<std::pair<int, int>, std::vector<std::vector<uchar>>> modes;
        modes[{1280, 720}] = Recording({1280, 720}, 3);
        modes[{640, 480}] = Recording({640, 480}, 3);
        modes[{320, 240}] = Recording({320, 240}, 3, true);
        auto device = std::make_unique<tracking_test::RecordedWebcam>(std::move(modes), log);
        // This has to run before the device is moved into the source below; after that the test
        // holds no pointer to it.
        if (setUp) {
            setUp(*device);
        }
        std::ofstream(_folder.File("video0")) << "";  // the device node, as the source checks it
        return std::make_unique<WebcamCameraSource>(_folder.File("video0"), 0, asked, "",
                                                    std::move(device));
    }
    // Shared ownership keeps the log readable even if the source and its device are gone.
    std::shared_ptr<tracking_test::RecordedWebcam::Log> log =
        std::make_shared<tracking_test::RecordedWebcam::Log>();
    tracking_test::TempFolder _folder;
};

struct SizeCase {
    const char* name;
    ::cv::Size asked;
    ::cv::Size delivered;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name << " (" << c.asked.width << "x" << c.asked.height << ")";
}

// A size that is not offered must give the nearest mode: 1200x700 gives 1280x720, and 300x200
// gives 320x240. The last one is recorded in grey, so it also covers the conversion to BGR.
const SizeCase SIZES[] = {
    {"Offered", {640, 480}, {640, 480}},
    {"NearestLarger", {1200, 700}, {1280, 720}},
    {"NearestSmallerGrey", {300, 200}, {320, 240}},
};

// WithParamInterface adds GetParam() to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class RecordedWebcamSizeTest : public RecordedWebcamTest,
                               public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordedWebcamSizeTest, OpensAtTheSizeTheDeviceGivesAndReadsItsFramesInOrder) {
    const SizeCase& c = GetParam();
    auto source = Make(c.asked);
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_EQ(log->asked, c.asked) << "the source asks for its size";
    EXPECT_EQ(log->node, "#0") << "a numbered device is opened by its number";
    EXPECT_EQ(source->FrameSize(), c.delivered);
    // Half the width over tan 30°, a field of view of 60° across the delivered width, not the
    // asked one: 640 gives 320 / 0.57735 = 554.26.
    EXPECT_NEAR(source->Intrinsics().fx, c.delivered.width / 2.0 / std::tan(M_PI / 6.0), 1e-6);
    EXPECT_TRUE(source->Endless());
    CameraFrame frame;
    // Below any valid time, so a first frame at 0 seconds passes; later frames may share a time
    // but not go back.
    double last = -1.0;
    // Five reads run past the three recorded frames, so the pictures go 0, 1, 2, 0, 1 while
    // frame.index counts on from 0 to 4.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(source->Read(frame)) << "frame " << i;
        EXPECT_EQ(frame.index, i);
        EXPECT_EQ(frame.image.type(), CV_8UC3) << "grey streams become BGR";
        EXPECT_EQ(frame.image.size(), c.delivered);
        EXPECT_EQ(WhichRecordedFrame(frame.image), i % 3) << "frame " << i;
        EXPECT_GE(frame.seconds, last);
        last = frame.seconds;
    }
    // Open itself reads a frame to learn what the device delivers. If that frame were dropped,
    // five deliveries would cost six device reads.
    EXPECT_EQ(log->reads, 5) << "the first frame, read on opening, is the first delivered";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordedWebcamSizeTest, ::testing::ValuesIn(SIZES),
                         [](const auto& info) { return std::string(info.param.name); });

// The control's minimum stands for 1x, so magnifications are multiples of 100 here: 2.5 sets 250.
// The range to 500 would allow 5x, but the source stops at 4x.
TEST_F(RecordedWebcamTest, ZoomsWithTheDevicesControlAndTheIntrinsicsFollow) {
    auto source = Make({640, 480}, [](tracking_test::RecordedWebcam& d) {
        d.zoomMin = 100;
        d.zoomMax = 500;
    });
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    ASSERT_TRUE(source->HasDeviceZoom());
    // Taken before any zoom, as the base that the zoomed focal length is measured against.
    const double fx = source->Intrinsics().fx;
    EXPECT_FLOAT_EQ(source->MaxZoom(), 4.0f) << "at most 4 although the lens goes to 5";
    ASSERT_TRUE(source->SetZoom(2.5f));
    EXPECT_DOUBLE_EQ(log->zoom, 250.0);
    EXPECT_FLOAT_EQ(source->Zoom(), 2.5f);
    EXPECT_NEAR(source->Intrinsics().fx, 2.5 * fx, 1e-6);
    // Clamped to 4 before it is turned into device units, hence 400 and not the control's own
    // maximum of 500.
    ASSERT_TRUE(source->SetZoom(9.0f));
    EXPECT_DOUBLE_EQ(log->zoom, 400.0);
    CameraFrame frame;
    ASSERT_TRUE(source->Read(frame));
    EXPECT_EQ(WhichRecordedFrame(frame.image), 0) << "the device zooms: the frame is not cropped";
}

TEST_F(RecordedWebcamTest, WithoutAZoomControlTheZoomIsDigital) {
    auto source = Make({640, 480});
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_FALSE(source->HasDeviceZoom());
    ASSERT_TRUE(source->SetZoom(2.0f));
    // The log still holds -1, its value while no zoom has been sent to the device.
    EXPECT_DOUBLE_EQ(log->zoom, -1.0) << "the device is not asked";
    // The intrinsics must follow the digital zoom too: 2 * 554.26 = 1108.51.
    EXPECT_NEAR(source->Intrinsics().fx, 2.0 * 320.0 / std::tan(M_PI / 6.0), 1e-6);
}

TEST_F(RecordedWebcamTest, AnUnpluggedCameraEndsTheStreamAndCloses) {
    // The frame read by Open counts towards the three but is also delivered, so exactly three
    // reads succeed and the fourth meets the unplugged device.
    auto source = Make({640, 480}, [](tracking_test::RecordedWebcam& d) { d.unplugAfter = 3; });
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    CameraFrame frame;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(source->Read(frame)) << "frame " << i;
    }
    EXPECT_FALSE(source->Read(frame));
    EXPECT_FALSE(source->IsOpen());
    // Once closed, the source must keep answering false instead of going back to the device.
    EXPECT_FALSE(source->Read(frame));
}

// Two failures that need different advice: the device refuses to open, or it opens and the first
// read inside Open brings nothing.
TEST_F(RecordedWebcamTest, ACameraThatWillNotOpenOrDeliversNothingIsToldApart) {
    auto busy = Make({640, 480}, [](tracking_test::RecordedWebcam& d) { d.opens = false; });
    std::string error;
    EXPECT_FALSE(busy->Open(error));
    EXPECT_EQ(error, "webcam " + _folder.File("video0") +
                         " cannot be opened; close any other program that uses it, or choose "
                         "another device");
    // `error` still holds the first sentence; the exact comparison below requires Open to replace
    // it, not append to it.
    auto silent = Make({640, 480}, [](tracking_test::RecordedWebcam& d) { d.unplugAfter = 0; });
    EXPECT_FALSE(silent->Open(error));
    EXPECT_EQ(error, "webcam " + _folder.File("video0") +
                         " opened but delivers no frames; it may be a metadata node (try the "
                         "device numbered one lower) or in use by another program");
    // The device did open here, so Open has to close it again before it reports failure.
    EXPECT_FALSE(silent->IsOpen());
}

}  // namespace
}  // namespace tracking::cv
