#pragma once

#include <string>
#include <vector>

#include "CardPainter.h"

namespace cards {

// Writes cards to files: a PNG reference image per card, and one A4 PDF page that holds the cards
// at their true printed size with cut marks, their sizes and a ruler to check the print scale.
class CardFiles {
public:
    // A PNG `widthPx` wide; the height follows the card's aspect ratio.
    static bool WritePng(const std::string& path, const CardDesign& design, int widthPx,
                         std::string& error);
    static bool WritePdf(const std::string& path, const std::vector<CardDesign>& designs,
                         std::string& error);

    static constexpr double A4_WIDTH_MM = 210.0;
    static constexpr double A4_HEIGHT_MM = 297.0;
    static constexpr double POINTS_PER_MM = 72.0 / 25.4;
};

}  // namespace cards
