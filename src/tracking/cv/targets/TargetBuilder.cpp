/*
 * Turns a card image into tracker data: the image becomes a grey reference of bounded size, and
 * features are extracted from it at a series of shrinking scales, with their positions scaled back
 * to reference pixels. Build assembles everything in a local object, has TrackerDataFile::Validate
 * check it and only then moves it into the caller's, so a failed build leaves the caller's data as
 * it was.
 */
#include "tracking/cv/targets/TargetBuilder.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/targets/TrackerDataFile.h"
#include "tracking/cv/tracker/FeatureExtractor.h"

namespace tracking::cv {

::cv::Mat TargetBuilder::MakeReference(const ::cv::Mat& image) {
    ::cv::Mat grey;
    if (image.channels() == 4) {
        // Transparent parts print as white paper.
        ::cv::Mat bgr(image.size(), CV_8UC3);
        for (int y = 0; y < image.rows; ++y) {
            const auto* in = image.ptr<::cv::Vec4b>(y);
            auto* out = bgr.ptr<::cv::Vec3b>(y);
            for (int x = 0; x < image.cols; ++x) {
                const int a = in[x][3];
                for (int c = 0; c < 3; ++c) {
                    // Blends over white in integers: alpha 255 keeps the colour, alpha 0 gives
                    // 255, and a black value at alpha 128 gives 255 * 127 / 255 = 127.
                    out[x][c] = static_cast<uint8_t>((in[x][c] * a + 255 * (255 - a)) / 255);
                }
            }
        }
        ::cv::cvtColor(bgr, grey, ::cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 3) {
        ::cv::cvtColor(image, grey, ::cv::COLOR_BGR2GRAY);
    } else {
        // Cloned so that the reference does not share its pixels with the caller's image.
        grey = image.clone();
    }
    const int side = std::max(grey.cols, grey.rows);
    if (side > MAX_REFERENCE_SIDE) {
        // A 1280x800 image gets scale 0.5 and becomes 640x400; smaller images are not enlarged.
        // The floor of 1 keeps a long thin image from rounding to a side of 0.
        const double scale = static_cast<double>(MAX_REFERENCE_SIDE) / side;
        ::cv::Mat small;
        ::cv::resize(grey, small,
                     ::cv::Size(std::max(1, static_cast<int>(std::lround(grey.cols * scale))),
                                std::max(1, static_cast<int>(std::lround(grey.rows * scale)))),
                     0, 0, ::cv::INTER_AREA);
        grey = small;
    }
    return grey;
}

FeatureLevel TargetBuilder::ExtractLevel(const ::cv::Mat& reference, float scale, int levelIndex) {
    FeatureLevel level;
    level.scale = scale;
    ::cv::Mat image = reference;
    if (scale < 1.0f) {
        ::cv::resize(reference, image,
                     ::cv::Size(std::max(1, static_cast<int>(std::lround(reference.cols * scale))),
                                std::max(1, static_cast<int>(std::lround(reference.rows * scale)))),
                     0, 0, ::cv::INTER_AREA);
    }
    FeatureExtractor::Settings settings;
    // Fewer features on the small levels: they hold less detail. A busy card fills every cell up
    // to its share; more features than this add matching time to every detection (each frame
    // feature is compared with every feature of every loaded target) without finding the card in
    // more frames.
    settings.maxFeatures = std::max(60, static_cast<int>(std::lround(240 * std::sqrt(scale))));
    settings.gridCells = 6;
    FeatureExtractor extractor(settings);
    ::cv::Mat descriptors;
    extractor.Extract(image, level.points, descriptors);
    // Taken from the rounded width instead of 1 / scale: 640 at scale 0.707 becomes 453 wide, so
    // the factor is 640 / 453. It serves y too, where the height may have rounded differently; the
    // clamps catch what lands past an edge.
    const float toReference = static_cast<float>(reference.cols) / image.cols;
    for (::cv::KeyPoint& point : level.points) {
        point.pt *= toReference;
        point.pt.x = std::clamp(point.pt.x, 0.0f, static_cast<float>(reference.cols));
        point.pt.y = std::clamp(point.pt.y, 0.0f, static_cast<float>(reference.rows));
        point.size *= toReference;
        // The octave here means the index of the level, which Decode restores from the order of
        // the levels.
        point.octave = levelIndex;
    }
    level.descriptors = descriptors.empty()
                            ? ::cv::Mat(0, TrackerDataFile::DESCRIPTOR_BYTES, CV_8UC1)
                            : descriptors;
    return level;
}

bool TargetBuilder::Build(const ::cv::Mat& image, const std::string& name, float widthMm,
                          TrackerData& data, std::string& error) {
    if (image.empty() || image.depth() != CV_8U) {
        error = "the card image is empty or not an 8-bit image";
        return false;
    }
    TrackerData result;
    result.name = name;
    result.widthMm = widthMm;
    result.reference = MakeReference(image);
    // Measured after the reduction: a 6400x500 strip shrinks to 640x50 and is refused.
    if (std::min(result.reference.cols, result.reference.rows) < MIN_REFERENCE_SIDE) {
        error = "the card image is too small (" + std::to_string(image.cols) + "x" +
                std::to_string(image.rows) + "); use at least 64 pixels a side";
        return false;
    }
    for (int l = 0; l < LEVELS; ++l) {
        // Gives 1, 0.707, 0.5, 0.354, 0.25 and 0.177.
        const float scale = static_cast<float>(std::pow(2.0, -0.5 * l));
        result.levels.push_back(ExtractLevel(result.reference, scale, l));
    }
    if (std::string problem = TrackerDataFile::Validate(result); !problem.empty()) {
        error = problem;
        return false;
    }
    data = std::move(result);
    return true;
}

}  // namespace tracking::cv
