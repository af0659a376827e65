#include "tracking/cv/tracker/FramePyramid.h"

#include <algorithm>
#include <array>

#include <opencv2/core/hal/intrin.hpp>

namespace tracking::cv {

namespace {

// Pixels made beyond those asked for, on each side that grows: an alignment's samples ask in no
// order, and each part made costs a little on its own (fewest instructions on the real video of
// 0, 2, 4, 8 and 16).
constexpr int SLACK = 4;

// Index p of a line of n pixels reflected at its ends without repeating them (OpenCV's
// BORDER_REFLECT_101, the border of its pyrDown).
int Reflect101(int p, int n) {
    if (n == 1) {
        return 0;
    }
    while (p < 0 || p >= n) {
        p = p < 0 ? -p : 2 * n - 2 - p;
    }
    return p;
}

// The binomial 1 4 6 4 1 of five values (sums of 8-bit pixels fit in 16 bits: 255 · 16).
template <typename T>
inline T Binomial(const T& a, const T& b, const T& c, const T& d, const T& e) {
    return a + e + ((b + d) << 2) + (c << 2) + (c << 1);
}

// The pixels of `rect` of the half of `below`, as OpenCV's pyrDown makes them: weights 1 4 6 4 1
// down the columns, then along the rows, (sum + 128) >> 8, in 16 bits (the largest sum is 255 ·
// 256). Reads only the pixels of `below` that these are made of. `column` is scratch.
void HalveRect(const ::cv::Mat& below, ::cv::Mat& half, const ::cv::Rect& rect,
               std::vector<uint16_t>& column) {
    const int width = below.cols, height = below.rows;
    // The columns below that the rect's pixels are made of (reflected ones are among them).
    const int from = std::max(0, 2 * rect.x - 2);
    const int to = std::min(width, 2 * rect.br().x + 1);
    column.resize(static_cast<size_t>(to - from));
    uint16_t* sums = column.data() - from;  // sums[c]: column c's weighted sum down
    for (int y = rect.y; y < rect.br().y; ++y) {
        std::array<const uint8_t*, 5> rows;
        for (int i = 0; i < 5; ++i) {
            rows[static_cast<size_t>(i)] = below.ptr<uint8_t>(Reflect101(2 * y - 2 + i, height));
        }
        int c = from;
#if CV_SIMD128
        // Sixteen at a time, the last sixteen over some done already when the count is not a
        // multiple (the same sums again).
        for (; c < to && to - from >= 16; c += 16) {
            c = std::min(c, to - 16);
            ::cv::v_uint16x8 lo[5], hi[5];
            for (int i = 0; i < 5; ++i) {
                ::cv::v_expand(::cv::v_load(rows[static_cast<size_t>(i)] + c), lo[i], hi[i]);
            }
            ::cv::v_store(sums + c, Binomial(lo[0], lo[1], lo[2], lo[3], lo[4]));
            ::cv::v_store(sums + c + 8, Binomial(hi[0], hi[1], hi[2], hi[3], hi[4]));
        }
#endif
        for (; c < to; ++c) {
            sums[c] = static_cast<uint16_t>(rows[0][c] + rows[4][c] +
                                            4 * (rows[1][c] + rows[3][c]) + 6 * rows[2][c]);
        }
        uint8_t* out = half.ptr<uint8_t>(y);
        int x = rect.x;
        const auto one = [&](int at) {
            int sum = 128;
            constexpr int WEIGHTS[5] = {1, 4, 6, 4, 1};
            for (int i = 0; i < 5; ++i) {
                sum += WEIGHTS[i] * sums[Reflect101(2 * at - 2 + i, width)];
            }
            out[at] = static_cast<uint8_t>(sum >> 8);
        };
        // Pixels whose weights reach past the left edge.
        for (; x < rect.br().x && 2 * x - 2 < 0; ++x) {
            one(x);
        }
#if CV_SIMD128
        // Eight at a time, with sums 2x - 2 … 2x + 17 (e: the even ones, o: the odd ones):
        // e(x - 1 + i) + 4 o(x - 1 + i) + 6 e(x + i) + 4 o(x + i) + e(x + 1 + i). Each block's
        // sums are loaded once: its neighbours' lanes come from the blocks beside it.
        const ::cv::v_uint16x8 half128 = ::cv::v_setall_u16(128);
        const auto fits = [&](int at) { return at + 8 <= rect.br().x && 2 * at + 18 <= to; };
        if (fits(x)) {
            ::cv::v_uint16x8 evenLeft, oddLeft, even, odd, nextEven, nextOdd, evenRight;
            ::cv::v_load_deinterleave(sums + 2 * x - 2, evenLeft, oddLeft);
            ::cv::v_load_deinterleave(sums + 2 * x, even, odd);
            for (;;) {
                const bool more = fits(x + 8);
                if (more) {
                    ::cv::v_load_deinterleave(sums + 2 * x + 16, nextEven, nextOdd);
                    evenRight = ::cv::v_extract<1>(even, nextEven);
                } else {
                    ::cv::v_load_deinterleave(sums + 2 * x + 2, evenRight, nextOdd);
                }
                const ::cv::v_uint16x8 sum =
                    Binomial(evenLeft, oddLeft, even, odd, evenRight) + half128;
                ::cv::v_pack_store(out + x, ::cv::v_shr<8>(sum));
                x += 8;
                if (!more) {
                    break;
                }
                evenLeft = ::cv::v_extract<7>(even, nextEven);
                oddLeft = ::cv::v_extract<7>(odd, nextOdd);
                even = nextEven;
                odd = nextOdd;
            }
        }
        // The last eight of the rect's pixels again (the same values), when they can be.
        const int last = rect.br().x - 8;
        if (x < rect.br().x && last >= rect.x && last >= 1 && fits(last)) {
            ::cv::v_uint16x8 evenLeft, oddLeft, even, odd, evenRight, oddRight;
            ::cv::v_load_deinterleave(sums + 2 * last - 2, evenLeft, oddLeft);
            ::cv::v_load_deinterleave(sums + 2 * last, even, odd);
            ::cv::v_load_deinterleave(sums + 2 * last + 2, evenRight, oddRight);
            const ::cv::v_uint16x8 sum =
                Binomial(evenLeft, oddLeft, even, odd, evenRight) + half128;
            ::cv::v_pack_store(out + last, ::cv::v_shr<8>(sum));
            x = rect.br().x;
        }
#endif
        for (; x < rect.br().x; ++x) {
            if (2 * x + 2 < width) {
                out[x] = static_cast<uint8_t>((sums[2 * x - 2] + sums[2 * x + 2] +
                                               4 * (sums[2 * x - 1] + sums[2 * x + 1]) +
                                               6 * sums[2 * x] + 128) >>
                                              8);
            } else {
                one(x);
            }
        }
    }
}

}  // namespace

void FramePyramid::Reset(const ::cv::Mat& grey) {
    _frame = grey;
    for (int k = 0; k < MAX_LEVELS; ++k) {
        Lazy& level = _levels[static_cast<size_t>(k)];
        level._owner = this;
        level._level = k;
        if (k == 0) {
            level.picture = grey;
            level.made = {0, 0, grey.cols, grey.rows};
            continue;
        }
        // The buffer is kept at the level's size; none of its pixels is of this frame yet.
        level.made = {};
        if (grey.empty()) {
            level.picture.release();
        } else {
            level.picture.create(LevelSize(k), CV_8UC1);
        }
    }
}

::cv::Size FramePyramid::LevelSize(int level) const {
    ::cv::Size size = _frame.size();
    for (int k = 0; k < std::clamp(level, 0, MAX_LEVELS - 1); ++k) {
        size = {(size.width + 1) / 2, (size.height + 1) / 2};
    }
    return size;
}

const ::cv::Mat& FramePyramid::Level(int level) {
    FramePart& part = Part(level);
    Make(std::clamp(level, 0, MAX_LEVELS - 1), {0, 0, part.picture.cols, part.picture.rows});
    return part.picture;
}

FramePart& FramePyramid::Part(int level) {
    Lazy& part = _levels[static_cast<size_t>(std::clamp(level, 0, MAX_LEVELS - 1))];
    part._owner = this;
    return part;
}

void FramePyramid::Make(int level, ::cv::Rect wanted) {
    Lazy& part = _levels[static_cast<size_t>(level)];
    const ::cv::Rect whole(0, 0, part.picture.cols, part.picture.rows);
    wanted &= whole;
    const ::cv::Rect made = part.made;
    if (level == 0 || wanted.empty() || (wanted & made) == wanted) {
        return;
    }
    if (made.empty()) {
        // Nothing made yet: what is asked for, and a little more.
        const ::cv::Rect rect = ::cv::Rect(wanted.x - SLACK, wanted.y - SLACK,
                                           wanted.width + 2 * SLACK, wanted.height + 2 * SLACK) &
                                whole;
        MakeRect(level, rect);
        part.made = rect;
        return;
    }
    // What is made stays one rectangle: it grows to hold what is asked for, with a little more
    // on each side that grows, and what it gains around the made one is made (above and below
    // across its new width, left and right beside the made rows).
    const int left = wanted.x < made.x ? std::max(0, wanted.x - SLACK) : made.x;
    const int top = wanted.y < made.y ? std::max(0, wanted.y - SLACK) : made.y;
    const int right =
        wanted.br().x > made.br().x ? std::min(whole.width, wanted.br().x + SLACK) : made.br().x;
    const int bottom =
        wanted.br().y > made.br().y ? std::min(whole.height, wanted.br().y + SLACK) : made.br().y;
    const ::cv::Rect gains[4] = {
        {left, top, right - left, made.y - top},
        {left, made.br().y, right - left, bottom - made.br().y},
        {left, made.y, made.x - left, made.height},
        {made.br().x, made.y, right - made.br().x, made.height},
    };
    for (const ::cv::Rect& gain : gains) {
        if (!gain.empty()) {
            MakeRect(level, gain);
        }
    }
    part.made = {left, top, right - left, bottom - top};
}

void FramePyramid::MakeRect(int level, const ::cv::Rect& rect) {
    Lazy& part = _levels[static_cast<size_t>(level)];
    const ::cv::Mat& below = _levels[static_cast<size_t>(level - 1)].picture;
    // Pixel (x, y) is made of pixels 2x - 2 … 2x + 2 by 2y - 2 … 2y + 2 below (reflected at the
    // picture's edges onto pixels among these).
    const int x0 = std::max(0, 2 * rect.x - 2);
    const int y0 = std::max(0, 2 * rect.y - 2);
    const int x1 = std::min(below.cols, 2 * rect.br().x + 1);
    const int y1 = std::min(below.rows, 2 * rect.br().y + 1);
    Make(level - 1, {x0, y0, x1 - x0, y1 - y0});
    HalveRect(below, part.picture, rect, _column);
}

}  // namespace tracking::cv
