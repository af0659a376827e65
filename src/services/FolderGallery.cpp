/*
 * Saves an image texture as a JPEG file in an album folder. SaveImage checks the names, encodes
 * the picture in memory and makes the folder, then hands the bytes to WriteAtomically, which fills
 * a temporary file and renames it into place. Both share one trace: a step is added before it runs
 * and removed once it succeeds, so an error carries the step it stopped in as the last entry.
 * Writing and flushing go through replaceable functions.
 */
#include "services/FolderGallery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/render/ImageTexture.h"
#include "services/FileName.h"

namespace fs = std::filesystem;

namespace services {

namespace {

constexpr int GALLERY_JPEG_QUALITY = 100;

std::string Errno(int error) {
    return std::strerror(error);
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != end[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The encoder is kept by reference, so it must outlive the gallery.
FolderGallery::FolderGallery(fs::path picturesDir, JpegEncoder& encoder)
    : _picturesDir(std::move(picturesDir)),
      _encoder(encoder),
      _writeChunk(&FolderGallery::WriteAll),
      _flush(&FolderGallery::Flush) {}

bool FolderGallery::Flush(int fd, std::string& error) {
    if (::fsync(fd) != 0) {
        error = Errno(errno);
        return false;
    }
    return true;
}

bool FolderGallery::WriteAll(int fd, const char* data, std::size_t size, std::string& error) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            error = Errno(errno);
            return false;
        }
        // write may take only part of the data. If it takes 4096 of 10000 bytes, the next round
        // starts at byte 4096 with 5904 left.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void FolderGallery::SaveImage(const engine::ImageTexture& texture, const std::string& album,
                              const std::string& fileName) {
    std::vector<std::string> trace{"FolderGallery::SaveImage(album \"" + album + "\", file \"" +
                                   fileName + "\")"};
    fs::path albumDir = _picturesDir / album;
    fs::path path = albumDir / fileName;
    std::string why;
    // Both names are checked before the disk is touched. Joining paths would otherwise let ".."
    // climb out of the pictures folder, and an absolute name would replace it altogether.
    if (!IsPlainFileName(album, why)) {
        throw GalleryError(albumDir.string(), "the album is not a plain folder name: " + why,
                           trace);
    }
    if (!IsPlainFileName(fileName, why)) {
        throw GalleryError(path.string(), why, trace);
    }
    if (!EndsWithNoCase(fileName, ".jpg") && !EndsWithNoCase(fileName, ".jpeg")) {
        throw GalleryError(path.string(), "only JPEG images (.jpg, .jpeg) can be saved", trace);
    }

    trace.push_back("JpegEncoder::Encode(" + std::to_string(texture.Width()) + "x" +
                    std::to_string(texture.Height()) + ", quality 100)");
    std::string bytes;
    try {
        // Encoding comes before any folder or file is made, so a picture that cannot be encoded
        // leaves nothing behind. The encoder's exception is turned into a GalleryError, the type
        // callers are told to expect.
        bytes = _encoder.Encode(texture, GALLERY_JPEG_QUALITY);
    } catch (const std::exception& e) {
        throw GalleryError(path.string(), std::string("cannot encode the image: ") + e.what(),
                           trace);
    }
    trace.pop_back();

    trace.push_back("create_directories(" + albumDir.string() + ")");
    std::error_code ec;
    // A file in the album's place is said the same way by every standard library.
    if (fs::exists(albumDir, ec) && !fs::is_directory(albumDir, ec)) {
        ec = std::make_error_code(std::errc::not_a_directory);
    } else {
        fs::create_directories(albumDir, ec);
    }
    // An error already in `ec` is tested first, because the is_directory call would overwrite it
    // and lose the reason.
    if (ec || !fs::is_directory(albumDir, ec)) {
        throw GalleryError(path.string(),
                           "cannot make the album folder " + albumDir.string() + ": " +
                               (ec ? ec.message() : "a file of that name is in the way"),
                           trace);
    }
    trace.pop_back();
    WriteAtomically(path, bytes, trace);
}

void FolderGallery::WriteAtomically(const fs::path& path, const std::string& bytes,
                                    std::vector<std::string>& trace) {
    // The temporary file sits in the album folder itself, because rename cannot move a file
    // between file systems. mkstemp needs the six X at the end and replaces them in this very
    // string, so from then on `temporary` holds the real name.
    std::string temporary =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    trace.push_back("mkstemp(" + temporary + ")");
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        // Copied at once, since building the message may itself change errno.
        int error = errno;
        throw GalleryError(
            path.string(),
            "cannot create a file in " + path.parent_path().string() + ": " + Errno(error), trace);
    }
    trace.back() = "write(" + temporary + ", " + std::to_string(bytes.size()) + " bytes)";
    // Gives up while the file is still open: closes it, removes it and throws, so no code after a
    // call to it runs. The reason is built before the call, which keeps close and unlink from
    // disturbing the errno it reports.
    auto fail = [&](const std::string& reason) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw GalleryError(path.string(), reason, trace);
    };
    std::string error;
    if (!_writeChunk(fd, bytes.data(), bytes.size(), error)) {
        fail("cannot write the image: " + error);
    }
    trace.back() = "fsync(" + temporary + ")";
    // mkstemp makes a file only its owner can read and write; this lets other users read the
    // picture as well.
    if (::fchmod(fd, 0644) != 0) {
        fail("cannot set the image's permissions: " + Errno(errno));
    }
    // The data must be on disk before the rename. Otherwise a power cut could leave the final name
    // pointing at an incomplete picture.
    if (!_flush(fd, error)) {
        fail("cannot flush the image to disk: " + error);
    }
    trace.back() = "close(" + temporary + ")";
    // `fail` is not used from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int closeError = errno;
        ::unlink(temporary.c_str());
        throw GalleryError(path.string(), "cannot finish the image file: " + Errno(closeError),
                           trace);
    }
    trace.back() = "rename(" + temporary + ", " + path.string() + ")";
    // Replaces an older file of that name in one step, so a reader finds either the old picture or
    // the whole new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int renameError = errno;
        ::unlink(temporary.c_str());
        throw GalleryError(path.string(), "cannot put the image in place: " + Errno(renameError),
                           trace);
    }
    // The rename itself reaches the disk with the folder's own flush.
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    // The picture already has its final name here, so a folder that cannot be opened or flushed
    // does not turn the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    trace.pop_back();
}

}  // namespace services
