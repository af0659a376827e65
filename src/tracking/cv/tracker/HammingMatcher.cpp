/*
 * Finds the two smallest distances for each query row by comparing it with every train row. Match2
 * checks the matrices, copies both into flat arrays of 64-bit words, then hands them to one of two
 * builds of the same loop, chosen by what the processor supports. Both builds give the same
 * result.
 */
#include "tracking/cv/tracker/HammingMatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tracking::cv {

namespace {

// Each 32-byte row becomes four words. Rows are copied one at a time because a Mat may have gaps
// between them, and memcpy avoids reading words through a misaligned pointer. Byte order does not
// matter, as both sides are packed alike and only differing bits are counted.
std::vector<uint64_t> Words(const ::cv::Mat& descriptors) {
    std::vector<uint64_t> words(static_cast<size_t>(descriptors.rows) * 4);
    for (int r = 0; r < descriptors.rows; ++r) {
        std::memcpy(&words[static_cast<size_t>(r) * 4], descriptors.ptr<uint8_t>(r), 32);
    }
    return words;
}

// The matching loop, written once and compiled twice: for the baseline instruction set and, where
// the build does not assume it, for processors with a population-count instruction.
#define MORVANTA_HAMMING_LOOP                                                                     \
    for (size_t q = 0; q < out.size(); ++q) {                                                     \
        const uint64_t* a = &query[q * 4];                                                        \
        HammingMatcher::Match& match = out[q];                                                    \
        const uint64_t* t = train.data();                                                         \
        for (size_t r = 0; r < trainRows; ++r, t += 4) {                                          \
            const int d = __builtin_popcountll(a[0] ^ t[0]) + __builtin_popcountll(a[1] ^ t[1]) + \
                          __builtin_popcountll(a[2] ^ t[2]) + __builtin_popcountll(a[3] ^ t[3]);  \
            if (d < match.secondDistance) {                                                       \
                if (d < match.bestDistance) {                                                     \
                    match.secondDistance = match.bestDistance;                                    \
                    match.bestDistance = d;                                                       \
                    match.best = static_cast<int>(r);                                             \
                } else {                                                                          \
                    match.secondDistance = d;                                                     \
                }                                                                                 \
            }                                                                                     \
        }                                                                                         \
    }

// Distances 40, 25, 30 leave best = 1, bestDistance = 25 and secondDistance = 30: the old best
// moves down when it is beaten. On a tie the earlier row stays best and both distances are equal.
// The start value 257 is above the largest possible distance, 256, so the first row is always
// taken.
void MatchBaseline(const std::vector<uint64_t>& query, const std::vector<uint64_t>& train,
                   size_t trainRows, std::vector<HammingMatcher::Match>& out) {
    MORVANTA_HAMMING_LOOP
}

#if defined(__x86_64__) && !defined(__POPCNT__)
#define MORVANTA_POPCNT_DISPATCH 1
__attribute__((target("popcnt"))) void MatchPopcnt(const std::vector<uint64_t>& query,
                                                   const std::vector<uint64_t>& train,
                                                   size_t trainRows,
                                                   std::vector<HammingMatcher::Match>& out) {
    MORVANTA_HAMMING_LOOP
}
#endif

#undef MORVANTA_HAMMING_LOOP

}  // namespace

void HammingMatcher::Match2(const ::cv::Mat& query, const ::cv::Mat& train,
                            std::vector<Match>& out) {
    auto usable = [](const ::cv::Mat& m) {
        return m.rows > 0 && m.type() == CV_8UC1 && m.cols == 32;
    };
    // Sized before the check, so unusable input still yields one default entry per query row, with
    // best = -1. The reset also matters for the loop, which compares against the distances already
    // in `out`.
    out.assign(static_cast<size_t>(std::max(query.rows, 0)), {});
    if (!usable(query) || !usable(train)) {
        return;
    }
    const std::vector<uint64_t> queryWords = Words(query);
    const std::vector<uint64_t> trainWords = Words(train);
    const size_t rows = static_cast<size_t>(train.rows);
#ifdef MORVANTA_POPCNT_DISPATCH
    // Asked once per process; MatchPopcnt may run only when this holds, as the instruction is
    // illegal on other processors.
    static const bool HAS_POPCNT = __builtin_cpu_supports("popcnt");
    if (HAS_POPCNT) {
        MatchPopcnt(queryWords, trainWords, rows, out);
        return;
    }
#endif
    MatchBaseline(queryWords, trainWords, rows, out);
}

}  // namespace tracking::cv
