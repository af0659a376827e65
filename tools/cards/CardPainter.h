#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include <memory>

#include "DinoFigure.h"

namespace cards {

// What makes one card: its dinosaur, its name, where things sit and the seed of its jungle.
struct CardDesign {
    std::string target;  // target name, also the file stem: "trex" -> trex_card.png
    std::string title;   // the name printed on the card
    std::string model;   // the app's model of the animal, the file name in the models folder
    std::shared_ptr<const DinoFigure> figure;  // that model, read (main does)
    uint64_t seed = 1;
    bool facesLeft = false;
    double dinoX = 0.0, dinoY = 0.0, dinoWidth = 600.0;  // top-left and length of the dinosaur
    double sunX = 0.0, sunY = 0.0, sunRadius = 100.0;
    bool bannerOnTop = false;
    double widthMm = 100.0;  // printed size
    double heightMm = 70.0;
};

// Paints a card in design units: the card spans (0, 0) to (WIDTH, HEIGHT), whatever the device.
// Built to be found by binary corner features: bold shapes for small views of the card, fine
// detail for close ones, nothing repeated, strong contrast everywhere, including the edges.
class CardPainter {
public:
    static constexpr double WIDTH = 1000.0;
    static constexpr double HEIGHT = 700.0;

    static CardDesign TRexDesign();
    static CardDesign SpinosaurusDesign();

    void Paint(cairo_t* cr, const CardDesign& design) const;
};

}  // namespace cards
