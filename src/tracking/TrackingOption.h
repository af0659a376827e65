#pragma once

namespace tracking {

// Options of the image tracker. Normal, Extended and MultiTarget choose the tracking mode and
// exclude each other (setting one replaces the other two); JitterReduction is independent and
// stays on once set, until the tracker system is made anew.
enum class TrackingOption {
    Normal,           // one target at a time; a target counts as lost in the first frame it is
                      // not seen
    Extended,         // one target at a time; a lost target keeps its last pose for up to half a
                      // second of camera time before it counts as lost
    MultiTarget,      // several targets at once (up to the tracker's limit, at least 8)
    JitterReduction,  // smooth the poses of tracked targets (adaptive low-pass, no visible lag)
};

// The kinds of tracker the system can start; only image targets exist.
enum class TrackerKind { Image };

const char* TrackingOptionName(TrackingOption option);

}  // namespace tracking
