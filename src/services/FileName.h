#pragma once

#include <string>
#include <string_view>

namespace services {

// Whether `name` can name a file inside one folder and nothing else: not empty, not "." or "..",
// no path separator and no NUL. When it cannot, `why` says what is wrong with it.
bool IsPlainFileName(std::string_view name, std::string& why);

// Whether a file name ends in ".jpg" or ".jpeg", in any case: the names a gallery stores as JPEG.
bool IsJpegFileName(std::string_view name);

}  // namespace services
