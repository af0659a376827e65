#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// Nearest and second-nearest neighbours of 32-byte binary descriptors by Hamming distance, by
// brute force. Uses the processor's population-count instruction where it has one, which makes
// it several times faster than a generic matcher on a baseline x86-64 build.
class HammingMatcher {
public:
    struct Match {
        int best = -1;  // row in the train set
        int bestDistance = 257;
        int secondDistance = 257;
    };

    // One match per query row. Both sets: CV_8UC1, 32 columns.
    static void Match2(const ::cv::Mat& query, const ::cv::Mat& train, std::vector<Match>& out);
};

}  // namespace tracking::cv
