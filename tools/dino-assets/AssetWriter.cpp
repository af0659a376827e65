/*
 * Builds the models, animation clips, controllers and sounds for two dinosaurs, plus a sliding
 * instructions panel, and writes them below one root folder. WriteAll is the entry point: it runs
 * a dinosaur pass per species, then the panel, then the sounds. Each file's path comes from
 * Prepare, which makes its folder, and is added to _written once the write has succeeded, so that
 * list follows the order of writing. A failure throws and ends the run, leaving the files written
 * before it on disk.
 */
#include "AssetWriter.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "ClipBuilder.h"
#include "ControllerBuilder.h"
#include "DinoSounds.h"
#include "SpinosaurusModel.h"
#include "TRexModel.h"
#include "WavFile.h"
#include "engine/Files.h"

namespace dinoassets {

// Only stores the root; folders are created as files are about to be written.
AssetWriter::AssetWriter(std::filesystem::path root) : _root(std::move(root)) {}

// Joins `relative` to the root and makes the parent folders, but not the file itself. `relative`
// must not be absolute, because the path join would then drop the root.
std::filesystem::path AssetWriter::Prepare(const std::string& relative) {
    std::filesystem::path path = _root / relative;
    // The error_code overload reports failure here instead of throwing its own exception, so the
    // message can name the folder. A folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        throw std::runtime_error("cannot create the folder " + path.parent_path().string() + ": " +
                                 error.message());
    }
    return path;
}

void AssetWriter::WriteText(const std::string& relative, const std::string& text) {
    std::filesystem::path path = Prepare(relative);
    std::string error;
    if (!engine::WriteFileAtomic(path, text, error)) {
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
    }
    _written.push_back(path.string());
}

std::vector<std::string> AssetWriter::WriteAll() {
    // Starts the list afresh, so a second call returns only its own paths.
    _written.clear();

    // Left at the MotionStyle defaults, so changing a default there changes this animal. It also
    // changes the spinosaurus where the lines below set nothing: walkCycles and runCycles.
    MotionStyle trex;
    WriteDinosaur("trex", TRexModel::Build(), TRexModel::TAIL_SEGMENTS, trex,
                  {"SoundOnWalkTrex", "SoundOnGrowlTrex", "SoundOnBiteTrex"});

    MotionStyle spinosaurus;
    spinosaurus.idleLength = 3.6f;
    spinosaurus.breath = 1.8f;
    spinosaurus.look = 8.0f;
    spinosaurus.tailSway = 5.5f;
    spinosaurus.walkPeriod = 1.3f;
    spinosaurus.runPeriod = 0.6f;
    spinosaurus.growlNeck = 24.0f;
    spinosaurus.growlHead = 14.0f;
    spinosaurus.growlJaw = 34.0f;
    spinosaurus.biteJaw = 40.0f;
    spinosaurus.armSwing = 8.0f;
    WriteDinosaur("spinosaurus", SpinosaurusModel::Build(), SpinosaurusModel::TAIL_SEGMENTS,
                  spinosaurus, {"SoundOnStep", "SoundOnGrowl", "SoundOnBite"});

    WriteInstructionsPanel();
    WriteSounds();
    return _written;
}

// [SECTION] dinosaurs

