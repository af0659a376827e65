#pragma once

#include <string>
#include <vector>

#include "tracking/cv/camera/ZoomedFrameSource.h"

namespace tracking::cv {

// The images of a folder (PNG, JPEG, BMP) as frames, in name order with numbers compared by
// value ("frame2.png" before "frame10.png"). Frames take the size of the first image; a later
// image of another size is scaled to it, one that cannot be read is skipped. Zoom is digital.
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
    // Files passed over so far because they could not be read as images.
    const std::vector<std::string>& Skipped() const { return _skipped; }

    // Name order with digit runs compared as numbers.
    static bool NameLess(const std::string& a, const std::string& b);

private:
    std::string _folder, _calibrationFile;
    double _fps;
    bool _open = false;
    std::vector<std::string> _files, _skipped;
    size_t _next = 0;
    int64_t _index = 0;
};

}  // namespace tracking::cv
