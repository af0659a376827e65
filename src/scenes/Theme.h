#pragma once

#include "engine/Math.h"

// The app's one palette and type scale, used by every scene builder.
namespace theme {

// [SECTION] palette
inline constexpr engine::Color JUNGLE_GREEN{0.13f, 0.37f, 0.25f, 1.0f};
inline constexpr engine::Color JUNGLE_GREEN_DARK{0.08f, 0.24f, 0.16f, 1.0f};
inline constexpr engine::Color LEAF_GREEN{0.42f, 0.66f, 0.36f, 1.0f};
inline constexpr engine::Color SAND{0.96f, 0.90f, 0.76f, 1.0f};
inline constexpr engine::Color SAND_LIGHT{0.99f, 0.97f, 0.91f, 1.0f};
inline constexpr engine::Color SAND_DARK{0.84f, 0.76f, 0.60f, 1.0f};
inline constexpr engine::Color WARM_ORANGE{0.95f, 0.55f, 0.18f, 1.0f};
// The comic words by the dinosaurs ("ROAR!"): a deep red-orange, legible on SAND_LIGHT.
inline constexpr engine::Color CAPTION_INK{0.74f, 0.24f, 0.05f, 1.0f};
inline constexpr engine::Color NEAR_BLACK{0.11f, 0.11f, 0.10f, 1.0f};
inline constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color CLEAR{0.0f, 0.0f, 0.0f, 0.0f};
// The tutorial's page dots: the current page, the others.
inline constexpr engine::Color DOT_ACTIVE = WARM_ORANGE;
inline constexpr engine::Color DOT_INACTIVE{0.99f, 0.97f, 0.91f, 0.45f};

// [SECTION] type sizes and measures, in editor pixels (density-independent pixels)
inline constexpr float TEXT_BODY = 18.0f;
inline constexpr float TEXT_SMALL = 16.0f;  // the smallest text anywhere
inline constexpr float TEXT_BUTTON = 20.0f;
inline constexpr float TEXT_HEADING = 24.0f;
inline constexpr float TEXT_TITLE = 30.0f;
inline constexpr float TOUCH_TARGET = 56.0f;      // button height; at least 48
inline constexpr float MIN_TOUCH_TARGET = 48.0f;  // nothing tappable is smaller
inline constexpr float BUTTON_RADIUS = 28.0f;     // pill-shaped buttons
inline constexpr float PANEL_RADIUS = 20.0f;
inline constexpr float ICON_SIZE = 28.0f;
// Compact buttons, for rows that hold three buttons with icons across the narrowest phone.
inline constexpr float TEXT_BUTTON_COMPACT = 18.0f;
inline constexpr float ICON_SIZE_COMPACT = 24.0f;
inline constexpr float MARGIN = 16.0f;

// [SECTION] UI art: names of the images under the assets' ui folder
inline constexpr const char* ICON_ARROW_NEXT = "icon_arrow_next";
inline constexpr const char* ICON_CAMERA = "icon_camera";
inline constexpr const char* ICON_CARD = "icon_card";
inline constexpr const char* ICON_CHECK = "icon_check";
inline constexpr const char* ICON_CLOSE = "icon_close";
inline constexpr const char* ICON_CUBE = "icon_cube";
inline constexpr const char* ICON_GROWL = "icon_growl";
inline constexpr const char* ICON_HELP = "icon_help";
inline constexpr const char* ICON_RUN = "icon_run";
inline constexpr const char* ICON_SAVE = "icon_save";
inline constexpr const char* ICON_SHARE = "icon_share";
inline constexpr const char* ICON_SKIP = "icon_skip";
inline constexpr const char* ICON_TOUCH = "icon_touch";
inline constexpr const char* ICON_WALK = "icon_walk";
inline constexpr const char* SILHOUETTE_TREX = "silhouette_trex";
inline constexpr const char* SILHOUETTE_SPINOSAURUS = "silhouette_spinosaurus";
// Full-colour pictures of the app's own models (drawn by the asset tools), three-quarters facing
// right, on a transparent background.
// Trimmed to the animal: their shapes, width over height.
inline constexpr const char* ART_TREX = "art_trex";
inline constexpr float ART_TREX_ASPECT = 478.0f / 321.0f;
inline constexpr const char* ART_SPINOSAURUS = "art_spinosaurus";
inline constexpr float ART_SPINOSAURUS_ASPECT = 478.0f / 260.0f;

}  // namespace theme
