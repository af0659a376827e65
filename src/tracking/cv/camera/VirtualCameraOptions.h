#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// How the cards move in front of the virtual camera. Every path is smooth and periodic.
enum class VirtualMotion {
    Static,          // cards held still, slightly turned
    SlowPan,         // cards drift across the frame
    Rotate,          // cards turn in their plane, a full turn in 8 s
    Tilt,            // cards tilt away from the camera, from 0 to 60 degrees, about a turning axis
    Scale,           // cards come closer: one card from a fifth of the frame width to filling it
    LeaveAndReturn,  // cards slide out of the frame, stay out, and come back (6 s cycle)
    Tour,            // a gentle mix of all of the above
    Held,            // cards on a table seen from a phone held at a slant, as a child holds it
};

enum class DeskKind { Wood, Paper };

// A card image that the virtual camera draws, under a target name.
struct VirtualCard {
    std::string name;
    ::cv::Mat image;  // 8-bit BGR
};

struct VirtualCameraOptions {
    ::cv::Size frameSize{640, 480};
    uint64_t seed = 1;  // same seed, same frames
    // Cards by target name, drawn in this order (a later card lies on top of an earlier one).
    // Their images are `<cardDirectory>/<name>_card.png`.
    std::vector<std::string> cards{"trex", "spinosaurus"};
    // Empty: the shipped assets folder is looked for (see AssetLocator).
    std::string cardDirectory;
    // When not empty these are drawn instead, and `cards` and `cardDirectory` are not used.
    std::vector<VirtualCard> cardImages;
    VirtualMotion motion = VirtualMotion::Tour;
    double speed = 1.0;  // multiplies the pace of the motion path
    DeskKind desk = DeskKind::Wood;
    double noise = 2.0;      // sensor noise, standard deviation in grey levels; 0 = none
    double blur = 0.5;       // exposure time as a fraction of the frame time; 0 = no motion blur
    double light = 1.0;      // strength of the slowly changing light; 0 = steady and even
    bool occlusion = false;  // a finger sweeps across the frame every 5 s
    double fps = 30.0;
    int64_t frameCount = 0;  // frames before Read reports the end; 0 = endless
    double horizontalFovDegrees = 60.0;
    // A card counts as visible while at least this share of its area is in the frame and uncovered.
    double visibleFraction = 0.5;
};

// Names as the SOURCE string spells them: "static", "pan", "rotate", "tilt", "scale", "leave",
// "tour".
const char* VirtualMotionName(VirtualMotion motion);
bool ParseVirtualMotion(const std::string& name, VirtualMotion& motion);

}  // namespace tracking::cv
