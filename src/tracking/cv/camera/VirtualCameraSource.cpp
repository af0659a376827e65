/*
 * Renders a synthetic camera picture of cards lying on a desk, together with the true corners and
 * visibility of each card. Open checks the options, loads the card images, builds a series of
 * shrunken copies of each and prepares the desk, the noise pool and the motion path. Read turns
 * the frame index into a time; drawing, blur and truth all take their geometry from CardHomography
 * at such times, which keeps picture and truth in agreement. Open must succeed before Read
 * delivers anything, and _cards and _cardImages must stay in the same order because TruthAt pairs
 * them by index.
 */
#include "tracking/cv/camera/VirtualCameraSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/camera/AssetLocator.h"
#include "tracking/cv/camera/DeskTexture.h"
#include "tracking/cv/camera/ImageFileHeader.h"
#include "tracking/cv/camera/ImageFileReader.h"
#include "tracking/cv/camera/SourceIntrinsics.h"

namespace tracking::cv {

namespace {

constexpr double TWO_PI = 2.0 * CV_PI;
// The shrunken copies of a card stop before one would be narrower than this many pixels.
constexpr int MIN_LEVEL_WIDTH = 24;

::cv::Matx33d Translation(double x, double y) {
    return {1, 0, x, 0, 1, y, 0, 0, 1};
}

}  // namespace

// [SECTION] set-up

VirtualCameraSource::VirtualCameraSource(VirtualCameraOptions options)
    : _options(std::move(options)) {}

// Closes first, so opening again starts from frame 0 with nothing left over. _open is set last:
// after any failure Read still returns false.
bool VirtualCameraSource::Open(std::string& error) {
    Close();
    const VirtualCameraOptions& o = _options;
    const std::string what = "virtual camera";
    if (!FrameSizeAllowed(o.frameSize)) {
        error = what + ": a frame size of " + std::to_string(o.frameSize.width) + "x" +
                std::to_string(o.frameSize.height) + " is not usable; choose " + FRAME_SIZE_LIMITS;
        return false;
    }
    // This and the next range checks are written as "not inside the range" so that NaN is refused
    // as well.
    if (!(o.fps > 0.0 && o.fps <= 1000.0)) {
        error = what + ": a frame rate of " + std::to_string(o.fps) +
                " is not usable; choose "
                "more than 0 and at most 1000 frames per second";
        return false;
    }
    if (!(o.horizontalFovDegrees > 1.0 && o.horizontalFovDegrees < 170.0)) {
        error = what + ": a field of view of " + std::to_string(o.horizontalFovDegrees) +
                " degrees is not usable; choose between 1 and 170";
        return false;
    }
    if (!(o.noise >= 0.0 && o.noise <= 100.0) || !(o.blur >= 0.0 && o.blur <= 4.0) ||
        !(o.light >= 0.0 && o.light <= 4.0) || !(o.speed >= 0.0 && o.speed <= 100.0) ||
        !(o.visibleFraction >= 0.0 && o.visibleFraction <= 1.0)) {
        error = what +
                ": noise must lie in [0, 100], blur and light in [0, 4], speed in "
                "[0, 100] and the visible fraction in [0, 1]";
        return false;
    }
    if (o.frameCount < 0) {
        error = what + ": the frame count must be 0 (endless) or more";
        return false;
    }
    if (!LoadCards(error)) {
        return false;
    }
    for (const VirtualCard& vc : _cardImages) {
        Card card;
        card.size = vc.image.size();
        ::cv::Mat bgra;
        ::cv::cvtColor(vc.image, bgra, ::cv::COLOR_BGR2BGRA);
        // Level 0 is the full image. The conversion gives it an alpha of 255 everywhere, which
        // DrawCard later reads as coverage after warping.
        Level base{bgra, ::cv::Matx33d::eye(), 1.0};
        card.levels.push_back(base);
        for (int k = 1;; ++k) {
            // Each level is 1/sqrt(2) the size of the one before. A card 400 pixels wide gets
            // levels 283, 200, 141, 100 and so on down to 25; the next would be 18, below the
            // minimum.
            const double s = std::pow(0.5, 0.5 * k);
            const ::cv::Size size(static_cast<int>(std::lround(card.size.width * s)),
                                  static_cast<int>(std::lround(card.size.height * s)));
            if (size.width < MIN_LEVEL_WIDTH || size.height < 2) {
                break;
            }
            Level level;
            ::cv::resize(bgra, level.bgra, size, 0, 0, ::cv::INTER_AREA);
            // Resizing maps level pixel centre x to (x + 0.5) * w / wl - 0.5 of the full card.
            const double sx = static_cast<double>(card.size.width) / size.width;
            // The factors come from the rounded level size, not from `s`, so the level's edges
            // line up with those of the full card. For 400 to 200 pixels the factor is 2, and
            // level pixel 0 maps to 0.5.
            const double sy = static_cast<double>(card.size.height) / size.height;
            level.toBase = {sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1};
            level.scale = 1.0 / sx;
            card.levels.push_back(level);
        }
        _cards.push_back(std::move(card));
    }
    // Has to follow the loop above, because the motion path is built for the number of entries in
    // _cards.
    PrepareFrame();
    _index = 0;
    _open = true;
    return true;
}

// Builds everything that depends on the frame size, and so runs again when SetUpright turns the
// frame. It reads the size of _cards, which must be filled by then.
void VirtualCameraSource::PrepareFrame() {
    const VirtualCameraOptions& o = _options;
    _desk = DeskTexture::Make(o.frameSize, o.desk, o.seed);
    // With noise 0 the pool stays empty, which Finish takes to mean no noise.
    _noise.release();
    if (o.noise > 0.0) {
        // Twice the frame in each direction; every frame reads a window of it.
        ::cv::RNG rng(o.seed ^ 0x51ed270b4a3c9e17ull);
        // Floats, because the noise is centred on zero and its negative half must survive until it
        // is added. A 640x480 frame gets a pool of 1280x960.
        _noise.create(2 * o.frameSize.height, 2 * o.frameSize.width, CV_32FC3);
        rng.fill(_noise, ::cv::RNG::NORMAL, 0.0, o.noise);
    }
    _path =
        VirtualMotionPath(o.motion, static_cast<int>(_cards.size()), o.frameSize, o.speed, o.seed);
}

void VirtualCameraSource::SetUpright(bool upright) {
    ::cv::Size& size = _options.frameSize;
    // A square frame, or one already turned the right way, is left alone, so repeating a call
    // changes nothing.
    if (size.width == size.height || (size.height > size.width) == upright) {
        return;
    }
    // The same lens turned a quarter: the focal length stays, so the field of view across the
    // picture becomes the one it had from top to bottom.
    const double halfFov = 0.5 * _options.horizontalFovDegrees * CV_PI / 180.0;
    // Has to be computed before the swap, since `size` refers to the option itself. 640x480 at 60
    // degrees gives about 554 pixels; the upright width of 480 then spans about 46.8 degrees.
    const double focal = 0.5 * size.width / std::tan(halfFov);
    std::swap(size.width, size.height);
    _options.horizontalFovDegrees = 2.0 * std::atan(0.5 * size.width / focal) * 180.0 / CV_PI;
    // When closed there is nothing to rebuild, as Open prepares the frame from the changed
    // options. When open, the cards and the frame index are kept and the stream goes on in the new
    // shape.
    if (_open) {
        PrepareFrame();
    }
}

// Fills _cardImages in drawing order, either from the images in the options or from files. Open
// builds _cards from this list, so entry i means the same card in both.
bool VirtualCameraSource::LoadCards(std::string& error) {
    _cardImages.clear();
    if (!_options.cardImages.empty()) {
        std::set<std::string> names;
        for (const VirtualCard& c : _options.cardImages) {
            if (c.image.empty() || c.image.type() != CV_8UC3 || c.image.cols < 8 ||
                c.image.rows < 8) {
                error = "virtual camera: the card image for \"" + c.name +
                        "\" is not an 8-bit BGR image of at least 8x8 pixels";
                return false;
            }
            // insert reports false for a name already in the set. Names become the targets in the
            // truth, where two equal ones could not be told apart.
            if (c.name.empty() || !names.insert(c.name).second) {
                error = "virtual camera: every card needs its own, non-empty target name (\"" +
                        c.name + "\" is empty or given twice)";
                return false;
            }
            // Copying a cv::Mat shares its pixels, so the stored card still refers to the image
            // data held in the options.
            _cardImages.push_back(c);
        }
        return true;
    }
    if (_options.cards.empty()) {
        error = "virtual camera: no cards to draw; name at least one, e.g. trex";
        return false;
    }
    std::string folder = _options.cardDirectory;
    // The first card's file stands in for the whole set when looking for the assets folder; the
    // loop below checks each card by itself.
    const std::string probe = "cards/" + _options.cards.front() + "_card.png";
    // A folder given in the options is used as it stands. One found through the probe is the
    // parent of "cards", so that part is added.
    if (folder.empty()) {
        const std::string assets = AssetLocator::Find(probe);
        if (assets.empty()) {
            std::ostringstream msg;
            msg << "virtual camera: cannot find the card image " << probe
                << " in an assets folder (looked in";
            for (const std::string& f : AssetLocator::CandidateFolders()) {
                msg << " " << f;
            }
            msg << "); set MORVANTA_ASSETS_DIR to the project's assets folder";
            error = msg.str();
            return false;
        }
        folder = assets + "/cards";
    }
    std::set<std::string> names;
    for (const std::string& name : _options.cards) {
        if (!names.insert(name).second) {
            error = "virtual camera: the card \"" + name + "\" is named twice; name each once";
            return false;
        }
        const std::string path = folder + "/" + name + "_card.png";
        std::error_code ec;
        // With the error_code overload, a path whose status cannot be read counts as missing
        // instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) {
            error = "virtual camera: there is no card image " + path +
                    "; check the card name (trex, spinosaurus) and the cards folder";
            _cardImages.clear();
            return false;
        }
        // A card image from a folder the user named is checked from its header first, as a
        // folder camera's images are: a huge one is refused before its pixels take memory.
        ::cv::Size declared;
        std::string why;
        if (!ImageFileHeader::CheckDecodable(path, declared, why)) {
            error = "virtual camera: " + why;
            _cardImages.clear();
            return false;
        }
        ::cv::Mat image;
        if (!ImageFileReader::ReadBgr(path, image, why)) {
            error = "virtual camera: cannot read the card image " + path + " as a picture (" + why +
                    "); draw the cards again with morvanta-cards";
            _cardImages.clear();
            return false;
        }
        _cardImages.push_back({name, image});
    }
    return true;
}

