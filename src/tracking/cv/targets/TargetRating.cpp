/*
 * Scores a card image by measuring its grey contrast, the number of features, their spread over a
 * grid and how many of them look alike, on the same reference image the target builder would make.
 * Rate takes the measurements first, then adds up penalties, with a reason for each, and subtracts
 * the total from 5. Summary joins the score and the reasons into one line.
 */
#include "tracking/cv/targets/TargetRating.h"

#include <algorithm>
#include <cstdio>

#include <opencv2/features2d.hpp>

#include "tracking/cv/targets/TargetBuilder.h"
#include "tracking/cv/tracker/FeatureExtractor.h"

namespace tracking::cv {

namespace {

// `format` must hold one floating-point conversion, which is why the integer feature count is
// printed with %.0f. Text beyond 159 characters is cut off.
std::string Format(const char* format, double value) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

TargetRating TargetRating::Rate(const ::cv::Mat& image) {
    TargetRating rating;
    // The score and feature count keep their defaults of 0, so Trackable is false as well.
    if (image.empty()) {
        rating.reasons.push_back("the image is empty");
        return rating;
    }
    const ::cv::Mat reference = TargetBuilder::MakeReference(image);
    ::cv::Scalar mean, deviation;
    ::cv::meanStdDev(reference, mean, deviation);
    rating.contrast = deviation[0];

    FeatureExtractor::Settings settings;
    // More than the 240 the builder keeps at full size, so that the count can reach the 300 the
    // advice below asks for.
    settings.maxFeatures = 500;
    settings.gridCells = 6;
    settings.fastThreshold = 20;
    FeatureExtractor extractor(settings);
    std::vector<::cv::KeyPoint> points;
    ::cv::Mat descriptors;
    extractor.Extract(reference, points, descriptors);
    rating.features = static_cast<int>(points.size());

    constexpr int CELLS = 6;
    std::vector<bool> filled(CELLS * CELLS, false);
    for (const ::cv::KeyPoint& point : points) {
        // In a reference 600 pixels wide, x = 250 falls in column 2. The clamp puts a point right
        // on the edge, x = 600, in column 5 instead of 6.
        const int cx = std::clamp(static_cast<int>(point.pt.x * CELLS / reference.cols), 0, 5);
        const int cy = std::clamp(static_cast<int>(point.pt.y * CELLS / reference.rows), 0, 5);
        filled[static_cast<size_t>(cy * CELLS + cx)] = true;
    }
    rating.coverage =
        static_cast<double>(std::count(filled.begin(), filled.end(), true)) / (CELLS * CELLS);

    if (descriptors.rows >= 3) {
        ::cv::BFMatcher matcher(::cv::NORM_HAMMING);
        std::vector<std::vector<::cv::DMatch>> matches;
        // Matching the descriptors against themselves with two neighbours normally finds each
        // feature itself, at distance 0, and its closest other one.
        matcher.knnMatch(descriptors, descriptors, matches, 2);
        int twins = 0;
        for (const auto& match : matches) {
            // match[0] is the feature itself; a twin is another one within a few bits that sits
            // somewhere else (a repeated motif, not the same corner found twice).
            if (match.size() < 2) {
                continue;
            }
            // An exact copy also has distance 0 and may be listed first, so the feature itself is
            // recognised by its index, not by its place.
            const ::cv::DMatch& other =
                match[0].trainIdx == match[0].queryIdx ? match[1] : match[0];
            const double distance = ::cv::norm(points[static_cast<size_t>(other.queryIdx)].pt -
                                               points[static_cast<size_t>(other.trainIdx)].pt);
            // The first limit counts differing bits out of 256, the second is in reference pixels.
            if (other.distance < 40.0f && distance > 8.0) {
                ++twins;
            }
        }
        rating.repetitiveness = static_cast<double>(twins) / descriptors.rows;
    }

    // Contrast 25, 150 features and a repetitiveness of 0.2 cost one point each and leave 2 of 5,
    // given enough coverage. Very low contrast and too few features together already cost 6, hence
    // the clamp at the end.
    int penalty = 0;
    if (rating.contrast < 15.0) {
        penalty += 3;
        rating.reasons.push_back(
            Format("low contrast (grey spread %.1f, want 40 or more)", rating.contrast));
    } else if (rating.contrast < 30.0) {
        penalty += 1;
        rating.reasons.push_back(
            Format("low contrast (grey spread %.1f, want 40 or more)", rating.contrast));
    }
    if (rating.features < MIN_TRACKABLE_FEATURES) {
        penalty += 3;
        rating.reasons.push_back(
            Format("too few features (%.0f, want 300 or more): add detail, text or shapes",
                   rating.features));
    } else if (rating.features < 200) {
        penalty += 1;
        rating.reasons.push_back(
            Format("too few features (%.0f, want 300 or more): add detail, text or shapes",
                   rating.features));
    }
    // Left out below 60 features: that shortage has already cost three points, and so few features
    // leave cells empty anyway.
    if (rating.features >= 60 && rating.coverage < 0.6) {
        penalty += 1;
        rating.reasons.push_back(Format(
            "features cover only %.0f%% of the card: fill the empty areas", rating.coverage * 100));
    }
    if (rating.repetitiveness > 0.3) {
        penalty += 2;
        rating.reasons.push_back(
            Format("repetitive pattern (%.0f%% of features have a twin): break up repeated motifs",
                   rating.repetitiveness * 100));
    } else if (rating.repetitiveness > 0.12) {
        penalty += 1;
        rating.reasons.push_back(
            Format("repetitive pattern (%.0f%% of features have a twin): break up repeated motifs",
                   rating.repetitiveness * 100));
    }
    rating.score = std::clamp(5 - penalty, 0, 5);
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
