/*
 * Builds the screenshot part of a viewing scene: a watermark canvas, a preview canvas with two
 * alternative layouts, and plain objects for capture and sharing. The helpers each build one
 * branch of objects, and BuildScreenshotUi ties the results together at the end through the
 * capture controller's fields. The watermark, the preview canvas, both layouts and the
 * notification start at zero opacity with input off, so they stay out of the way until something
 * opens their groups.
 */
#include "scenes/ScreenshotUi.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/ui/AspectRatioFitter.h"
#include "scenes/SceneAssets.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"
#include "screenshot/CaptureScreenshotController.h"
#include "screenshot/ComponentPreviewScreenshot.h"
#include "screenshot/NativeShareController.h"
#include "screenshot/PreviewScreenshotController.h"
#include "screenshot/PreviewScreenshotNotificationController.h"

namespace {

using namespace uibuild;

constexpr const char* SHUTTER_SOUND = "sounds/camera_shutter.wav";
constexpr const char* SAVED_TEXT = "Saved to your photos";
constexpr engine::Color BACKDROP{0.06f, 0.09f, 0.07f, 0.94f};
// The same green as JUNGLE_GREEN_DARK, at an alpha of 0.72 so that some of the view shows through.
constexpr engine::Color WATERMARK_FILL{0.08f, 0.24f, 0.16f, 0.72f};
// Save and Share stand side by side in portrait, so that row needs 2 * 152 + 16 = 320 dp.
constexpr float PREVIEW_BUTTON_WIDTH = 152.0f;
constexpr float PREVIEW_CLOSE_WIDTH = 140.0f;
constexpr float IMAGE_RADIUS = 12.0f;

// The screenshot image inside an area: as large as the area allows at the screenshot's shape,
// centred. Returns the layout's ComponentPreviewScreenshot fields for the image.
void PreviewImage(engine::SceneObject& area, const std::string& name,
                  ComponentPreviewScreenshot& layout) {
    engine::SceneObject& image = Stretched(area, name, {0, 0}, {1, 1});
    auto& widget = Decoration(image, theme::WHITE);
    widget.SetCornerRadius(IMAGE_RADIUS);
    auto& fitter = image.AddComponent<engine::AspectRatioFitter>();
    fitter.SetMode(engine::AspectMode::FitInParent);
    // The fitter needs a shape before there is any screenshot, so it starts at an upright 9:16, in
    // the landscape layout too. The layout keeps a pointer to it, through which the shape can be
    // set later.
    fitter.SetAspectRatio(9.0f / 16.0f);
    layout._imageWithRect = &widget;
    layout._imageAspectRatioFitter = &fitter;
}

// Turns three placed but still empty objects into buttons and stores them in the layout. The
// objects share one type, so swapping two arguments compiles and puts a button in the wrong place.
void PreviewButtons(engine::SceneObject& closeObject, engine::SceneObject& saveObject,
                    engine::SceneObject& shareObject, ComponentPreviewScreenshot& layout) {
    layout._closeButton._button =
        &MakeButton(closeObject, "Close", ButtonStyle::Secondary, theme::ICON_CLOSE);
    layout._saveButton._button =
        &MakeButton(saveObject, "Save", ButtonStyle::Primary, theme::ICON_SAVE);
    layout._shareButton._button =
        &MakeButton(shareObject, "Share", ButtonStyle::Primary, theme::ICON_SHARE);
}

// Portrait: the image fills the screen between a top bar (Close) and a bottom bar (Save, Share).
ComponentPreviewScreenshot& PortraitLayout(engine::SceneObject& canvas, const std::string& p) {
    engine::SceneObject& root = Stretched(canvas, p + "ScreenshotPreviewPortrait", {0, 0}, {1, 1});
    auto& layout = root.AddComponent<ComponentPreviewScreenshot>();
    // Each layout has its own group besides the one on the preview canvas, so one orientation can
    // be shown while the other stays hidden.
    layout._contentCanvasGroup = &Group(root, 0.0f, false, false);
    // A bar is a button plus a margin on either side: 56 + 2 * 16 = 88 dp. Margins run left,
    // bottom, right, top, so the image area gives up 88 dp at both ends and 16 dp at the sides.
    float bar = theme::TOUCH_TARGET + 2.0f * theme::MARGIN;
    engine::SceneObject& area = Stretched(root, p + "ScreenshotPortraitImageArea", {0, 0}, {1, 1},
                                          {theme::MARGIN, bar, theme::MARGIN, bar});
    PreviewImage(area, p + "ScreenshotPortraitImage", layout);
    // Button centres lie 16 + 28 = 44 dp from the screen edge, the middle of the bar. Offsets
    // count upwards, so Close, anchored to the top, takes -y. Save and Share are centred at -84
    // and +84 and cover -160 to -8 and 8 to 160, which leaves a 16 dp gap.
    float y = theme::MARGIN + theme::TOUCH_TARGET * 0.5f;
    PreviewButtons(Box(root, p + "ScreenshotPortraitCloseButton", {0.0f, 1.0f},
                       {theme::MARGIN + PREVIEW_CLOSE_WIDTH * 0.5f, -y},
                       {PREVIEW_CLOSE_WIDTH, theme::TOUCH_TARGET}),
                   Box(root, p + "ScreenshotPortraitSaveButton", {0.5f, 0.0f},
                       {-(PREVIEW_BUTTON_WIDTH * 0.5f + theme::MARGIN * 0.5f), y},
                       {PREVIEW_BUTTON_WIDTH, theme::TOUCH_TARGET}),
                   Box(root, p + "ScreenshotPortraitShareButton", {0.5f, 0.0f},
                       {PREVIEW_BUTTON_WIDTH * 0.5f + theme::MARGIN * 0.5f, y},
                       {PREVIEW_BUTTON_WIDTH, theme::TOUCH_TARGET}),
                   layout);
    return layout;
}

// Landscape: the image on the left, the three buttons in a column on the right.
ComponentPreviewScreenshot& LandscapeLayout(engine::SceneObject& canvas, const std::string& p) {
    engine::SceneObject& root = Stretched(canvas, p + "ScreenshotPreviewLandscape", {0, 0}, {1, 1});
    auto& layout = root.AddComponent<ComponentPreviewScreenshot>();
    layout._contentCanvasGroup = &Group(root, 0.0f, false, false);
    // The button column takes 152 + 2 * 16 = 184 dp, passed below as the image area's right
    // margin.
    float column = PREVIEW_BUTTON_WIDTH + 2.0f * theme::MARGIN;
    engine::SceneObject& area = Stretched(root, p + "ScreenshotLandscapeImageArea", {0, 0}, {1, 1},
                                          {theme::MARGIN, theme::MARGIN, column, theme::MARGIN});
    PreviewImage(area, p + "ScreenshotLandscapeImage", layout);
    // Centres lie 92 dp in from the right edge. The step of 72 dp is a button and a gap: Save at
    // +36 and Share at -36 from mid-height end 8 dp either side of it.
    float x = -(theme::MARGIN + PREVIEW_BUTTON_WIDTH * 0.5f);
    float step = theme::TOUCH_TARGET + theme::MARGIN;
    engine::Vector2 size{PREVIEW_BUTTON_WIDTH, theme::TOUCH_TARGET};
    PreviewButtons(
        Box(root, p + "ScreenshotLandscapeCloseButton", {1.0f, 1.0f},
            {x, -(theme::MARGIN + theme::TOUCH_TARGET * 0.5f)}, size),
        Box(root, p + "ScreenshotLandscapeSaveButton", {1.0f, 0.5f}, {x, step * 0.5f}, size),
        Box(root, p + "ScreenshotLandscapeShareButton", {1.0f, 0.5f}, {x, -step * 0.5f}, size),
        layout);
    return layout;
}

// The save notification: a green pill in the upper middle of the preview. It takes no taps.
PreviewScreenshotNotificationController& SavedNotification(engine::SceneObject& canvas,
                                                           const std::string& p) {
    // The centre is 32 + 56 + 24 = 112 dp below the top. With half the height of 48 taken off, the
    // pill begins at 88 dp, exactly where the portrait layout's top bar ends, so it does not cover
    // Close.
    engine::SceneObject& pill =
        Box(canvas, p + "ScreenshotSavedNotification", {0.5f, 1.0f},
            {0.0f, -(theme::MARGIN * 2.0f + theme::TOUCH_TARGET + 24.0f)}, {264.0f, 48.0f});
    Decoration(pill, theme::JUNGLE_GREEN).SetCornerRadius(24.0f);
    // The icon covers 16 to 40 dp from the pill's left end; the text starts at 48.
    Decoration(Box(pill, p + "ScreenshotSavedIcon", {0.0f, 0.5f}, {theme::MARGIN + 12.0f, 0.0f},
                   {24.0f, 24.0f}),
               theme::SAND_LIGHT, theme::ICON_CHECK);
    Text(Stretched(pill, p + "ScreenshotSavedText", {0, 0}, {1, 1},
                   {theme::MARGIN + 32.0f, 4.0f, theme::MARGIN, 4.0f}),
         SAVED_TEXT, theme::TEXT_BODY, theme::SAND_LIGHT)
        .SetBold(true);
    auto& notification = pill.AddComponent<PreviewScreenshotNotificationController>();
    notification._notificationCanvasGroup = &Group(pill, 0.0f, false, false);
    return notification;
}

// The watermark: the app's name beside a small dinosaur mark on a dark green pill in the
// lower-right corner, legible over a bright or a dark view. Hidden except while capturing.
engine::UiGroup& Watermark(engine::Scene& scene, const std::string& p) {
    engine::SceneObject& canvas = Canvas(scene, p + "ScreenshotWatermarkCanvas");
    // The group sits on the watermark's own canvas, so its opacity can change without touching the
    // preview or the scene's controls.
    auto& group = Group(canvas, 0.0f, false, false);
    engine::Vector2 size{212.0f, 44.0f};
    // Centred 122 dp left of and 38 dp above the corner, the 212 by 44 pill keeps 16 dp from both
    // edges. The mark covers 12 to 44 dp inside it and the name starts at 48.
    engine::SceneObject& pill =
        Box(canvas, p + "ScreenshotWatermark", {1.0f, 0.0f},
            {-(theme::MARGIN + size.x * 0.5f), theme::MARGIN + size.y * 0.5f}, size);
    Decoration(pill, WATERMARK_FILL).SetCornerRadius(size.y * 0.5f);
    Decoration(Box(pill, p + "ScreenshotWatermarkMark", {0.0f, 0.5f}, {12.0f + 16.0f, 0.0f},
                   {32.0f, 32.0f}),
               theme::SAND_LIGHT, theme::SILHOUETTE_TREX);
    Text(Stretched(pill, p + "ScreenshotWatermarkName", {0, 0}, {1, 1}, {48.0f, 2.0f, 12.0f, 2.0f}),
         "Morvanta Dino AR", theme::TEXT_SMALL, theme::SAND_LIGHT)
        .SetBold(true);
    return group;
}

}  // namespace