// Drops the loaded data but keeps the options and the zoom, so a later Open shows the same stream
// again from its first frame.
void VirtualCameraSource::Close() {
    _open = false;
    _cards.clear();
    _cardImages.clear();
    _desk.release();
    _noise.release();
    _index = 0;
}

// Zoom multiplies the focal lengths and leaves the principal point in place. At 640 pixels, 60
// degrees and zoom 2, fx is about 1109 while cx stays 319.5.
CameraIntrinsics VirtualCameraSource::Intrinsics() const {
    CameraIntrinsics k =
        SourceIntrinsics::FromFieldOfView(_options.frameSize, _options.horizontalFovDegrees);
    k.fx *= _zoom;
    k.fy *= _zoom;
    return k;
}

std::string VirtualCameraSource::Describe() const {
    std::ostringstream out;
    out << "virtual camera (" << VirtualMotionName(_options.motion) << ", seed " << _options.seed
        << ", " << _options.frameSize.width << "x" << _options.frameSize.height << ")";
    return out.str();
}

bool VirtualCameraSource::SetZoom(float zoom) {
    // Clamping would let NaN through, because its comparisons are all false. Any other value is
    // pulled into the range and counts as success.
    if (std::isnan(zoom)) {
        return false;
    }
    _zoom = std::clamp(zoom, 1.0f, MAX_ZOOM);
    return true;
}

