// Webcams: a missing device is told clearly, never a crash. (CI machines have no camera; where
// one is present, it is opened and read once.)

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/WebcamCameraSource.h"

namespace tracking::cv {
namespace {

struct MissingCase {
    const char* name;
    const char* source;
    const char* device;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name << " (" << c.source << ")";
}

const MissingCase MISSING[] = {
    {"DeviceNode", "/dev/video97", "/dev/video97"},
    {"WebcamNumber", "webcam:98", "/dev/video98"},
    {"WithSize", "webcam:99?size=320x240", "/dev/video99"},
    {"OtherNode", "/dev/v4l/by-id/no-such-camera", "/dev/v4l/by-id/no-such-camera"},
};

class CameraWebcamMissingTest : public ::testing::TestWithParam<MissingCase> {};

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
    EXPECT_FALSE(source->Read(frame));
    // Zoom on a closed webcam without its own zoom stays digital and clamps.
    EXPECT_FLOAT_EQ(source->MaxZoom(), 4.0f);
    EXPECT_TRUE(source->SetZoom(7.0f));
    EXPECT_FLOAT_EQ(source->Zoom(), 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraWebcamMissingTest, ::testing::ValuesIn(MISSING),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraWebcamTest, APresentCameraOpensAndDeliversAFrame) {
    if (!std::filesystem::exists("/dev/video0")) {
        GTEST_SKIP() << "no /dev/video0 on this machine";
    }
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

}  // namespace
}  // namespace tracking::cv
