/*
 * Turns a directory of still images into a stream of numbered, timed frames. Open lists the folder
 * once, sorts the names and decodes files until one works, because Begin needs that image's size.
 * Read then walks the same list from the start, so the image that set the size is decoded a second
 * time. Both go through Decode, which records its failures in _skipped. Files added to the folder
 * after Open are not seen until it is opened again.
 */
#include "tracking/cv/camera/FolderCameraSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tracking/cv/camera/ImageFileHeader.h"
#include "tracking/cv/camera/ImageFileReader.h"

namespace tracking::cv {

namespace fs = std::filesystem;

namespace {

bool IsImageName(const fs::path& p) {
    std::string ext = p.extension().string();
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have in a non-ASCII name.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Walks both names in step, taking a run of digits as one unit. For "frame2" and "frame10" the
// letters match, then one significant digit against two puts "frame2" first. Identical names give
// false both ways, as std::sort requires.
bool FolderCameraSource::NameLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    int zerosTie = 0;  // fewer leading zeros first, if all else is equal
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Compare digit runs by value: skip leading zeros, then the longer run is larger.
            const size_t i0 = i, j0 = j;
            while (i < a.size() && IsDigit(a[i]))
                ++i;
            while (j < b.size() && IsDigit(b[j]))
                ++j;
            size_t ai = i0, bj = j0;
            // Stops before the last digit, so a run such as "000" keeps one "0" and compares as
            // zero.
            while (ai + 1 < i && a[ai] == '0')
                ++ai;
            while (bj + 1 < j && b[bj] == '0')
                ++bj;
            if (i - ai != j - bj) {
                return i - ai < j - bj;
            }
            // With equal lengths and no leading zeros, character order is numeric order. Nothing
            // is converted to an integer, so a run of any length cannot overflow.
            const int c = a.compare(ai, i - ai, b, bj, j - bj);
            if (c != 0) {
                return c < 0;
            }
            // Only the first difference in zeros is kept, and it counts only if the names tie
            // otherwise: "a1" goes before "a01".
            if (zerosTie == 0 && i - i0 != j - j0) {
                zerosTie = (i - i0 < j - j0) ? -1 : 1;
            }
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with nothing left goes first: "a" before "a1".
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j;
    }
    return zerosTie < 0;
}

::cv::Mat FolderCameraSource::Decode(const std::string& path, std::string& problem) {
    ::cv::Size declared;
    ::cv::Mat image;
    if (ImageFileHeader::CheckDecodable(path, declared, problem)) {
        std::string why;
        if (!ImageFileReader::ReadBgr(path, image, why)) {
            image.release();
            problem = "the image " + path + " cannot be decoded (" + why + ")";
        }
    }
    if (image.empty()) {
        _skipped.push_back(path);
    }
    return image;
}

FolderCameraSource::FolderCameraSource(std::string folder, double fps, std::string calibrationFile)
    : _folder(std::move(folder)), _calibrationFile(std::move(calibrationFile)), _fps(fps) {}

bool FolderCameraSource::Open(std::string& error) {
    Close();
    const std::string what = "image folder " + _folder;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Read
    // divides by this value.
    if (!(_fps > 0.0 && _fps <= 1000.0)) {
        error = what + ": a frame rate of " + std::to_string(_fps) +
                " is not usable; choose more than 0 and at most 1000";
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(_folder, ec)) {
        error = what +
                " does not exist or is not a folder; give a folder that holds the frames "
                "as PNG, JPEG or BMP images";
        return false;
    }
    std::vector<std::string> names;
    // The error_code forms report through ec instead of throwing; an error ends the loop and is
    // reported after it.
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from ec, so one entry whose type cannot be read is passed over without ending
        // the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsImageName(it->path())) {
            names.push_back(it->path().filename().string());
        }
    }
    if (ec) {
        error = what + " cannot be listed (" + ec.message() + "); check its permissions";
        return false;
    }
    std::sort(names.begin(), names.end(), NameLess);
    for (const std::string& n : names) {
        _files.push_back((fs::path(_folder) / n).string());
    }
    // The first readable image sets the frame size.
    ::cv::Mat first;
    std::string problem;
    for (const std::string& f : _files) {
        std::string why;
        first = Decode(f, why);
        if (!first.empty()) {
            break;
        }
        if (problem.empty()) {
            problem = why;
        }
    }
    if (first.empty()) {
        error = _files.empty() ? what +
                                     " holds no PNG, JPEG or BMP images; put the frames there "
                                     "(read in name order)"
                               : what + " holds " + std::to_string(_files.size()) +
                                     " image files but none can be used (the first: " + problem +
                                     "); check that they are valid PNG, JPEG or BMP images of at "
                                     "most " +
                                     std::to_string(ImageFileHeader::MAX_SIDE) + " pixels a side";
        _files.clear();
        _skipped.clear();
        return false;
    }
    _skipped.clear();  // Read comes to the files before the first again and lists them then
    if (!Begin(first.size(), _calibrationFile, error)) {
        _files.clear();
        return false;
    }
    _open = true;
    return true;
}

void FolderCameraSource::Close() {
    _open = false;
    _files.clear();
    _skipped.clear();
    _next = 0;
    _index = 0;
}

bool FolderCameraSource::Read(CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    // _next moves on before the decode, so a bad file is not tried again, while _index counts
    // delivered frames only. With three files, the second unreadable, at 30 fps, the first and
    // third become frames 0 and 1 at 0 and 1/30 s.
    while (_next < _files.size()) {
        const std::string& path = _files[_next++];
        std::string problem;
        ::cv::Mat image = Decode(path, problem);
        if (image.empty()) {
            continue;
        }
        Normalise(image);
        Deliver(image, _index, _index / _fps, frame);
        ++_index;
        return true;
    }
    return false;
}

}  // namespace tracking::cv
