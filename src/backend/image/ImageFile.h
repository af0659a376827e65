#pragma once

#include <filesystem>
#include <string>

#include "backend/image/PngFile.h"

// The backends' one image loader for pictures from outside the app's own art: a PNG, JPEG or BMP
// file as 8-bit RGBA with rows from the top. The format is told from the file's first bytes, not
// its name. BMP: uncompressed, 8 (with a palette), 24 or 32 bits a pixel, as drawing programs and
// OpenCV write them. Errors name the file and what is wrong with it. The pixels take 4 bytes each:
// a caller reading files it did not make checks their declared size first.
namespace imagefile {

using Image = pngfile::Image;

bool Read(const std::filesystem::path& file, Image& out, std::string& error);

// The BMP reader on its own, on the file's bytes (`name` only goes into the messages).
bool DecodeBmp(const std::string& bytes, const std::string& name, Image& out, std::string& error);

}  // namespace imagefile