// [SECTION] geometry and truth

::cv::Matx33d VirtualCameraSource::CardHomography(size_t card, double seconds) const {
    // DrawCard, BlurSamples and TruthAt all get a card's place from here; a change to the geometry
    // made anywhere else would separate the picture from its truth.
    const VirtualCardPose pose = _path.PoseAt(static_cast<int>(card), seconds);
    // Zooming scales about the principal point, which is where the path's pixels are measured
    // from too: a pose keeps its meaning at every zoom.
    CameraIntrinsics k = Intrinsics();
    VirtualCardPose zoomed = pose;
    // With cx 319.5 and zoom 2, a centre at 400 moves to 319.5 + 2 * 80.5 = 480.5, and the card's
    // width share doubles too.
    zoomed.centre.x = k.cx + _zoom * (pose.centre.x - k.cx);
    zoomed.centre.y = k.cy + _zoom * (pose.centre.y - k.cy);
    zoomed.widthFraction = pose.widthFraction * _zoom;
    return VirtualMotionPath::Homography(zoomed, _cards[card].size, k, _options.frameSize);
}

std::vector<::cv::Point> VirtualCameraSource::OccluderPolygon(double seconds) const {
    // A finger from below the bottom edge, its tip above the middle, crossing every 5 s.
    const double w = _options.frameSize.width, h = _options.frameSize.height;
    // The 0.1 is a head start: at time 0 the tip is at -0.02 of the width, just outside the left
    // edge. A sweep runs from -0.15 to 1.15 widths, so the jump back happens with the tip out of
    // the picture.
    double cycle = std::fmod(seconds / 5.0 + 0.1, 1.0);
    const double x = w * (-0.15 + 1.3 * cycle);
    const double tipY = h * (0.38 + 0.06 * std::sin(TWO_PI * seconds / 3.0));
    const double radius = 0.055 * w;
    const double angle = 0.25;  // leaning, in radians from upright
    // Unit vector from the base to the tip. Image y grows downwards, hence the minus sign for
    // pointing up.
    const double dx = std::sin(angle), dy = -std::cos(angle);
    // Reaches past the bottom edge so that the flat base never shows. At 640x480 with the tip at y
    // 182, the base lies near y 548.
    const double length = (h - tipY) / std::cos(angle) + radius * 2;
    const ::cv::Point2d tip(x, tipY);
    const ::cv::Point2d base = tip - ::cv::Point2d(dx, dy) * length;
    std::vector<::cv::Point> poly;
    const int steps = 12;
    const double a0 = std::atan2(dy, dx);
    // Thirteen points on a half circle form the round tip, from one side of the finger to the
    // other.
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 - CV_PI / 2 + CV_PI * i / steps;
        poly.emplace_back(
            ::cv::Point2d(tip.x + radius * std::cos(a), tip.y + radius * std::sin(a)) * 16.0);
    }
    // This is the side on which the half circle ends, so base + side has to come first. The other
    // order would cross the outline, and fillConvexPoly needs a convex one.
    const ::cv::Point2d side(-dy * radius, dx * radius);
    poly.emplace_back((base + side) * 16.0);
    poly.emplace_back((base - side) * 16.0);
    return poly;  // in 1/16 pixel, for drawing with 4 bits of sub-pixel precision
}

