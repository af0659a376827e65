#pragma once

#include <string>
#include <vector>

namespace tracking::cv {

// Finds the app's shipped assets folder from where the program runs, for the sources that draw
// shipped images (the virtual camera's cards).
class AssetLocator {
public:
    // Folders that may be the assets folder, in the order they are tried: $MORVANTA_ASSETS_DIR,
    // then "share/morvanta/assets" in the running program's folder and in each folder above it
    // (the build tree and the install prefix lay it out alike; see engine::ShippedFiles).
    static std::vector<std::string> CandidateFolders();

    // The first candidate folder that holds `relative` (e.g. "cards/trex_card.png"); empty if
    // none does.
    static std::string Find(const std::string& relative);
};

}  // namespace tracking::cv
