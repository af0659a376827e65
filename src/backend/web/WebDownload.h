#pragma once

#include <string>
#include <string_view>

// Hands `bytes` to the browser as a download named `fileName` (on a phone: its Downloads, or
// the save sheet it shows). Nothing leaves the phone: the file is made in the page. False with
// `error` when the page cannot start a download.
bool WebDownload(const std::string& fileName, std::string_view bytes, const std::string& mimeType,
                 std::string& error);

// Hands the site's own file at `url` (relative to the page, e.g. "cards.pdf") to the browser as a
// download named `fileName`. False with `error` when the page cannot start a download.
bool WebDownloadUrl(const std::string& url, const std::string& fileName, std::string& error);
