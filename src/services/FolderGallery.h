#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "services/GalleryService.h"
#include "services/JpegEncoder.h"

namespace services {

// The gallery of a desktop: albums are folders in the user's Pictures folder (the XDG pictures
// directory, else ~/Pictures, or what --pictures-dir says), images are files in them.
//
// A save is atomic: the bytes go to a temporary file in the album folder, which is flushed to disk
// and renamed over the final name. A failed save removes its temporary file and never touches the
// older file of that name.
class FolderGallery : public GalleryService {
public:
    // Writes `size` bytes to an open file. Returns false with `error` set (from errno) when it
    // cannot; tests put one here that fails midway, as a full disk does.
    using ChunkWriter =
        std::function<bool(int fd, const char* data, std::size_t size, std::string& error)>;

    // Flushes an open file to disk. Returns false with `error` set (from errno) when it cannot;
    // tests put one here that fails, as a disk with a bad sector or a pulled card does.
    using Flusher = std::function<bool(int fd, std::string& error)>;

    FolderGallery(std::filesystem::path picturesDir, JpegEncoder& encoder);

    void SaveImage(const engine::ImageTexture& texture, const std::string& album,
                   const std::string& fileName) override;

    const std::filesystem::path& PicturesDir() const { return _picturesDir; }
    void SetChunkWriter(ChunkWriter writer) { _writeChunk = std::move(writer); }
    // The plain write(2) loop used unless a test sets another.
    static bool WriteAll(int fd, const char* data, std::size_t size, std::string& error);
    void SetFlusher(Flusher flush) { _flush = std::move(flush); }
    // The fsync(2) used unless a test sets another.
    static bool Flush(int fd, std::string& error);

private:
    void WriteAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::vector<std::string>& trace);

    std::filesystem::path _picturesDir;
    JpegEncoder& _encoder;
    ChunkWriter _writeChunk;
    Flusher _flush;
};

}  // namespace services
