// One running app per settings folder: a second one is refused in a sentence, not left to save
// its preferences over the first one's.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "main/harness/AppPaths.h"

namespace fs = std::filesystem;

TEST(SettingsFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a browser's page is one app: WebAssembly takes no file locks";
#endif
    std::string pattern = (fs::temp_directory_path() / "morvanta-lock-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    std::string error;
    auto first = SettingsFolderLock::Take(folder, error);
    ASSERT_TRUE(first) << error;
    // A lock on the file itself, not on this process: a second taker in the same process is
    // refused as another process would be.
    EXPECT_FALSE(SettingsFolderLock::Take(folder, error));
    EXPECT_EQ(error, "another Morvanta is running with the settings folder " + folder.string() +
                         "; close it first (two at once would save over each other's settings), "
                         "or give this one its own --config-dir");
    first.reset();
    EXPECT_TRUE(SettingsFolderLock::Take(folder, error)) << error;
    fs::remove_all(folder);
}
