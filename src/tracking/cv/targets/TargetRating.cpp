/*
 * Turns a card image, or tracker data already built from one, into a score out of 5 with reasons
 * in plain sentences. An image is first built into tracker data, then both ways in share the same
 * path: cheap checks for contrast and feature count, then trial views, whose share of success sets
 * the score. Later steps can only lower that score. Reasons gather along the way, the gravest
 * pushed to the front, and the summary joins them in that order.
 */
#include "tracking/cv/targets/TargetRating.h"

#include <algorithm>
#include <cstdio>

#include <opencv2/features2d.hpp>

#include "tracking/cv/targets/TargetBuilder.h"

namespace tracking::cv {

namespace {

// `format` must hold exactly one floating-point conversion, so counts are printed with %.0f. Text
// beyond 199 characters is cut off.
std::string Format(const char* format, double value) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Grey spread below which a picture holds nothing to find it by.
constexpr double FLAT_CONTRAST = 2.0;
// Features below which the detector cannot match the card at all (it needs 15 that agree).
constexpr int MIN_FEATURES = 15;

// Share of the full-size level's features with a near-identical twin elsewhere on the card: a
// repeated motif, which the detector cannot tell apart (and so leaves out).
double Repetitiveness(const TrackerData& data) {
    if (data.levels.empty() || data.levels[0].descriptors.rows < 3) {
        return 0.0;
    }
    const FeatureLevel& level = data.levels[0];
    ::cv::BFMatcher matcher(::cv::NORM_HAMMING);
    std::vector<std::vector<::cv::DMatch>> matches;
    // The features are matched against themselves, so two neighbours are needed: one of them is
    // normally the feature itself at distance 0.
    matcher.knnMatch(level.descriptors, level.descriptors, matches, 2);
    int twins = 0;
    for (const auto& match : matches) {
        if (match.size() < 2) {
            continue;
        }
        // An exact duplicate also has distance 0 and may be listed before the feature itself, so
        // the self-match is recognised by index, not by position.
        const ::cv::DMatch& other = match[0].trainIdx == match[0].queryIdx ? match[1] : match[0];
        const double distance = ::cv::norm(level.points[static_cast<size_t>(other.queryIdx)].pt -
                                           level.points[static_cast<size_t>(other.trainIdx)].pt);
        // The separation test keeps neighbouring detections of one corner from counting as a
        // repeat: a descriptor distance of 12 counts at 100 pixels apart, but not at 3.
        twins += other.distance < 40.0f && distance > 8.0;
    }
    return static_cast<double>(twins) / level.descriptors.rows;
}

}  // namespace

TargetRating TargetRating::Rate(const ::cv::Mat& image) {
    TargetRating rating;
    if (image.empty()) {
        rating.reasons.push_back("the image is empty");
        return rating;
    }
    TrackerData data;
    std::string error;
    if (!TargetBuilder::Build(image, "rated", 100.0f, data, error)) {
        rating.reasons.push_back(error);
        return rating;
    }
    return Rate(data);
}

TargetRating TargetRating::Rate(const TrackerData& data) {
    TargetRating rating;
    ::cv::Scalar mean, deviation;
    ::cv::meanStdDev(data.reference, mean, deviation);
    rating.contrast = deviation[0];
    rating.features = static_cast<int>(data.FeatureCount());
    // Both early returns come before the trial, leaving the score at its initial value.
    if (rating.contrast < FLAT_CONTRAST) {
        rating.reasons.push_back(
            Format("the image is flat (grey spread %.1f): there is nothing to find it by",
                   rating.contrast));
        return rating;
    }
    if (rating.features < MIN_FEATURES) {
        rating.reasons.push_back(
            Format("it has almost no corners to find it by (%.0f features): add detail, text or "
                   "shapes",
                   rating.features));
        return rating;
    }

    rating.trial = TargetTrial::Run(data);
    rating.success = rating.trial.success;
    rating.error = rating.trial.error;
    int misplaced = 0;
    bool faceOn = false;
    for (const TargetTrial::Outcome& outcome : rating.trial.views) {
        // Compares addresses, so outcomes must point into the very container that Views() returns,
        // with the face-on view first in it.
        if (outcome.view == &TargetTrial::Views().front()) {
            faceOn = outcome.followed;
        }
        misplaced += outcome.misplaced;
        if (!outcome.followed) {
            rating.reasons.push_back(outcome.view->weakness);
        }
    }
    const double repeated = Repetitiveness(data);
    // Repetition is only reported when the trial suffered; a patterned card followed in 95% of
    // views draws no complaint.
    if (rating.success < 0.95 && repeated > 0.2) {
        rating.reasons.insert(rating.reasons.begin(),
                              Format("parts of it look alike (a repeated pattern: %.0f%% of its "
                                     "corners have a twin elsewhere), so they cannot be told "
                                     "apart; break the pattern up",
                                     repeated * 100.0));
    }
    // Inserted after the repetition reason, so it ends up ahead of it.
    if (misplaced > 0) {
        rating.reasons.insert(
            rating.reasons.begin(),
            Format("it is reported in the wrong place (more than 3 pixels off) in %.0f of the "
                   "views",
                   misplaced));
    }
    if (rating.success >= 0.95) {
        rating.score = 5;
    } else if (rating.success >= 0.8) {
        rating.score = 4;
    } else if (rating.success >= 0.65) {
        rating.score = 3;
    } else if (rating.success >= 0.5) {
        rating.score = 2;
    } else if (rating.success > 0.0) {
        rating.score = 1;
    }
    // Found, but not where it is: the dinosaur would float beside the card.
    if (rating.score > 0 && rating.error > 1.0) {
        // For example, success 0.96 with an error of 1.4 pixels drops from 5 to 4.
        --rating.score;
        rating.reasons.push_back(
            Format("its corners are found only roughly (%.1f pixels off in the middle): it needs "
                   "sharper, finer detail",
                   rating.error));
    }
    // A card the tracker cannot find even face on is of no use, however it does elsewhere.
    if (!faceOn) {
        rating.score = std::min(rating.score, MIN_USABLE_SCORE - 1);
    }
    // Keeps a zero score from reaching the summary without an explanation.
    if (rating.score == 0 && rating.reasons.empty()) {
        rating.reasons.push_back("the tracker found it in none of its trial views");
    }
    return rating;
}

std::string TargetRating::Summary() const {
    std::string out = "rating " + std::to_string(score) + "/5";
    for (size_t i = 0; i < reasons.size(); ++i) {
        out += (i == 0 ? ": " : "; ") + reasons[i];
    }
    return out;
}

}  // namespace tracking::cv
