#pragma once

#include <string>

namespace tracking {

// Result codes of CameraDevice::Start. Only CAMERA_START_SUCCESS means the camera runs.
inline constexpr int CAMERA_START_SUCCESS = 0;
inline constexpr int CAMERA_START_NO_SOURCE = 1;    // no camera source is configured
inline constexpr int CAMERA_START_OPEN_FAILED = 2;  // the device or file could not be opened

// The pinhole intrinsics of the camera's pictures, in pixels of those pictures (x right, y down):
// what a 3D view needs to see the scene as the camera does. All zero while unknown.
struct ImageIntrinsics {
    float fx = 0.0f, fy = 0.0f, cx = 0.0f, cy = 0.0f;
    int width = 0, height = 0;
    bool Valid() const { return fx > 0.0f && fy > 0.0f && width > 0 && height > 0; }
};

// The one camera of the tracking system, shared by the tracking driver (start, stop) and the
// pinch zoom (zoom).
//
// Zoom values are steps: 0 is no magnification, MaxZoom() is the most the camera offers. The
// camera applies any value in [0, MaxZoom()]; values outside are clamped.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    // [SECTION] running
    // Opens the camera and starts delivering frames. Returns CAMERA_START_SUCCESS (0), or another
    // CAMERA_START_* code with LastError() telling what went wrong. Starting a running camera
    // returns success and changes nothing.
    virtual int Start() = 0;
    // Releases the camera. Harmless when it is not running.
    virtual void Stop() = 0;
    virtual bool IsStarted() const = 0;
    // A sentence naming the device and what to do, for the last failed Start(); empty otherwise.
    virtual std::string LastError() const = 0;
    // Why a started camera gives no pictures, told by the camera itself in words for the app's
    // screen (a browser's camera that was refused, is missing or is busy); empty while it works,
    // while it is still starting, or when it cannot tell.
    virtual std::string Problem() const { return {}; }

    // [SECTION] zoom
    virtual float MaxZoom() const = 0;
    // Sets the zoom (clamped to [0, MaxZoom()]); false when the camera cannot zoom at all.
    virtual bool SetZoom(float zoom) = 0;
    virtual float Zoom() const = 0;

    // [SECTION] optics
    // The intrinsics of the pictures it delivers at the current zoom (a zoom lengthens fx, fy).
    virtual ImageIntrinsics Intrinsics() const = 0;
    // Which way the screen that shows its pictures stands (the engine tells it every frame). A
    // phone's camera turns with the phone: its pictures are portrait while the screen is; a camera
    // that stands apart from the screen (a webcam) ignores this, and so does the default.
    virtual void SetUpright(bool upright) { (void)upright; }
};

}  // namespace tracking