// Paints a map of which object owns each pixel and counts what is left of each card. Returns an
// empty list while the source is closed.
std::vector<GroundTruth> VirtualCameraSource::TruthAt(double seconds) const {
    std::vector<GroundTruth> truth;
    if (!_open) {
        return truth;
    }
    // Who is seen where: later cards cover earlier ones, the finger covers all.
    ::cv::Mat owner(_options.frameSize, CV_8U, ::cv::Scalar(0));
    std::vector<std::array<::cv::Point2f, 4>> corners;
    // In the map 0 is the desk, i + 1 is card i and 255 is the finger. The painting order must
    // match the drawing order in Compose.
    for (size_t i = 0; i < _cards.size(); ++i) {
        corners.push_back(VirtualMotionPath::Corners(CardHomography(i, seconds), _cards[i].size));
        std::vector<::cv::Point> quad;
        for (const ::cv::Point2f& p : corners.back()) {
            // A strongly tilted card can have corners very far away. The limit keeps the value,
            // times 16 for the 4 fractional bits, inside an int.
            const float limit = 1e6f;
            quad.emplace_back(static_cast<int>(std::lround(std::clamp(p.x, -limit, limit) * 16)),
                              static_cast<int>(std::lround(std::clamp(p.y, -limit, limit) * 16)));
        }
        ::cv::fillConvexPoly(owner, quad, ::cv::Scalar(static_cast<double>(i + 1)), ::cv::LINE_8,
                             4);
    }
    if (_options.occlusion) {
        ::cv::fillConvexPoly(owner, OccluderPolygon(seconds), ::cv::Scalar(255), ::cv::LINE_8, 4);
    }
    for (size_t i = 0; i < _cards.size(); ++i) {
        GroundTruth g;
        g.target = _cardImages[i].name;
        g.corners = corners[i];
        const std::vector<::cv::Point2f> quad(corners[i].begin(), corners[i].end());
        const double area = ::cv::contourArea(quad);
        const double seen = ::cv::countNonZero(owner == static_cast<int>(i + 1));
        // `area` is that of the whole card, including what lies outside the frame, while `seen`
        // counts only uncovered pixels inside it. A card of 20000 pixels with a fraction of 0.5
        // needs 10000 seen. The test for more than 1 pixel keeps a collapsed card from counting
        // when the fraction is 0.
        g.visible = area > 1.0 && seen >= _options.visibleFraction * area;
        truth.push_back(g);
    }
    return truth;
}

