#pragma once

#include "engine/Math.h"

// The app's one palette and type scale, used by every scene builder.
namespace theme {

inline constexpr engine::Color JUNGLE_GREEN{0.13f, 0.37f, 0.25f, 1.0f};
inline constexpr engine::Color JUNGLE_GREEN_DARK{0.08f, 0.24f, 0.16f, 1.0f};
inline constexpr engine::Color SAND{0.96f, 0.90f, 0.76f, 1.0f};
inline constexpr engine::Color SAND_LIGHT{0.99f, 0.97f, 0.91f, 1.0f};
inline constexpr engine::Color WARM_ORANGE{0.95f, 0.55f, 0.18f, 1.0f};
inline constexpr engine::Color NEAR_BLACK{0.11f, 0.11f, 0.10f, 1.0f};
inline constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// Editor pixels are density-independent pixels.
inline constexpr float TEXT_BODY = 18.0f;
inline constexpr float TEXT_SMALL = 16.0f;
inline constexpr float TEXT_TITLE = 30.0f;
inline constexpr float TOUCH_TARGET = 56.0f;  // at least 48

}  // namespace theme
