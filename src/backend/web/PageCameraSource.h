#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tracking/cv/adaptor/TrackedCameraSource.h"

// The phone's camera in the browser, each frame tracked on the tracker's Web Worker (camera.js,
// the page's side): the rear camera where there is one (else the first), a picture near 640 x 480
// for tracking, each frame turned grey and handed to the worker without copying, its colour
// picture kept until the worker's answer for it comes back; Read() gives the newest answered
// frame. Opening asks the browser, which may ask the user: Open() returns at once, and a camera
// that is refused, missing, busy or gone later says so in Problem() (a sentence for the app's
// screen) and delivers no frames. Zoom uses the camera's own zoom where the browser offers it
// (its range mapped as a webcam's is: proportional to the focal length, up to 4 times), else the
// digital zoom: the picture cropped about its centre before tracking.
class PageCameraSource : public tracking::cv::TrackedCameraSource {
public:
    PageCameraSource();
    ~PageCameraSource() override;

    // [SECTION] CameraSource
    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(tracking::cv::CameraFrame& frame) override;
    ::cv::Size FrameSize() const override;
    tracking::cv::CameraIntrinsics Intrinsics() const override { return _answer.intrinsics; }
    std::string Describe() const override;
    float MaxZoom() const override;
    bool SetZoom(float zoom) override;
    float Zoom() const override { return _zoom; }

    // [SECTION] TrackedCameraSource
    const tracking::cv::TrackerService::Answer& LastAnswer() const override { return _answer; }
    void SendTargets(
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) override;
    void SendOptions(const tracking::cv::TrackerService::Options& options) override;

    // Why the camera gives no pictures (refused, missing, busy, ended), as a sentence for the
    // app's screen; empty while it works or is still opening.
    std::string Problem() const override;

private:
    bool _open = false;
    float _zoom = 1.0f;
    tracking::cv::TrackerService::Answer _answer;
    std::vector<uint8_t> _rgba;
};
