#pragma once

#include <string>
#include <vector>

#include "tracking/cv/camera/ZoomedFrameSource.h"

namespace tracking::cv {

// The images of a folder (PNG, JPEG, BMP) as frames, in name order with numbers compared by
// value ("frame2.png" before "frame10.png"). Frames take the size of the first image (scaled
// down to the frame size limits); a later image of another size is scaled to it; one that cannot
// be read, or whose header declares more than an image file may hold, is skipped without being
// decoded. Zoom is digital.
class FolderCameraSource : public ZoomedFrameSource {
public:
    // `calibrationFile` empty: a 60 degree horizontal field of view.
    FolderCameraSource(std::string folder, double fps = 30.0, std::string calibrationFile = {});

    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(CameraFrame& frame) override;
    std::string Describe() const override { return "image folder " + _folder; }

    // The image files in the order they are delivered; filled by Open.
    const std::vector<std::string>& Files() const { return _files; }
    // Files passed over so far because they could not be read as images, or are larger than
    // an image file may be (ImageFileHeader's limits: they are not decoded).
    const std::vector<std::string>& Skipped() const { return _skipped; }

    // Name order with digit runs compared as numbers.
    static bool NameLess(const std::string& a, const std::string& b);

private:
    // The image at `path`, or empty (and listed as skipped, with `problem` set) when it is past
    // the size limits or cannot be decoded.
    ::cv::Mat Decode(const std::string& path, std::string& problem);

    std::string _folder, _calibrationFile;
    double _fps;
    bool _open = false;
    std::vector<std::string> _files, _skipped;
    size_t _next = 0;
    int64_t _index = 0;
};

}  // namespace tracking::cv
