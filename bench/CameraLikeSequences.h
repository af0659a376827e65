#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Synthetic sequences that behave like a real handheld camera, with the cards' true corners: the
// picture is integrated over the exposure while the card moves (motion blur along the motion),
// its rows are read out one after the other (rolling shutter), and it can be out of focus, change
// its exposure in steps, be JPEG-compressed, show a dim low-contrast print or a glare on the card,
// with noise that grows with the light as a sensor's does.
namespace camera_like {

using Quad = std::array<::cv::Point2f, 4>;

struct Frame {
    ::cv::Mat image;  // BGR
    double seconds = 0.0;
    Quad truth;  // where each corner is at the middle of the exposure of its own row
};

// How the card moves. `Hand`: held over a desk by a hand, slow sweeps, zoom and turns with
// tremor. The long paths start on a stand at one still pose for STILL_SECONDS, are then taken by
// the hand and brought back to the very same pose, still again for STILL_SECONDS at the end:
// `AwayAndBack` goes slowly away to a small card (a little over a third of its first width)
// while tilting to 60 degrees, and comes back; `AroundTheFrame` walks around a framed print on
// a wall (turning to 40 degrees while the print goes from 470 to 320 pixels wide) and back.
enum class Path { Hand, AwayAndBack, AroundTheFrame };

constexpr double STILL_SECONDS = 2.0;

// A rolling shutter's pictures lie at most this far apart (of a frame's time).
constexpr double ROLLING_SPACING = 1.0 / 32.0;

struct Effects {
    double exposure = 0.5;  // of a frame's time; the card moves during it (motion blur)
    double readout = 0.0;   // of a frame's time from the first row to the last (rolling shutter)
    double defocus = 0.0;   // radius of the blur disc, pixels
    bool exposureSteps = false;  // the camera's gain jumps now and then (auto exposure)
    int jpegQuality = 0;         // 0: none
    double printContrast = 1.0;  // the print's contrast (1: as the card image)
    double printLight = 1.0;     // how much light the scene gets
    bool glare = false;          // a bright reflection sliding over the card
    double shake = 1.0;          // how far and fast the hand moves (1: a calm hand)
    // Pictures rendered per frame over the exposure and readout; with a rolling shutter at least
    // one every ROLLING_SPACING of a frame's time, so that rows do not fall into bands each of
    // one picture (a sensor's rows follow each other without steps).
    int subframes = 12;
    Path path = Path::Hand;
    // The light falls slowly by this share to the middle of the sequence and comes back, and a
    // gradient of half as much sweeps across the frame meanwhile.
    double lightChange = 0.0;
    // A framed print: the card in a light mat as wide as this share of the card's width on each
    // side, in a dark frame (0: the card alone).
    double mat = 0.0;
    bool glass = false;  // behind glass: the room and a window reflected on it, sliding
    // `Path::Hand`: seconds the card lies still at the hand's first pose before the hand takes
    // it (a sharp start, as the real video's).
    double stillFirst = 0.0;
};

struct Sequence {
    std::string name;
    std::vector<Frame> frames;
};

// `count` frames at 30 per second of `card` (BGR) held over a desk by a hand, seen at 640x480.
Sequence Make(const std::string& name, const ::cv::Mat& card, int count, const Effects& effects,
              uint64_t seed);

// The same frames handed to `each` one by one as they are made, for sequences too long to keep.
void Generate(const ::cv::Mat& card, int count, const Effects& effects, uint64_t seed,
              const std::function<void(const Frame&)>& each);

// Frames at either end of a long path at the very same still pose (0 for `Path::Hand`).
int StillFrames(const Effects& effects);

}  // namespace camera_like
