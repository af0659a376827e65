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
    // Share of a frame's time the picture was smeared over along the frame's own motion before
    // its last alignment (0: not smeared; all 0 when the reference models no blur).
    std::vector<double> exposure;
};

// How the reference is made (`Make`).
struct Method {
    // The second pass's picture from the best-correlated untorn frames of each quarter of the
    // video (two of each), not the best of the whole video.
    bool spread = false;
    // A third pass: each frame aligned on the picture smeared along the card's own motion
    // around that frame (from the frames before and after), for the share of a frame's time
    // that correlates best (tried from 0 to 1.25), twice.
    bool blurModel = false;
    // Pixels of what lies around the card kept in the picture the frames are aligned on (the
    // desk of a video lies in the card's plane; 0 for a card moving over a still desk).
    int margin = 24;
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
          const Method& method, Reference& reference, std::string& log);

// The best-correlated untorn frames of each of the video's quarters, `perQuarter` of each, in
// frame order.
std::vector<int> SpreadFrames(const Reference& reference, size_t perQuarter);

// How far the card moves around each frame: the largest corner distance between the frames
// before and after it, halved (frame pixels a frame).
std::vector<double> Motion(const std::vector<Quad>& corners);

// The reference as CSV: a header line "# card W H sharpest a b c ...", then
// "frame,x0,y0,x1,y1,x2,y2,x3,y3,rho,masked,exposure" (references without the last column are
// read too).
bool Write(const std::string& path, const Reference& reference, std::string& error);
bool Read(const std::string& path, Reference& reference, std::string& error);

// Every frame small with the reference's outline drawn on it, and beside it the four corners
// enlarged, to check the reference by eye.
::cv::Mat ContactSheet(const std::vector<::cv::Mat>& frames, const Reference& reference);

// The card picture a tracker is given: the mean of the listed frames rectified (by default the
// reference's own picture's frames), without the desk around it.
::cv::Mat CardPicture(const std::vector<::cv::Mat>& frames, const Reference& reference,
                      const std::vector<int>& which = {});

}  // namespace real_video
