#pragma once

#include <string>

// The browser's persistent storage for the app's preferences: the folder PERSISTENT_FOLDER of the
// app's file system lives in the site's IndexedDB. platform.js mounts it and reads it back before
// the app starts; Store() writes the folder back after a save. IndexedDB stores the folder's
// changed files in one transaction, and the preferences file is replaced by a rename before that,
// so the stored preferences are always one whole save, the older or the newer. Nothing else the
// app writes (photos, the share copy) is kept: they live in memory for the visit.
class WebStorage {
public:
    static constexpr const char* PERSISTENT_FOLDER = "/persist";
    static constexpr const char* SESSION_FOLDER = "/session";

    // False when the browser refused its storage (a private window, storage turned off): the
    // app then runs with its defaults and forgets its preferences at the end of the visit.
    static bool Available();
    // Why the storage is not available, for the log ("IndexedDB is not available").
    static std::string Problem();
    // Writes the persistent folder back to the browser's storage (asynchronous; a failure is
    // told in the console and the next Store tries again).
    static void Store();
};
