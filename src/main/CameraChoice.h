#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tracking/TrackingSystem.h"

// The tracking system behind the runners' --camera SOURCE:
//   scripted                   the scripted camera (cards placed by a scenario's `card` commands)
//   virtual, a folder of images, a video file, /dev/videoN, webcam:N
//                              the real tracker on that camera source
//   (none)                     a scenario: scripted; the app: the first webcam that opens, else
//                              the virtual camera
struct CameraChoice {
    using Make = std::function<std::unique_ptr<tracking::TrackingSystem>()>;
    // Makes the tracking system of one launch, reading the camera and tracking frame by frame
    // on the engine's thread: the same frames give the same states (scenarios, tests).
    Make make;
    // The same, reading the camera and tracking on a thread of its own so that the engine's
    // frame does not wait for them (the app in its window). The scripted camera has no thread:
    // the same as `make`.
    Make makeThreaded;
    // What was chosen and why, for the log ("camera: webcam:0 (the first webcam that opens)").
    std::string description;
};

// False with `error` set (naming the source and what to use instead) for a SOURCE that names
// nothing usable. `rawFolder` is where tracker data shipped in the app's package lies.
bool ChooseCamera(const std::string& source, bool scenario, const std::string& rawFolder,
                  CameraChoice& choice, std::string& error);
