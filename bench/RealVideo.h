#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// A real video of one flat printed card, and a reference of where the card is in each of its
// frames, made by a slow and careful method that shares no code with the tracker: the card's
// outline found in the first frame (its four edges fitted to sub-pixel edge points), the card and
// the desk around it rectified from that frame, and every frame aligned on that picture by OpenCV's
// enhanced correlation (ECC, full homography, coarse to fine, at full resolution), started from
// the frame before; then the picture is made again as the mean of the sharpest frames rectified,
// and every frame aligned once more on it. Bands of rows that do not look like the card after
// the alignment (a torn frame) are left out and the frame aligned again without them.
namespace real_video {

using Quad = std::array<::cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

struct Reference {
    ::cv::Size card;            // the reference picture's size, pixels
    std::vector<Quad> corners;  // of the card in each frame
    std::vector<double> rho;    // ECC correlation of each frame after its alignment
    std::vector<int> masked;    // rows left out of each frame's alignment (torn bands)
    std::vector<int> sharpest;  // frames whose mean is the reference picture
};

// Every frame of the video in grey. False with `error` when it cannot be read.
bool ReadFrames(const std::string& path, std::vector<::cv::Mat>& frames, std::string& error);

// The outline of the card in `grey`, a card darker or lighter than the desk it lies on: Otsu's
// threshold, the largest outline, its four sides fitted to the edge points along them. The top
// edge is the one given by `topLeft` (0 … 3, counted from the outline's topmost corner clockwise).
bool FindOutline(const ::cv::Mat& grey, int topLeft, Quad& corners);

// The reference picture (`size`) as the mean of `frames[k]` rectified by `corners[k]` for the
// listed k, with `margin` pixels of the desk around it (the desk lies in the card's plane).
::cv::Mat Rectified(const std::vector<::cv::Mat>& frames, const std::vector<Quad>& corners,
                    const std::vector<int>& which, ::cv::Size size, int margin);

// Makes the reference of `frames` from the card's outline in the first frame; `log` tells each
// frame's correlation.
bool Make(const std::vector<::cv::Mat>& frames, const Quad& first, ::cv::Size card,
          Reference& reference, std::string& log);

// The reference as CSV: a header line "# card W H sharpest a b c ...", then
// "frame,x0,y0,x1,y1,x2,y2,x3,y3,rho,masked".
bool Write(const std::string& path, const Reference& reference, std::string& error);
bool Read(const std::string& path, Reference& reference, std::string& error);

// Every frame small with the reference's outline drawn on it, and beside it the four corners
// enlarged, to check the reference by eye.
::cv::Mat ContactSheet(const std::vector<::cv::Mat>& frames, const Reference& reference);

// The card picture a tracker is given: the reference picture without the desk around it.
::cv::Mat CardPicture(const std::vector<::cv::Mat>& frames, const Reference& reference);

}  // namespace real_video
