#pragma once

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

}  // namespace tracking_test
