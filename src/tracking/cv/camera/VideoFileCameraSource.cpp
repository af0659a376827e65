/*
 * Plays a video file as a camera source, numbering frames from 0 and deriving their time from the
 * frame rate. Open decodes a first frame before reporting success, because its size is what Begin
 * needs to set up the calibration. Read then fetches images through ReadNext and hands them to
 * Deliver. Close returns to the unopened state, and Open calls it first, so reopening restarts at
 * frame 0.
 */
#include "tracking/cv/camera/VideoFileCameraSource.h"

#include <cmath>
#include <filesystem>

namespace tracking::cv {

VideoFileCameraSource::VideoFileCameraSource(std::string path, std::string calibrationFile)
    : _path(std::move(path)), _calibrationFile(std::move(calibrationFile)) {}

bool VideoFileCameraSource::Open(std::string& error) {
    Close();
    const std::string what = "video file " + _path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(_path, ec)) {
        error = what + " does not exist; give the path of a video file (e.g. MP4 or AVI)";
        return false;
    }
    std::string missing;
    _capture = FrameCapture::Make(missing);
    if (!_capture) {
        error = what + " cannot be read: " + missing;
        return false;
    }
    bool opened = false;
    try {
        opened = _capture->OpenFile(_path);
        if (opened) {
            ReadFirst([this](::cv::Mat& m) { return _capture->Read(m); });
        }
    } catch (const ::cv::Exception& e) {
        Close();
        error = what + " cannot be decoded (" + e.err + "); convert it to MP4 (H.264) or MJPEG AVI";
        return false;
    }
    // `opened` separates a file that was not recognised from one that opened but gave no image.
    if (!opened || Pending().empty()) {
        Close();
        error = what + (opened ? " holds no frames" : " cannot be opened as a video") +
                "; check that it is a complete video file, or convert it to MP4 (H.264) or "
                "MJPEG AVI";
        return false;
    }
    const double fps = _capture->Get(FrameCapture::Property::FramesPerSecond);
    // A NaN, zero, negative or implausibly high rate falls back to 30, which also keeps the
    // division in Read valid.
    _fps = (std::isfinite(fps) && fps > 0.0 && fps <= 1000.0) ? fps : 30.0;
    if (!Begin(Pending().size(), _calibrationFile, error)) {
        Close();
        return false;
    }
    _open = true;
    return true;
}

void VideoFileCameraSource::Close() {
    _open = false;
    _capture.reset();
    DropPending();
    _index = 0;
}

bool VideoFileCameraSource::Read(CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    ::cv::Mat image;
    if (!ReadNext([this](::cv::Mat& m) { return _capture->Read(m); }, image)) {
        return false;  // the end, or a damaged tail, which ends the file like its end does
    }
    // Time is computed from the index rather than summed, so rounding does not build up: frame 45
    // at 30 per second is at 1.5 s.
    Deliver(image, _index, _index / _fps, frame);
    ++_index;
    return true;
}

}  // namespace tracking::cv
