#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "support/SyntheticScene.h"
#include "tracking/cv/targets/TrackerData.h"

namespace tracking_test {

// The folder of the app's card pictures, which the virtual camera draws.
inline std::string ShippedCardsFolder() {
    return std::string(MORVANTA_ASSETS_DIR) + "/cards";
}

// The app's two cards (trex, spinosaurus) as tracker data, built once a run from their pictures.
inline const std::vector<tracking::cv::TrackerData>& ShippedCardTargets() {
    static const std::vector<tracking::cv::TrackerData> targets = [] {
        std::vector<tracking::cv::TrackerData> out;
        for (const char* name : {"trex", "spinosaurus"}) {
            const ::cv::Mat card =
                ::cv::imread(ShippedCardsFolder() + "/" + name + "_card.png", ::cv::IMREAD_COLOR);
            out.push_back(BuildTarget(card, name));
        }
        return out;
    }();
    return targets;
}

// The still end of the tracking bench's framed print behind glass: the shipped T. rex card in a
// light mat (frame 1900 of that long camera-like sequence), a window reflected on the glass over
// the card's left part, in grey, with where the card's corners truly are.
struct FramedPrintFrame {
    ::cv::Mat grey;  // empty when the file could not be read
    std::array<::cv::Point2f, 4> corners;
};
inline FramedPrintFrame FramedPrintWindow() {
    return {::cv::imread(std::string(MORVANTA_TEST_DATA_DIR) + "/tracker/framed-print-window.png",
                         ::cv::IMREAD_GRAYSCALE),
            {::cv::Point2f(174.662f, 140.930f), ::cv::Point2f(458.618f, 130.889f),
             ::cv::Point2f(461.149f, 326.359f), ::cv::Point2f(185.790f, 335.800f)}};
}

}  // namespace tracking_test
