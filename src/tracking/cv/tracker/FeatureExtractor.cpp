/*
 * Turns a grey image into keypoints and descriptors in three passes: ORB proposes candidates, a
 * grid quota picks among them so that they spread over the image, and ORB then describes the
 * chosen ones. Describing after the selection saves work on dropped candidates and gives one
 * descriptor row per final point.
 */
#include "tracking/cv/tracker/FeatureExtractor.h"

#include <algorithm>

namespace tracking::cv {

FeatureExtractor::FeatureExtractor(const Settings& settings) : _settings(settings) {
    // Twice the wanted number is requested, since the grid quota needs surplus candidates to
    // choose from.
    _orb = ::cv::ORB::create(settings.maxFeatures * 2, settings.levelScale, settings.levels,
                             /*edgeThreshold=*/19, /*firstLevel=*/0, /*WTA_K=*/2,
                             ::cv::ORB::FAST_SCORE, /*patchSize=*/31, settings.fastThreshold);
}

void FeatureExtractor::Extract(const ::cv::Mat& grey, std::vector<::cv::KeyPoint>& points,
                               ::cv::Mat& descriptors, const ::cv::Mat& mask) const {
    std::vector<::cv::KeyPoint> candidates;
    _orb->detect(grey, candidates, mask);
    const int cells = std::max(1, _settings.gridCells);
    // Rounded up: 500 features over 8 × 8 cells give 563 / 64 = 8 per cell, so 64 full cells keep
    // 512.
    const int perCell = std::max(1, (_settings.maxFeatures + cells * cells - 1) / (cells * cells));
    std::vector<std::vector<::cv::KeyPoint>> grid(static_cast<size_t>(cells * cells));
    for (const ::cv::KeyPoint& point : candidates) {
        const int cx = std::clamp(static_cast<int>(point.pt.x * cells / grey.cols), 0, cells - 1);
        const int cy = std::clamp(static_cast<int>(point.pt.y * cells / grey.rows), 0, cells - 1);
        grid[static_cast<size_t>(cy * cells + cx)].push_back(point);
    }
    points.clear();
    std::vector<::cv::KeyPoint> spare;
    for (auto& cell : grid) {
        std::sort(cell.begin(), cell.end(), [](const ::cv::KeyPoint& a, const ::cv::KeyPoint& b) {
            return a.response > b.response;
        });
        for (size_t i = 0; i < cell.size(); ++i) {
            (static_cast<int>(i) < perCell ? points : spare).push_back(cell[i]);
        }
    }
    // Cells without texture leave room: fill it with the strongest of the rest.
    if (static_cast<int>(points.size()) < _settings.maxFeatures && !spare.empty()) {
        std::sort(spare.begin(), spare.end(), [](const ::cv::KeyPoint& a, const ::cv::KeyPoint& b) {
            return a.response > b.response;
        });
        const size_t room = static_cast<size_t>(_settings.maxFeatures) - points.size();
        points.insert(points.end(), spare.begin(),
                      spare.begin() + static_cast<std::ptrdiff_t>(std::min(room, spare.size())));
    }
    // ORB removes points it cannot describe from the list, so `points` may shrink here but still
    // matches the descriptor rows.
    _orb->compute(grey, points, descriptors);
}

}  // namespace tracking::cv
