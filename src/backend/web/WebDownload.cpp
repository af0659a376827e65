#include "backend/web/WebDownload.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Returns null on success, else the reason (to be freed).
// clang-format off
EM_JS(char*, morvanta_download, (const char* name, const void* data, int size, const char* mime), {
    try {
        var bytes = HEAPU8.slice(data, data + size);
        var blob = new Blob([bytes], {
            type:
                UTF8ToString(mime)
        });
        var url = URL.createObjectURL(blob);
        var link = document.createElement('a');
        link.href = url;
        link.download = UTF8ToString(name);
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(
            function() { URL.revokeObjectURL(url); }, 60000);
        if (Module.onMorvantaDownload)
            Module.onMorvantaDownload(UTF8ToString(name), blob);
        return 0;
    } catch (e) {
        return allocateUTF8(String(e));
    }
});
// clang-format on

// clang-format off
EM_JS(char*, morvanta_download_url, (const char* url, const char* name), {
    try {
        var link = document.createElement('a');
        link.href = UTF8ToString(url);
        link.download = UTF8ToString(name);
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        link.remove();
        if (Module.onMorvantaDownload) Module.onMorvantaDownload(UTF8ToString(name), null, link.href);
        return 0;
    } catch (e) {
        return allocateUTF8(String(e));
    }
});
// clang-format on

}  // namespace

bool WebDownloadUrl(const std::string& url, const std::string& fileName, std::string& error) {
    char* problem = morvanta_download_url(url.c_str(), fileName.c_str());
    if (problem) {
        error = problem;
        std::free(problem);
        return false;
    }
    return true;
}

bool WebDownload(const std::string& fileName, std::string_view bytes, const std::string& mimeType,
                 std::string& error) {
    char* problem = morvanta_download(fileName.c_str(), bytes.data(),
                                      static_cast<int>(bytes.size()), mimeType.c_str());
    if (problem) {
        error = problem;
        std::free(problem);
        return false;
    }
    return true;
}
