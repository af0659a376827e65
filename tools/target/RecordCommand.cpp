/*
 * Records frames of a camera source into a YUV4MPEG2 video, with an optional CSV of the true card
 * corners, for the record sub-command. After the arguments, the source is opened first because its
 * frame size decides whether 4:2:0 is possible and goes into the video header. Each frame is then
 * read, brought to BGR, stamped with its number, converted to planar YUV and appended, and its
 * truth rows follow under the same number. The outputs are committed after the last frame, so a
 * run that stops early returns before either commit.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <opencv2/imgproc.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "engine/OutputFile.h"
#include "tracking/cv/camera/CameraSource.h"

namespace target_tool {

namespace {

constexpr const char* RECORD_HELP =
    "usage: morvanta-target record --camera SOURCE --frames N -o VIDEO.y4m [--truth OUT.csv]\n"
    "\n"
    "Writes N frames of SOURCE as an uncompressed YUV4MPEG2 video (4:2:0), the format a browser's\n"
    "fake camera plays (Chromium's --use-file-for-fake-video-capture): the web site's tests show\n"
    "it to the app as the phone's camera. Each frame carries its number in a strip along its top\n"
    "edge (16 blocks of 8 x 8 pixels, black 0 and white 1, most significant first, in the middle\n"
    "of the frame's width), so a test can tell which frame a picture is. With --truth, one row\n"
    "per frame and card of where the source says the card really is.\n"
    "\n"
    "  --camera SOURCE   any camera source (e.g. virtual?motion=held, a video file, a folder)\n"
    "  --frames N        frames to write (1 to 65535)\n"
    "  -o VIDEO.y4m      the video to write (replaced whole when complete)\n"
    "  --truth OUT.csv   frame,target,visible,x0,y0,x1,y1,x2,y2,x3,y3 (corners: top-left,\n"
    "                    top-right, bottom-right, bottom-left, in the frame's pixels)\n";

// The bit count sets the limit on --frames: numbers start at 0, so 65535 frames end at 65534,
// which fits in 16 bits. Whatever reads the strip depends on both values.
constexpr int STAMP_BITS = 16;
constexpr int STAMP_BLOCK = 8;

// The frame number in a strip along the top edge, centred: 16 blocks, white for 1.
void Stamp(::cv::Mat& bgr, int number) {
    // Centres the 128-pixel strip: a frame 640 wide gives (640 - 128) / 2 = 256.
    const int left = (bgr.cols - STAMP_BITS * STAMP_BLOCK) / 2;
    for (int bit = 0; bit < STAMP_BITS; ++bit) {
        // Block 0 takes the highest bit, number >> 15. Number 5 is binary 101, so blocks 13 and 15
        // are white; with left at 256 they start at x = 360 and x = 376.
        const bool one = (number >> (STAMP_BITS - 1 - bit)) & 1;
        ::cv::rectangle(bgr, ::cv::Rect(left + bit * STAMP_BLOCK, 0, STAMP_BLOCK, STAMP_BLOCK),
                        one ? ::cv::Scalar(255, 255, 255) : ::cv::Scalar(0, 0, 0), ::cv::FILLED);
    }
}

}  // namespace

int RunRecord(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (!line.Parse(argc, argv, 2, {"--camera", "--frames", "-o", "--truth", "--help", "-h"}, {},
                    error)) {
        std::fprintf(stderr, "morvanta-target record: %s\n", error.c_str());
        return 2;
    }
    if (line.Has("--help") || line.Has("-h")) {
        std::fputs(RECORD_HELP, stdout);
        return 0;
    }
    if (!line.Has("--camera") || !line.Has("--frames") || !line.Has("-o") ||
        !line.Positional().empty()) {
        std::fprintf(stderr, "morvanta-target record: --camera, --frames and -o are needed\n\n%s",
                     RECORD_HELP);
        return 2;
    }
    const std::string text = line.Value("--frames");
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long frames = std::strtol(text.c_str(), &end, 10);
    // The start test is needed for an empty text, where *end is already the terminator. 12x stops
    // at the x and is refused.
    if (end == text.c_str() || *end != '\0' || errno != 0 || frames < 1 || frames > 65535) {
        std::fprintf(stderr, "morvanta-target record: --frames wants 1 to 65535, not '%s'\n",
                     text.c_str());
        return 2;
    }
    std::unique_ptr<tracking::cv::CameraSource> source =
        tracking::cv::MakeCameraSource(line.Value("--camera"), error);
    // One message serves both failures: a source that could not be made leaves a null pointer, and
    // Open is then not called.
    if (!source || !source->Open(error)) {
        std::fprintf(stderr, "morvanta-target record: %s\n", error.c_str());
        return 1;
    }
    const ::cv::Size size = source->FrameSize();
    // 4:2:0 keeps one sample of each colour plane per 2 x 2 pixels, so an odd side would leave
    // half a block.
    if (size.width % 2 != 0 || size.height % 2 != 0) {
        std::fprintf(stderr,
                     "morvanta-target record: %dx%d frames cannot be written as 4:2:0 video "
                     "(both sides must be even)\n",
                     size.width, size.height);
        return 1;
    }
    const std::string out = line.Value("-o");
    // Both files whole or not at all (engine::OutputFile); a name that is no regular file is
    // refused before anything is read.
    engine::OutputFile video, truth;
    if (!video.Open(out, error)) {
        std::fprintf(stderr, "morvanta-target record: cannot write %s: %s\n", out.c_str(),
                     error.c_str());
        return 1;
    }
    if (line.Has("--truth") && !truth.Open(line.Value("--truth"), error)) {
        std::fprintf(stderr, "morvanta-target record: cannot write %s: %s\n",
                     line.Value("--truth").c_str(), error.c_str());
        return 1;
    }
    truth.Write("frame,target,visible,x0,y0,x1,y1,x2,y2,x3,y3\n");
    // 30 frames a second: what the virtual camera draws; a fake camera plays it at that rate.
    video.Write("YUV4MPEG2 W" + std::to_string(size.width) + " H" + std::to_string(size.height) +
                " F30:1 Ip A1:1 C420jpeg\n");
    ::cv::Mat yuv;
    for (long i = 0; i < frames; ++i) {
        tracking::cv::CameraFrame frame;
        // Running dry is a failure here, unlike in track: the caller asked for an exact number of
        // frames, and returning now skips the commits.
        if (!source->Read(frame) || frame.image.empty()) {
            std::fprintf(stderr, "morvanta-target record: %s ended after %ld of %ld frames\n",
                         source->Describe().c_str(), i, frames);
            return 1;
        }
        ::cv::Mat bgr = frame.image.channels() == 3 ? frame.image.clone() : ::cv::Mat();
        // Empty means the frame was not three-channel and still has to be converted into a buffer
        // of its own. The three-channel case was cloned since a Mat copy shares its pixels, and
        // Stamp would otherwise draw into the source's image.
        if (bgr.empty()) {
            ::cv::cvtColor(
                frame.image, bgr,
                frame.image.channels() == 1 ? ::cv::COLOR_GRAY2BGR : ::cv::COLOR_BGRA2BGR);
        }
        Stamp(bgr, static_cast<int>(i));
        ::cv::cvtColor(bgr, yuv, ::cv::COLOR_BGR2YUV_I420);
        video.Write("FRAME\n");
        // The I420 Mat is one block with the Y, U and V planes in turn, the order the video format
        // wants. A 640 x 480 frame has 640 x 720 single bytes, 460800 in all. The view carries its
        // length because pixel bytes may be zero.
        video.Write(std::string_view(reinterpret_cast<const char*>(yuv.data),
                                     yuv.total() * yuv.elemSize()));
        for (const tracking::cv::GroundTruth& g : frame.truth) {
            // Corners are written for a hidden card too; the visible column tells the rows apart.
            std::string row = std::to_string(i) + ',' + g.target + ',' + (g.visible ? "1" : "0");
            for (const ::cv::Point2f& c : g.corners) {
                char number[64];
                std::snprintf(number, sizeof number, ",%g,%g", c.x, c.y);
                row += number;
            }
            truth.Write(row + '\n');
        }
    }
    if (!video.Commit(error) || (line.Has("--truth") && !truth.Commit(error))) {
        std::fprintf(stderr, "morvanta-target record: writing %s failed: %s\n", out.c_str(),
                     error.c_str());
        return 1;
    }
    std::printf("%s: %ld frames of %dx%d from %s\n", out.c_str(), frames, size.width, size.height,
                source->Describe().c_str());
    return 0;
}

}  // namespace target_tool
