#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "DinoClips.h"
#include "ModelBuilder.h"

namespace dinoassets {

// Writes every asset this tool makes below one assets folder:
//   models/trex.gltf, models/spinosaurus.gltf
//   animations/<species>/<species>_{idle,walk,run,growl,bite}.clip.json and
//   animations/<species>/<species>.controller.json, for trex and spinosaurus
//   animations/ui/instructions_panel_go_{down,up}.clip.json and instructions_panel.controller.json
//   sounds/{trex,spinosaurus}_{growl,step,bite}.wav, sounds/camera_shutter.wav
class AssetWriter {
public:
    explicit AssetWriter(std::filesystem::path root);

    // Writes everything and returns the paths written, in order. Throws std::runtime_error
    // naming the file and what to do when one cannot be written.
    std::vector<std::string> WriteAll();
    // What the writing measured (the sounds' peaks and loudness), one line a row.
    const std::vector<std::string>& Report() const { return _report; }

private:
    void WriteDinosaur(const std::string& species, const ModelBuilder& model, int tailSegments,
                       const MotionStyle& style, const SoundOperations& operations);
    void WriteInstructionsPanel();
    void WriteSounds();

    std::filesystem::path Prepare(const std::string& relative);
    void WriteText(const std::string& relative, const std::string& text);

    std::filesystem::path _root;
    std::vector<std::string> _written;
    std::vector<std::string> _report;
};

}  // namespace dinoassets