void AssetWriter::WriteDinosaur(const std::string& species, const ModelBuilder& model,
                                int tailSegments, const MotionStyle& style,
                                const SoundOperations& operations) {
    // The model writes itself to a path, so this step cannot go through WriteText and has to
    // prepare and record the path itself.
    std::filesystem::path modelPath = Prepare("models/" + species + ".gltf");
    std::string error;
    if (!model.WriteGltf(modelPath.string(), error)) {
        throw std::runtime_error(error);
    }
    _written.push_back(modelPath.string());

    // The rig is read from the same model that was just written, so the clips' joint paths match
    // its parts. `tailSegments` has to agree with the tail parts that model was built with.
    DinoClips clips(species, DinoRig::FromModel(model, tailSegments), style, operations);
    const std::string folder = "animations/" + species + "/";
    struct Made {
        const char* state;
        ClipBuilder clip;
        bool loop;
    };
    // The state names are the ones the transitions below refer to, while the file names come from
    // the clips. Only Idle loops; the other four end and hand back to it.
    const Made made[] = {{"Idle", clips.Idle(), true},
                         {"Walk", clips.Walk(), false},
                         {"Run", clips.Run(), false},
                         {"Growl", clips.Growl(), false},
                         {"Bite", clips.Bite(), false}};

    ControllerBuilder controller("Idle", 0.2f);
    for (const char* trigger : {"TRIGGER_WALK", "TRIGGER_GROWL", "TRIGGER_RUN", "TRIGGER_BITE",
                                "Growl", "Run", "Walk", "Idle"}) {
        controller.AddTrigger(trigger);
    }
    for (const Made& m : made) {
        // One name serves both the file and the controller's reference to it. The clip sits in the
        // controller's own folder, so the bare file name is the right relative path.
        std::string file = m.clip.Name() + ".clip.json";
        WriteText(folder + file, m.clip.ToText());
        controller.AddState(m.state, file, m.loop);
    }
    // The model components' triggers, then the debug panel's. A request made while its own
    // action plays waits for the action to end, then plays it once more; "Idle" while resting
    // is taken at once, so that it never cuts a later action short.
    controller.AddTriggerTransition("*", "Walk", "TRIGGER_WALK");
    controller.AddTriggerTransition("*", "Growl", "TRIGGER_GROWL");
    controller.AddTriggerTransition("*", "Run", "TRIGGER_RUN");
    controller.AddTriggerTransition("*", "Bite", "TRIGGER_BITE");
    controller.AddTriggerTransition("*", "Growl", "Growl");
    controller.AddTriggerTransition("*", "Run", "Run");
    controller.AddTriggerTransition("*", "Walk", "Walk");
    controller.AddTriggerTransition("*", "Idle", "Idle", true);
    // Exit time 1.0 lets each action play to its end before returning to Idle. Idle is not in the
    // list because it loops until a trigger takes it elsewhere.
    for (const char* action : {"Walk", "Run", "Growl", "Bite"}) {
        controller.AddExitTransition(action, "Idle", 1.0f);
    }
    WriteText(folder + species + ".controller.json", controller.ToText());
}

// [SECTION] the menu's instructions panel

void AssetWriter::WriteInstructionsPanel() {
    // The panel's rectangle anchors: parked above the top edge, or shown in the screen's upper
    // three quarters. Both moves take 0.35 s (keys every 0.05 s on an ease curve) and hold.
    const float parkedMin[2] = {0.0f, 1.0f};
    const float parkedMax[2] = {1.0f, 2.0f};
    // The panel is 1.0 high when parked and 0.70 when shown, so its edges travel different
    // distances: the lower 0.75, the upper 1.05. That is why the two anchors need separate tracks.
    const float shownMin[2] = {0.0f, 0.25f};
    const float shownMax[2] = {1.0f, 0.95f};
    const float duration = 0.35f;
    const int steps = 7;
    auto slide = [&](const char* name, const float* fromMin, const float* fromMax,
                     const float* toMin, const float* toMax, bool easeOut) {
        ClipBuilder clip(name, duration);
        std::vector<float> times;
        std::vector<std::vector<float>> mins;
        std::vector<std::vector<float>> maxs;
        for (int k = 0; k <= steps; ++k) {
            // The cast matters: integer division would give 0 for every key but the last. For k =
            // 1, u is about 0.143 and the time 0.05 s; easing out gives e of about 0.370, so the
            // lower edge coming in is already at 0.722, while the other curve gives only about
            // 0.055.
            float u = static_cast<float>(k) / steps;
            // ease out when coming in (it settles softly), ease in and out when leaving
            float e = easeOut ? 1.0f - std::pow(1.0f - u, 3.0f) : u * u * (3.0f - 2.0f * u);
            times.push_back(duration * u);
            mins.push_back({fromMin[0] + (toMin[0] - fromMin[0]) * e,
                            fromMin[1] + (toMin[1] - fromMin[1]) * e});
            maxs.push_back({fromMax[0] + (toMax[0] - fromMax[0]) * e,
                            fromMax[1] + (toMax[1] - fromMax[1]) * e});
        }
        clip.AddTrack("", "anchorMin", times, mins);
        clip.AddTrack("", "anchorMax", times, maxs);
        return clip;
    };
    const std::string folder = "animations/ui/";
    ClipBuilder down =
        slide("instructions_panel_go_down", parkedMin, parkedMax, shownMin, shownMax, true);
    ClipBuilder up =
        slide("instructions_panel_go_up", shownMin, shownMax, parkedMin, parkedMax, false);
    WriteText(folder + down.Name() + ".clip.json", down.ToText());
    WriteText(folder + up.Name() + ".clip.json", up.ToText());

    // Played by name only; it starts parked: at the end of "GoUp".
    ControllerBuilder controller("GoUp", 0.0f);
    // At time 0 "GoUp" has the panel in its shown place, so without this it would be seen sliding
    // away at the start.
    controller.SetDefaultStateTime(1.0f);
    controller.AddState("GoDown", down.Name() + ".clip.json", false);
    controller.AddState("GoUp", up.Name() + ".clip.json", false);
    WriteText(folder + "instructions_panel.controller.json", controller.ToText());
}

