#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/tracker/SparseTemplate.h"

namespace tracking::cv {

// One frame in grey at full size and at halves, shared by everything that works on the frame.
// Level k pixel (x, y) lies at (x, y) · 2^k in the full frame (every second pixel centre is kept);
// each level is the one below it as OpenCV's pyrDown makes it, to the byte.
//
// The halves are made only where they are read, and only once per frame however many targets
// read them: `Level` makes a whole level, `Part` gives a level whose pixels are made as an
// alignment asks for them (a card covers part of the frame). Their buffers are kept from frame to
// frame: no allocation a frame once the frame's size is set. A pixel is never handed out before
// it is made from this frame.
class FramePyramid {
public:
    static constexpr int MAX_LEVELS = 4;

    FramePyramid() = default;
    explicit FramePyramid(const ::cv::Mat& grey) { Reset(grey); }
    // Not copied: a copy would share its buffers. Moved, its levels point back at it again when
    // they are next handed out.
    FramePyramid(const FramePyramid&) = delete;
    FramePyramid& operator=(const FramePyramid&) = delete;
    FramePyramid(FramePyramid&&) = default;
    FramePyramid& operator=(FramePyramid&&) = default;

    // The pyramid is of this frame now (8-bit grey; its pixels are not copied and must stay as
    // they are while the pyramid is used); nothing of the last frame's halves is kept but their
    // buffers. An empty frame leaves every level empty.
    void Reset(const ::cv::Mat& grey);

    // Level 0 is the frame itself; `level` is clamped to 0 … MAX_LEVELS - 1. Made whole.
    const ::cv::Mat& Level(int level);
    // The level (clamped as above) whose pixels are made when asked for: for
    // SparseTemplate::Align, which asks for what it reads. Its picture has the level's size;
    // pixels outside its `made` rectangle are not of this frame.
    FramePart& Part(int level);
    ::cv::Size Size() const { return _frame.size(); }
    // The size of a level, made or not.
    ::cv::Size LevelSize(int level) const;

private:
    class Lazy : public FramePart {
    public:
        void Need(const ::cv::Rect& wanted) override { _owner->Make(_level, wanted); }
        FramePyramid* _owner = nullptr;
        int _level = 0;
    };

    // Makes the pixels of `wanted` on `level` (clipped to it), and what they are made of below.
    void Make(int level, ::cv::Rect wanted);
    void MakeRect(int level, const ::cv::Rect& rect);

    ::cv::Mat _frame;
    std::array<Lazy, MAX_LEVELS> _levels;
    std::vector<uint16_t> _column;  // scratch: a row's columns summed down
};

}  // namespace tracking::cv
