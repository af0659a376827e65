#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tracking/cv/adaptor/TrackerService.h"
#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// A camera whose frames are tracked elsewhere as they are taken: a browser's camera, each frame
// handed to the tracker on a Web Worker. Read() never waits: it delivers the newest frame whose
// answer has arrived (or nothing new), and LastAnswer() is that frame's answer, so a pose is only
// ever drawn with the picture it came from. Targets and options reach the tracker without waiting
// either; they apply to the frames taken after them, whose answers carry their generation.
class TrackedCameraSource : public CameraSource {
public:
    // The answer for the frame the last successful Read() delivered.
    virtual const TrackerService::Answer& LastAnswer() const = 0;
    // Hands the tracker the targets of these tracker data files (label, bytes).
    virtual void SendTargets(
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) = 0;
    virtual void SendOptions(const TrackerService::Options& options) = 0;
};

}  // namespace tracking::cv