// [SECTION] sounds

void AssetWriter::WriteSounds() {
    struct Sound {
        const char* file;
        std::vector<float> samples;
    };
    const Sound sounds[] = {
        {"trex_growl.wav", DinoSounds::Growl(DinoSounds::TRexGrowl())},
        {"trex_step.wav", DinoSounds::Step(DinoSounds::TRexStep())},
        {"trex_bite.wav", DinoSounds::Bite(DinoSounds::TRexBite())},
        {"spinosaurus_growl.wav", DinoSounds::Growl(DinoSounds::SpinosaurusGrowl())},
        {"spinosaurus_step.wav", DinoSounds::Step(DinoSounds::SpinosaurusStep())},
        {"spinosaurus_bite.wav", DinoSounds::Bite(DinoSounds::SpinosaurusBite())},
        {"camera_shutter.wav", DinoSounds::CameraShutter()},
    };
    // The loudness rule: peaks at or below -1 dBFS, and the loudest 50 ms of every sound within
    // 6 dB of every other's. Measured on what is written and printed, so a change that breaks it
    // shows (and stops the tool) here.
    auto dB = [](double v) { return 20.0 * std::log10(std::max(v, 1e-9)); };
    // Both start beyond any real level, so the first sound sets them both.
    double quietest = 1e9;
    double loudest = -1e9;
    char line[160];
    _report.push_back(
        "sound                      peak dBFS  loudest 50 ms RMS dBFS  energy above 150 Hz");
    for (const Sound& sound : sounds) {
        std::filesystem::path path = Prepare(std::string("sounds/") + sound.file);
        std::string error;
        if (!WavFile::WritePcm16(path.string(), sound.samples, DinoSounds::RATE, error)) {
            throw std::runtime_error(error);
        }
        _written.push_back(path.string());
        // The floor of 1e-9 inside dB keeps silence at -180 dB instead of minus infinity. A peak
        // of 0.88 comes out at about -1.1 dBFS and passes the check below.
        double peak = dB(DinoSounds::Peak(sound.samples));
        double rms = dB(DinoSounds::LoudestRms(sound.samples));
        std::snprintf(line, sizeof line, "%-26s %9.1f %23.1f %19.0f%%", sound.file, peak, rms,
                      100.0 * DinoSounds::EnergyAbove(sound.samples, 150.0));
        // Added before the peak check, so the report still holds the row of a sound that fails it.
        _report.push_back(line);
        if (peak > -1.0) {
            throw std::runtime_error(std::string(sound.file) + " peaks at " + std::to_string(peak) +
                                     " dBFS, above -1 dBFS");
        }
        quietest = std::min(quietest, rms);
        loudest = std::max(loudest, rms);
    }
    std::snprintf(line, sizeof line, "loudest 50 ms RMS spread: %.1f dB (at most 6)",
                  loudest - quietest);
    _report.push_back(line);
    // The spread is known only after the last sound, so all the files are already written when
    // this throws. Levels of -12 and -16 dB pass with a spread of 4.
    if (loudest - quietest > 6.0) {
        // `line` still holds the spread text formatted just above.
        throw std::runtime_error(std::string("the sounds' loudness differs too much: ") + line);
    }
}

}  // namespace dinoassets