// [SECTION] drawing

void VirtualCameraSource::DrawCard(::cv::Mat& frame, const Card& card,
                                   const ::cv::Matx33d& h) const {
    const std::array<::cv::Point2f, 4> corners = VirtualMotionPath::Corners(h, card.size);
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const ::cv::Point2f& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const ::cv::Rect frameRect(0, 0, frame.cols, frame.rows);
    const float big = 1e6f;
    // Converting a float beyond the range of int is undefined, so far-off corners are limited
    // before the box is made.
    minX = std::clamp(minX, -big, big), maxX = std::clamp(maxX, -big, big);
    minY = std::clamp(minY, -big, big), maxY = std::clamp(maxY, -big, big);
    // Leaves a margin for the soft edge of bilinear sampling. Corners from 10.4 to 20.2 give a box
    // starting at 9 and 14 wide, so it covers pixels 9 to 22.
    const ::cv::Rect box(static_cast<int>(std::floor(minX)) - 1,
                         static_cast<int>(std::floor(minY)) - 1,
                         static_cast<int>(std::ceil(maxX) - std::floor(minX)) + 3,
                         static_cast<int>(std::ceil(maxY) - std::floor(minY)) + 3);
    const ::cv::Rect roi = box & frameRect;
    if (roi.empty()) {
        return;
    }
    // Pick the finest level that is still no finer than the card appears, so that bilinear
    // sampling never skips texels (no aliasing), and the card stays as sharp as it can be.
    const std::vector<::cv::Point2f> quad(corners.begin(), corners.end());
    // The square root turns an area ratio into a length ratio: a 400x600 card drawn over 100x150
    // pixels appears at 0.25.
    const double apparent =
        std::sqrt(::cv::contourArea(quad) / (double(card.size.width) * card.size.height));
    size_t pick = 0;
    // Relies on the levels being sorted from large to small, and stops at the last one whose scale
    // is at least `apparent`. With 0.3 and scales of about 1, 0.71, 0.5, 0.35 and 0.25 it takes
    // 0.35. A card drawn larger than its image stays at level 0.
    while (pick + 1 < card.levels.size() && card.levels[pick + 1].scale >= apparent) {
        ++pick;
    }
    const Level& level = card.levels[pick];
    // Read from right to left: level pixel to full card, card to frame, frame to the patch, whose
    // origin is the corner of `roi`.
    const ::cv::Matx33d toRoi = Translation(-roi.x, -roi.y) * h * level.toBase;
    ::cv::Mat patch;
    ::cv::warpPerspective(level.bgra, patch, toRoi, roi.size(), ::cv::INTER_LINEAR,
                          ::cv::BORDER_CONSTANT, ::cv::Scalar(0, 0, 0, 0));
    // The warped colour is already weighted by coverage (the border is transparent black).
    ::cv::Mat target = frame(roi);
    for (int y = 0; y < roi.height; ++y) {
        const ::cv::Vec4b* src = patch.ptr<::cv::Vec4b>(y);
        ::cv::Vec3b* dst = target.ptr<::cv::Vec3b>(y);
        for (int x = 0; x < roi.width; ++x) {
            const int a = src[x][3];
            if (a == 0) {
                continue;
            }
            if (a == 255) {
                dst[x] = ::cv::Vec3b(src[x][0], src[x][1], src[x][2]);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // The source colour is not multiplied by alpha again, as it already carries it.
                // For alpha 128, source 100 and background 200 this gives 100 + (200 * 127 + 127)
                // / 255 = 200. Adding 127 rounds to nearest, and the min stops a rounding excess
                // from wrapping around.
                dst[x][c] = static_cast<uchar>(
                    std::min(255, src[x][c] + (dst[x][c] * (255 - a) + 127) / 255));
            }
        }
    }
}

