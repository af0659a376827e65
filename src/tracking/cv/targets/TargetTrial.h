#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

// Tries the tracker itself on a card: views of the card's reference picture as a camera meets
// them (from a fifth of the frame wide to filling it, tilted up to 60°, turned, blurred, noisy,
// in dim light, a quarter covered), each a few frames of a slowly moving card on a desk at
// 640x480, detected and followed as the app does (several targets at once, jitter reduction on).
// Every view is as soft and noisy as a phone camera's picture at least (CAMERA_BLUR, CAMERA_NOISE).
// A view succeeds when the card is found in its first frame and followed through the others
// with every corner within 3 pixels of where it was drawn.
class TargetTrial {
public:
    struct View {
        const char* name;      // e.g. "a fifth of the frame wide"
        const char* weakness;  // said when it fails: "it is not found from afar"
        double width = 0.35;   // the card's width when seen face on, share of the frame's
        double turn = 0.0;     // in-plane turn, degrees
        double tilt = 0.0;     // away from the camera about the frame's horizontal axis, degrees
        double tiltTo = -1.0;  // reached by the last frame (the card tilting away); -1: stays
        double blur = 0.0;     // Gaussian sigma, frame pixels, beyond the camera's own
        double noise = 0.0;    // grey levels, beyond the camera's own
        double light = 1.0;    // share of the light
        bool covered = false;  // a quarter of the card hidden
    };
    struct Outcome {
        const View* view = nullptr;
        bool found = false;      // in the first frame
        bool followed = false;   // and in every later one, within 3 pixels
        bool misplaced = false;  // reported somewhere it is not (more than 3 pixels off)
        double error = 0.0;      // median corner error over the frames it was found in, pixels
    };
    struct Result {
        std::vector<Outcome> views;
        double success = 0.0;  // share of the views that succeeded
        double error = 0.0;    // median corner error over all frames found, pixels
    };

    static const std::vector<View>& Views();
    static constexpr int FRAMES_PER_VIEW = 5;
    static constexpr double CAMERA_BLUR = 0.8;
    static constexpr double CAMERA_NOISE = 2.0;
    static constexpr double MAX_ERROR = 3.0;

    // `data` as the builder made it; the views are drawn from its reference picture.
    static Result Run(const TrackerData& data);
};

}  // namespace tracking::cv
