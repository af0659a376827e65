#pragma once

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace tracking::cv {

// Binary features (oriented FAST corners with rotated BRIEF descriptors) spread over the image:
// many candidates are found, then only the strongest few of each grid cell are kept, so that a
// strongly textured corner of a picture does not take every feature.
class FeatureExtractor {
public:
    struct Settings {
        int maxFeatures = 500;
        int levels = 1;  // pyramid levels searched inside the extractor
        float levelScale = 1.41421356f;
        int gridCells = 8;  // the image is split in gridCells × gridCells cells
        int fastThreshold = 12;
    };

    explicit FeatureExtractor(const Settings& settings);

    // Finds features of an 8-bit grey image; `mask` (optional, 8-bit) excludes where it is 0.
    void Extract(const ::cv::Mat& grey, std::vector<::cv::KeyPoint>& points, ::cv::Mat& descriptors,
                 const ::cv::Mat& mask = {}) const;

    const Settings& GetSettings() const { return _settings; }

private:
    Settings _settings;
    ::cv::Ptr<::cv::ORB> _orb;
};

}  // namespace tracking::cv
