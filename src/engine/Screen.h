#pragma once

namespace engine {

enum class ScreenOrientation {
    Unknown,  // undetermined
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,
};

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown,
};

const char* ScreenOrientationName(ScreenOrientation o);
const char* DeviceOrientationName(DeviceOrientation o);
bool ParseScreenOrientation(const char* text, ScreenOrientation& out);
bool ParseDeviceOrientation(const char* text, DeviceOrientation& out);

// The emulated phone screen: its pixel size in the current orientation, the requested
// orientation, and the simulated device orientation that auto-rotation follows.
class Screen {
public:
    // Natural size: the phone held upright (width < height).
    void SetNaturalSize(int width, int height);
    int Width() const;
    int Height() const;
    // Density-independent pixels: 160 dpi units; the phone's density in dots per inch.
    float Dpi() const { return _dpi; }
    void SetDpi(float dpi) { _dpi = dpi; }

    // A fixed orientation applies at once; AutoRotation makes the screen follow the device.
    void RequestOrientation(ScreenOrientation orientation);
    ScreenOrientation RequestedOrientation() const { return _requested; }
    // The orientation the screen has now (never AutoRotation).
    ScreenOrientation Orientation() const { return _current; }
    bool IsLandscape() const;

    DeviceOrientation Device() const { return _device; }
    // Injected by the backend (keys, the window's shape) or the harness.
    void SetDeviceOrientation(DeviceOrientation orientation);

    // [SECTION] a real screen (a browser's page)
    // The platform's own screen decides the size and the orientation (a browser's viewport, in
    // pixels): from now on the screen is `width` x `height` in `orientation`, orientation
    // requests are only recorded (RequestedOrientation; the platform honours them where it can)
    // and the device orientation no longer turns the screen.
    void SetViewport(int width, int height, ScreenOrientation orientation);
    bool FollowsViewport() const { return _viewport; }

    // Counts every change of Width()/Height(), so layouts know when to run again.
    unsigned Revision() const { return _revision; }

private:
    void SetCurrent(ScreenOrientation o);

    int _naturalWidth = 1080;
    int _naturalHeight = 1920;
    float _dpi = 420.0f;
    ScreenOrientation _requested = ScreenOrientation::Portrait;
    ScreenOrientation _current = ScreenOrientation::Portrait;
    DeviceOrientation _device = DeviceOrientation::Portrait;
    unsigned _revision = 0;
    bool _viewport = false;
};

}  // namespace engine