ScreenshotUi BuildScreenshotUi(engine::Scene& scene, engine::UiGroup& displayGroup,
                               engine::Button* screenshotButton, const std::string& namePrefix) {
    const std::string& p = namePrefix;
    ScreenshotUi made;

    engine::UiGroup& watermark = Watermark(scene, p);

    // Made after the watermark's canvas, so the preview lies in front of it.
    engine::SceneObject& canvas = Canvas(scene, p + "ScreenshotPreviewCanvas");
    auto& previewGroup = Group(canvas, 0.0f, false, false);
    // The backdrop catches every tap on the open preview, so nothing behind it reacts.
    Image(Stretched(canvas, p + "ScreenshotPreviewBackdrop", {0, 0}, {1, 1}), BACKDROP);
    auto& preview = canvas.AddComponent<PreviewScreenshotController>();
    // The backdrop above must be made before these, or it would cover them. The notification
    // belongs to the canvas and not to a layout, so one copy serves both orientations.
    preview._previewPortrait = &PortraitLayout(canvas, p);
    preview._previewLandscape = &LandscapeLayout(canvas, p);
    preview._previewNotification = &SavedNotification(canvas, p);

    engine::SceneObject& controllerObject = scene.CreateObject(p + "ScreenshotCaptureController");
    auto& shutter = controllerObject.AddComponent<engine::AudioPlayer>();
    std::string error;
    // A failed load leaves the player without a clip and the reason in the error string. The build
    // goes on, and the capture controller still gets the player.
    shutter.SetClip(engine::SoundClip::Load(SceneAsset(SHUTTER_SOUND), error));
    if (!shutter.Clip()) {
        scene.GetEngine().GetLog().Error("The shutter sound is missing (" + error +
                                         "); screenshots are taken in silence");
    }
    auto& share =
        scene.CreateObject(p + "ScreenshotShareController").AddComponent<NativeShareController>();

    auto& capture = controllerObject.AddComponent<CaptureScreenshotController>();
    capture._watermarkCanvasGroup = &watermark;
    capture._previewScreenshotCanvasGroup = &previewGroup;
    capture._displayCanvasGroup = &displayGroup;
    capture._audioOnCamera = &shutter;
    capture._previewScreenshotController = &preview;
    capture._nativeShareController = &share;
    // A null button skips the wiring. Passing a button whose click the scene's controller also
    // attaches would run the capture twice per click.
    if (screenshotButton) {
        screenshotButton->OnClick().AddPersistentListener(
            engine::Action(&capture, &CaptureScreenshotController::CaptureScreenshot));
    }

    // These point at components attached to scene objects; the struct owns none of them.
    made.capture = &capture;
    made.preview = &preview;
    made.share = &share;
    return made;
}
