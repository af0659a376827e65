#pragma once

#include <array>
#include <cstdint>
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
};

struct Sequence {
    std::string name;
    std::vector<Frame> frames;
};

// `count` frames at 30 per second of `card` (BGR) held over a desk by a hand, seen at 640x480.
Sequence Make(const std::string& name, const ::cv::Mat& card, int count, const Effects& effects,
              uint64_t seed);

}  // namespace camera_like
