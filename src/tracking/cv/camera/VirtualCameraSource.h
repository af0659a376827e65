#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/VirtualCameraOptions.h"
#include "tracking/cv/camera/VirtualMotionPath.h"

namespace tracking::cv {

// A camera that films the cards moving over a desk, drawn frame by frame, and knows where each
// card truly is. Frames come from the seed and the frame index alone, so a run can be repeated
// exactly. Besides the motion path it draws a warm, slowly changing light with a gradient,
// motion blur (several moments of the exposure averaged), sensor noise, and optionally a finger
// that sweeps over the cards.
//
// Its zoom acts like a lens (the scene is drawn with a longer focal length), up to MAX_ZOOM.
class VirtualCameraSource : public CameraSource {
public:
    static constexpr float MAX_ZOOM = 4.0f;

    explicit VirtualCameraSource(VirtualCameraOptions options = {});

    // [SECTION] CameraSource
    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(CameraFrame& frame) override;
    bool Endless() const override { return _options.frameCount == 0; }
    ::cv::Size FrameSize() const override { return _options.frameSize; }
    CameraIntrinsics Intrinsics() const override;
    std::string Describe() const override;
    float MaxZoom() const override { return MAX_ZOOM; }
    bool SetZoom(float zoom) override;
    float Zoom() const override { return _zoom; }
    // The camera is fixed to the phone: upright, its picture is portrait (taller than wide),
    // turned, landscape, with the same lens. Turning swaps the frame size and frames the cards for
    // the new shape (one above the other in portrait, side by side in landscape); the frames of one
    // shape still come from the seed and the frame index alone.
    void SetUpright(bool upright) override;

    // [SECTION] what only the virtual camera can tell
    const VirtualCameraOptions& Options() const { return _options; }
    // The cards it draws, in drawing order; filled by Open.
    const std::vector<VirtualCard>& Cards() const { return _cardImages; }
    // Where every card is at `seconds` of source time, at the current zoom; needs Open.
    std::vector<GroundTruth> TruthAt(double seconds) const;
    // Card-image pixels to frame pixels for card `card` at `seconds`, at the current zoom.
    ::cv::Matx33d CardHomography(size_t card, double seconds) const;

private:
    struct Level {
        ::cv::Mat bgra;        // the card with an opaque alpha channel
        ::cv::Matx33d toBase;  // level pixels to full-size card pixels
        double scale = 1.0;    // level width over full width
    };
    struct Card {
        ::cv::Size size;
        std::vector<Level> levels;  // each about 1/sqrt(2) of the one before
    };

    bool LoadCards(std::string& error);
    // The desk, the noise pool and the motion path for the frame size in force.
    void PrepareFrame();
    void Compose(double seconds, ::cv::Mat& frame) const;
    void DrawCard(::cv::Mat& frame, const Card& card, const ::cv::Matx33d& h) const;
    std::vector<::cv::Point> OccluderPolygon(double seconds) const;
    int BlurSamples(double seconds) const;
    void Finish(const ::cv::Mat& accumulated, double weight, double seconds, int64_t index,
                ::cv::Mat& out) const;

    VirtualCameraOptions _options;
    bool _open = false;
    float _zoom = 1.0f;
    int64_t _index = 0;
    std::vector<VirtualCard> _cardImages;
    std::vector<Card> _cards;
    ::cv::Mat _desk;
    ::cv::Mat _noise;  // a pool of sensor noise, drawn once from the seed
    VirtualMotionPath _path;
};

}  // namespace tracking::cv
