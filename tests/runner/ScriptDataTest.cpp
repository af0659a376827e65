#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "animation/TestKit.h"
#include "main/runner/ScriptData.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The message CopyPlainTree throws, or "" when it copied.
std::string CopyError(const fs::path& from, const fs::path& to) {
    try {
        CopyPlainTree(from, to);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(ScriptData, APlainFolderIsCopiedWhole) {
    const testkit::TempDir temp;
    temp.Write("data/user/config/preferences.json", "{\"values\":{}}");
    temp.Write("data/user/notes.txt", "a");
    fs::create_directories(temp.Path() / "data" / "empty");
    ASSERT_EQ(CopyError(temp.Path() / "data", temp.Path() / "copy"), "");
    EXPECT_EQ(Read(temp.Path() / "copy" / "user" / "config" / "preferences.json"),
              "{\"values\":{}}");
    EXPECT_EQ(Read(temp.Path() / "copy" / "user" / "notes.txt"), "a");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "copy" / "empty"));
    // The copy is the run's own: changing it leaves the scenario's folder as it was.
    std::ofstream(temp.Path() / "copy" / "user" / "notes.txt") << "changed";
    EXPECT_EQ(Read(temp.Path() / "data" / "user" / "notes.txt"), "a");
}

struct RefusedCase {
    const char* name;
    // Puts the entry at fault into the data folder; `outside` is a folder beside it. False when
    // this platform cannot make one.
    std::function<bool(const fs::path& data, const fs::path& outside)> make;
    const char* message;  // a part of the refusal
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

const RefusedCase REFUSED_CASES[] = {
    {"ALinkToAFolderOutside",
     [](const fs::path& data, const fs::path& outside) {
         fs::create_symlink(outside, data / "deep" / "locale");
         return true;
     },
     "deep/locale is a symbolic link (to "},
    {"ALinkToAFile",
     [](const fs::path& data, const fs::path& outside) {
         fs::create_symlink(outside / "secret.txt", data / "deep" / "secret.txt");
         return true;
     },
     "is a symbolic link"},
    {"ADanglingLink",
     [](const fs::path& data, const fs::path&) {
         fs::create_symlink("nowhere", data / "deep" / "gone");
         return true;
     },
     "deep/gone is a symbolic link (to nowhere)"},
    {"ALoop",
     [](const fs::path& data, const fs::path&) {
         fs::create_symlink(data / "deep", data / "deep" / "again");
         return true;
     },
     "deep/again is a symbolic link"},
    {"APipe",
     [](const fs::path& data, const fs::path&) {
         // A file system in memory (WebAssembly) may make a plain file instead.
         const fs::path pipe = data / "deep" / "pipe";
         return ::mkfifo(pipe.c_str(), 0600) == 0 && fs::is_fifo(fs::symlink_status(pipe));
     },
     "deep/pipe is neither a plain file nor a folder"},
};

class ScriptDataRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ScriptDataRefused, NothingIsFollowedAndNoPartialCopyIsLeft) {
    const testkit::TempDir temp;
    const fs::path data = temp.Path() / "data";
    const fs::path outside = temp.Path() / "outside";
    temp.Write("outside/secret.txt", "not for scripts");
    // Plain files first, beside the folder holding the entry at fault, so that the copy has
    // begun when it meets it.
    temp.Write("data/a.txt", "a");
    temp.Write("data/deep/b.txt", "b");
    if (!GetParam().make(data, outside)) {
        GTEST_SKIP() << "this platform cannot make the entry";
    }
    const fs::path copy = temp.Path() / "copy";
    std::string error = CopyError(data, copy);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find(data.string()), std::string::npos) << "names the entry: " << error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << "the partial copy is removed";
}

INSTANTIATE_TEST_SUITE_P(Entries, ScriptDataRefused, testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptData, AScriptsDataFolderIsCopiedIntoAFreshTemporaryFolder) {
    const testkit::TempDir temp;
    const testkit::TempDir tmp;  // the system's temporary folder for this test
    ASSERT_EQ(::setenv("TMPDIR", tmp.Path().c_str(), 1), 0);
    temp.Write("scenarios/data/user/config/preferences.json", "{}");
    const fs::path script = temp.Path() / "scenarios" / "a.scenario";
    fs::path root = CopyScriptData(script);
    EXPECT_EQ(root.parent_path(), tmp.Path());
    EXPECT_EQ(Read(root / "data" / "user" / "config" / "preferences.json"), "{}");

    // A link deep inside: refused, and the temporary folder made for the copy is gone.
    fs::remove_all(root);
    fs::create_symlink("/usr/share", temp.Path() / "scenarios" / "data" / "user" / "share");
    try {
        CopyScriptData(script);
        ADD_FAILURE() << "a data folder with a link is copied";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("user/share is a symbolic link"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(fs::is_empty(tmp.Path()));

    // No data folder at all.
    const fs::path alone = temp.Path() / "alone" / "b.scenario";
    fs::create_directories(alone.parent_path());
    EXPECT_THROW(CopyScriptData(alone), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    ::unsetenv("TMPDIR");
}

}  // namespace
