#include "tracking/cv/camera/VideoFileCameraSource.h"

#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/camera/SourceIntrinsics.h"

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
    try {
        // FFmpeg first: it reads nearly everything; then GStreamer. Not CAP_ANY: that also tries
        // camera-over-USB backends, which have no business with a file (and leak when they fail).
        _capture.open(_path, ::cv::CAP_FFMPEG);
        if (!_capture.isOpened()) {
            _capture.open(_path, ::cv::CAP_GSTREAMER);
        }
        if (_capture.isOpened()) {
            _capture.read(_pending);
        }
    } catch (const ::cv::Exception& e) {
        _capture.release();
        error = what + " cannot be decoded (" + e.err + "); convert it to MP4 (H.264) or MJPEG AVI";
        return false;
    }
    if (!_capture.isOpened() || _pending.empty()) {
        _capture.release();
        _pending.release();
        error = what + (_capture.isOpened() ? " holds no frames" : " cannot be opened as a video") +
                "; check that it is a complete video file, or convert it to MP4 (H.264) or "
                "MJPEG AVI";
        return false;
    }
    if (_pending.type() != CV_8UC3) {
        ::cv::Mat bgr;
        ::cv::cvtColor(_pending, bgr,
                       _pending.channels() == 1 ? ::cv::COLOR_GRAY2BGR : ::cv::COLOR_BGRA2BGR);
        _pending = bgr;
    }
    _size = _pending.size();
    const double fps = _capture.get(::cv::CAP_PROP_FPS);
    _fps = (std::isfinite(fps) && fps > 0.0 && fps <= 1000.0) ? fps : 30.0;
    if (!SourceIntrinsics::ForSource(_calibrationFile, _size, _intrinsics, error)) {
        Close();
        return false;
    }
    _open = true;
    return true;
}

void VideoFileCameraSource::Close() {
    _open = false;
    _capture.release();
    _pending.release();
    _index = 0;
}

bool VideoFileCameraSource::Read(CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    ::cv::Mat image;
    if (!_pending.empty()) {
        image = _pending;
        _pending.release();
    } else {
        try {
            if (!_capture.read(image) || image.empty()) {
                return false;
            }
        } catch (const ::cv::Exception&) {
            return false;  // a damaged tail ends the file like its end does
        }
        if (image.type() != CV_8UC3) {
            ::cv::cvtColor(image, image,
                           image.channels() == 1 ? ::cv::COLOR_GRAY2BGR : ::cv::COLOR_BGRA2BGR);
        }
        if (image.size() != _size) {
            ::cv::resize(image, image, _size, 0, 0, ::cv::INTER_AREA);
        }
    }
    _zoom.Apply(image, frame.image);
    frame.index = _index;
    frame.seconds = _index / _fps;
    frame.truth.clear();
    ++_index;
    return true;
}

}  // namespace tracking::cv