// Copying the desk first wipes whatever `frame` held, which lets Read reuse one image for all the
// moments of an exposure.
void VirtualCameraSource::Compose(double seconds, ::cv::Mat& frame) const {
    _desk.copyTo(frame);
    for (size_t i = 0; i < _cards.size(); ++i) {
        DrawCard(frame, _cards[i], CardHomography(i, seconds));
    }
    if (_options.occlusion) {
        const std::vector<::cv::Point> finger = OccluderPolygon(seconds);
        ::cv::fillConvexPoly(frame, finger, ::cv::Scalar(120, 150, 205), ::cv::LINE_AA, 4);
        ::cv::polylines(frame, finger, true, ::cv::Scalar(80, 105, 150), 2, ::cv::LINE_AA, 4);
    }
}

// Estimates the largest movement during the exposure from the card corners at its start and end,
// and from the finger's speed.
int VirtualCameraSource::BlurSamples(double seconds) const {
    if (_options.blur <= 0.0) {
        return 1;
    }
    // Enough moments that neighbouring ones are at most about a pixel apart.
    const double exposure = _options.blur / _options.fps;
    double travel = 0.0;
    for (size_t i = 0; i < _cards.size(); ++i) {
        const auto a =
            VirtualMotionPath::Corners(CardHomography(i, seconds - 0.5 * exposure), _cards[i].size);
        const auto b =
            VirtualMotionPath::Corners(CardHomography(i, seconds + 0.5 * exposure), _cards[i].size);
        for (int c = 0; c < 4; ++c) {
            travel = std::max(travel, static_cast<double>(::cv::norm(a[c] - b[c])));
        }
    }
    if (_options.occlusion) {
        // The finger covers 1.3 widths in 5 s. At 640 pixels, 30 frames per second and blur 0.5
        // that is about 2.8 pixels in an exposure.
        travel = std::max(travel, 1.3 * _options.frameSize.width * exposure / 5.0);
    }
    // A travel of 4.2 pixels gives 6 moments with 5 gaps of 0.84. No travel gives 1, which Read
    // draws without averaging. The cap of 16 bounds the cost, so beyond 15 pixels the gaps grow
    // past one pixel.
    return std::clamp(static_cast<int>(std::ceil(travel)) + 1, 1, 16);
}

