/*
 * Converts orientations to and from text and works out the emulated screen's size from an upright
 * size plus the current orientation. Requests and device turns are both recorded first, then reach
 * SetCurrent only while no viewport has been set. SetViewport calls SetCurrent directly, and from
 * then on it alone turns the screen. Changes to size or orientation raise the revision.
 */
#include "engine/Screen.h"

#include <cstring>
#include <utility>

namespace engine {

namespace {
// Read in both directions, so each name must stay unique: parsing returns the first match.
constexpr std::pair<ScreenOrientation, const char*> SCREEN_NAMES[] = {
    {ScreenOrientation::Unknown, "unknown"},
    {ScreenOrientation::Portrait, "portrait"},
    {ScreenOrientation::PortraitUpsideDown, "portrait-upside-down"},
    {ScreenOrientation::LandscapeLeft, "landscape-left"},
    {ScreenOrientation::LandscapeRight, "landscape-right"},
    {ScreenOrientation::AutoRotation, "auto-rotation"},
};
constexpr std::pair<DeviceOrientation, const char*> DEVICE_NAMES[] = {
    {DeviceOrientation::Unknown, "unknown"},
    {DeviceOrientation::Portrait, "portrait"},
    {DeviceOrientation::PortraitUpsideDown, "portrait-upside-down"},
    {DeviceOrientation::LandscapeLeft, "landscape-left"},
    {DeviceOrientation::LandscapeRight, "landscape-right"},
    {DeviceOrientation::FaceUp, "face-up"},
    {DeviceOrientation::FaceDown, "face-down"},
};
}  // namespace

const char* ScreenOrientationName(ScreenOrientation o) {
    for (auto& [value, name] : SCREEN_NAMES) {
        if (value == o) {
            return name;
        }
    }
    return "unknown";
}

const char* DeviceOrientationName(DeviceOrientation o) {
    for (auto& [value, name] : DEVICE_NAMES) {
        if (value == o) {
            return name;
        }
    }
    return "unknown";
}

// The match is exact and case-sensitive. On false, `out` keeps its old value; `text` must not be
// null.
bool ParseScreenOrientation(const char* text, ScreenOrientation& out) {
    for (auto& [value, name] : SCREEN_NAMES) {
        if (std::strcmp(text, name) == 0) {
            out = value;
            return true;
        }
    }
    return false;
}

bool ParseDeviceOrientation(const char* text, DeviceOrientation& out) {
    for (auto& [value, name] : DEVICE_NAMES) {
        if (std::strcmp(text, name) == 0) {
            out = value;
            return true;
        }
    }
    return false;
}

// Accepts the sides in either order: 1920 x 1080 is stored as 1080 x 1920. The revision rises even
// if the size is unchanged.
void Screen::SetNaturalSize(int width, int height) {
    if (width > height) {
        std::swap(width, height);
    }
    _naturalWidth = width;
    _naturalHeight = height;
    ++_revision;
}

bool Screen::IsLandscape() const {
    return _current == ScreenOrientation::LandscapeLeft ||
           _current == ScreenOrientation::LandscapeRight;
}

// With a natural size of 1080 x 1920, landscape gives 1920 here and 1080 from Height().
int Screen::Width() const {
    return IsLandscape() ? _naturalHeight : _naturalWidth;
}
int Screen::Height() const {
    return IsLandscape() ? _naturalWidth : _naturalHeight;
}

void Screen::SetCurrent(ScreenOrientation o) {
    if (o != _current) {
        _current = o;
        ++_revision;
    }
}

void Screen::SetViewport(int width, int height, ScreenOrientation orientation) {
    _viewport = true;
    bool landscape = width > height;
    // The shape wins over a contradicting orientation: 800 x 600 with Portrait becomes
    // LandscapeLeft. A square counts as portrait.
    if (landscape != (orientation == ScreenOrientation::LandscapeLeft ||
                      orientation == ScreenOrientation::LandscapeRight)) {
        orientation = landscape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    }
    int natural = landscape ? height : width;
    int tall = landscape ? width : height;
    // Stored upright, so Width() and Height() give back the viewport's own numbers. If the
    // orientation changes too, the revision rises twice.
    if (natural != _naturalWidth || tall != _naturalHeight) {
        _naturalWidth = natural;
        _naturalHeight = tall;
        ++_revision;
    }
    SetCurrent(orientation);
}

void Screen::RequestOrientation(ScreenOrientation orientation) {
    _requested = orientation;
    if (_viewport) {
        return;
    }
    if (orientation == ScreenOrientation::AutoRotation) {
        // Relies on _requested being set above, as SetDeviceOrientation turns the screen only
        // under AutoRotation.
        SetDeviceOrientation(_device);  // turn to the device now, if it points a usable way
    } else if (orientation != ScreenOrientation::Unknown) {
        SetCurrent(orientation);
    }
}

void Screen::SetDeviceOrientation(DeviceOrientation orientation) {
    // Kept even when the screen doesn't follow, so a later AutoRotation request can turn to it.
    _device = orientation;
    if (_requested != ScreenOrientation::AutoRotation || _viewport) {
        return;
    }
    switch (orientation) {
        case DeviceOrientation::Portrait:
            SetCurrent(ScreenOrientation::Portrait);
            break;
        case DeviceOrientation::PortraitUpsideDown:
            SetCurrent(ScreenOrientation::PortraitUpsideDown);
            break;
        case DeviceOrientation::LandscapeLeft:
            SetCurrent(ScreenOrientation::LandscapeLeft);
            break;
        case DeviceOrientation::LandscapeRight:
            SetCurrent(ScreenOrientation::LandscapeRight);
            break;
        default:
            break;  // face up/down and unknown keep the last orientation
    }
}

}  // namespace engine