void VirtualCameraSource::Finish(const ::cv::Mat& accumulated, double weight, double seconds,
                                 int64_t index, ::cv::Mat& out) const {
    // Light: overall brightness and a sideways gradient drift slowly; a little vignetting.
    const double l = _options.light;
    // `weight` is folded into the gain, so a sum of several moments is averaged and lit in one
    // multiplication. With light 0, the gain is the weight alone and the gradients and vignette
    // vanish.
    const float gain =
        static_cast<float>(weight * (1.0 + 0.12 * l * std::sin(TWO_PI * seconds / 11.0)));
    const float gx = static_cast<float>(0.22 * l * std::sin(TWO_PI * seconds / 17.0 + 1.0));
    const float gy = static_cast<float>(0.15 * l * std::cos(TWO_PI * seconds / 13.0));
    // Does not grow past light 1. In a corner nx and ny are both about 0.5, so the picture loses
    // at most about 9 percent there.
    const float vignette = static_cast<float>(0.18 * std::min(1.0, l));
    const int w = accumulated.cols, h = accumulated.rows;
    std::vector<float> nx(w);
    for (int x = 0; x < w; ++x) {
        nx[x] = (x - 0.5f * w) / w;
    }
    // Noise: a window of the noise pool at a place that depends on the seed and the frame.
    const ::cv::Vec3f* noiseRow = nullptr;
    int noiseX = 0, noiseY = 0;
    if (!_noise.empty()) {
        ::cv::RNG rng(_options.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(index) + 1);
        // The upper bound of uniform is exclusive, so the + 1 admits the last place where the
        // window still fits. The generator is seeded anew for each index, so a frame's noise does
        // not depend on which frames were drawn before.
        noiseX = rng.uniform(0, _noise.cols - w + 1);
        noiseY = rng.uniform(0, _noise.rows - h + 1);
    }
    // create keeps a buffer that already has this size and type, so a caller who passes the same
    // frame again gets its pixels overwritten, along with any shallow copy.
    out.create(h, w, CV_8UC3);
    // Read hands over either one 8-bit picture or a float sum of several; exactly one of the two
    // row pointers below is set.
    const bool isFloat = accumulated.depth() == CV_32F;
    for (int y = 0; y < h; ++y) {
        const float ny = (y - 0.5f * h) / h;
        ::cv::Vec3b* dst = out.ptr<::cv::Vec3b>(y);
        if (!_noise.empty()) {
            noiseRow = _noise.ptr<::cv::Vec3f>(noiseY + y) + noiseX;
        }
        const ::cv::Vec3f* srcF = isFloat ? accumulated.ptr<::cv::Vec3f>(y) : nullptr;
        const ::cv::Vec3b* srcB = isFloat ? nullptr : accumulated.ptr<::cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            const float g = gain * (1.0f + gx * nx[x] + gy * ny) *
                            (1.0f - vignette * (nx[x] * nx[x] + ny * ny));
            for (int c = 0; c < 3; ++c) {
                const float v = srcF ? srcF[x][c] : srcB[x][c];
                // Noise is added after the lighting, so its strength is the same in bright and
                // dark areas. The cast rounds and limits the result to 0 to 255.
                dst[x][c] = ::cv::saturate_cast<uchar>(v * g + (noiseRow ? noiseRow[x][c] : 0.0f));
            }
        }
    }
}

// Returns false without touching `frame` when the source is closed or the frame count is used up.
bool VirtualCameraSource::Read(CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    if (_options.frameCount > 0 && _index >= _options.frameCount) {
        return false;
    }
    // Computed from the index each time instead of adding up frame times, so rounding errors do
    // not build up in an endless stream.
    const double seconds = _index / _options.fps;
    const int samples = BlurSamples(seconds);
    ::cv::Mat drawn;
    if (samples == 1) {
        Compose(seconds, drawn);
        Finish(drawn, 1.0, seconds, _index, frame.image);
    } else {
        const double exposure = _options.blur / _options.fps;
        ::cv::Mat sum(_options.frameSize, CV_32FC3, ::cv::Scalar::all(0));
        for (int s = 0; s < samples; ++s) {
            // Spreads the moments evenly over an exposure centred on `seconds`: with 3 they lie at
            // -0.5, 0 and +0.5 of it. There are at least 2 in this branch, so the divisor is never
            // 0.
            const double at = seconds + exposure * (static_cast<double>(s) / (samples - 1) - 0.5);
            Compose(at, drawn);
            ::cv::accumulate(drawn, sum);
        }
        // Light and noise are applied once to the averaged picture. Adding noise to each moment
        // would let the averaging weaken it.
        Finish(sum, 1.0 / samples, seconds, _index, frame.image);
    }
    frame.index = _index;
    frame.seconds = seconds;
    // The truth is taken at the middle of the exposure, the moment around which the blur is
    // spread.
    frame.truth = TruthAt(seconds);
    ++_index;
    return true;
}

}  // namespace tracking::cv
