// The Pictures folder from the user's user-dirs.dirs, read as xdg-user-dirs reads it, and the
// files that must not hang or flood the app's start.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/UniqueFolder.h"
#include "main/harness/AppPaths.h"

namespace fs = std::filesystem;

namespace {

// One row of the table below: a whole user-dirs.dirs text and the folder that
// PicturesDirFromUserDirs must find in it.
struct UserDirsCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    std::string text;
    // A bare "~" stands for HOME itself, which the "~/" prefix does not cover.
    const char* folder;  // under HOME when it starts with "~/", "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the short name for a parameter,
// which keeps the text of 50,000 characters out of the output.
void PrintTo(const UserDirsCase& c, std::ostream* os) {
    *os << c.name;
}

// A value counts when it is quoted and starts with $HOME or a slash. The last line that counts
// wins, so an unusable later line does not undo a good earlier one. Bytes that are not UTF-8 pass
// through unchanged.
const UserDirsCase kUserDirs[] = {
    {"HomeQuoted", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "~/Pictures"},
    {"AsXdgWritesIt",
     "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
     "~/Bilder"},
    {"HomeAlone", "XDG_PICTURES_DIR=\"$HOME\"\n", "~"},
    {"HomeWithTrailingSlash", "XDG_PICTURES_DIR=\"$HOME/\"\n", "~"},
    {"HomeDeeper", "XDG_PICTURES_DIR=\"$HOME/Media/Photos 2024\"\n", "~/Media/Photos 2024"},
    {"Absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
    {"BlanksAroundTheEquals", "  XDG_PICTURES_DIR =\t\"$HOME/Pics\"\n", "~/Pics"},
    {"EscapedQuote", "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"\n",
     "~/My \"Best\" Pictures"},
    {"NoNewlineAtTheEnd", "XDG_PICTURES_DIR=\"$HOME/Pictures\"", "~/Pictures"},
    {"LastLineWins", "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "~/New"},
    {"NotUtf8", "XDG_PICTURES_DIR=\"$HOME/Bilder-\xE4\xF6\"\n", "~/Bilder-\xE4\xF6"},
    {"Unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
    {"Relative", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
    {"Empty", "XDG_PICTURES_DIR=\"\"\n", ""},
    {"Commented", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
    {"OtherFoldersOnly", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
    {"SimilarKey", "XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", ""},
    {"NothingAtAll", "", ""},
    {"UnusableLaterLineKeepsTheGoodOne",
     "XDG_PICTURES_DIR=\"$HOME/Good\"\nXDG_PICTURES_DIR=relative\n", "~/Good"},
    // A value longer than any path is passed over; read through a regular expression it
    // overflowed the stack.
    {"FiftyThousandCharacters", "XDG_PICTURES_DIR=\"$HOME/" + std::string(50000, 'a') + "\"\n", ""},
};

class UserDirsText : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsText, NamesItsFolder) {
    const UserDirsCase& c = GetParam();
    const fs::path home = "/home/ana";
    const std::optional<fs::path> folder = PicturesDirFromUserDirs(c.text, home);
    const std::string expected = c.folder;
    // An empty expectation means that no folder may be found. Returning here keeps the code below
    // from reading an empty optional.
    if (expected.empty()) {
        EXPECT_FALSE(folder) << *folder;
        return;
    }
    ASSERT_TRUE(folder);
    // rfind with position 0 is a prefix test. "~/Pics" loses its first two characters and becomes
    // /home/ana/Pics, while "/srv/photos" is taken as it stands.
    const fs::path want = expected == "~"                ? home
                          : expected.rfind("~/", 0) == 0 ? home / expected.substr(2)
                                                         : fs::path(expected);
    // Paths compare element by element, so /home/ana/ and /home/ana differ. The
    // HomeWithTrailingSlash row therefore also checks that the slash is dropped.
    EXPECT_EQ(*folder, want);
}

INSTANTIATE_TEST_SUITE_P(UserDirs, UserDirsText, ::testing::ValuesIn(kUserDirs),
                         [](const auto& info) { return std::string(info.param.name); });

// The file itself, through the app's own lookup: HOME and XDG_CONFIG_HOME point into a fresh
// folder for each case.
class UserDirsFile : public ::testing::Test {
protected:
    // Only the config folder is made. The home folder is merely named, so the lookup has to work
    // without it being there.
    void SetUp() override {
        _folder = engine::MakeUniqueFolder(fs::temp_directory_path(), "morvanta-userdirs-");
        fs::create_directories(_folder / "config");
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME"}) {
            // The value is copied into a string because a later setenv may invalidate the pointer
            // from getenv. An empty optional records a variable that was not set, as distinct from
            // one set to an empty text.
            const char* value = std::getenv(variable);
            _saved.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", (_folder / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (_folder / "config").c_str(), 1);
    }
    void TearDown() override {
        // Later tests in this process see the same environment, so a variable that was unset
        // before is removed again and not left empty.
        for (const auto& [variable, value] : _saved) {
            if (value) {
                ::setenv(variable, value->c_str(), 1);
            } else {
                ::unsetenv(variable);
            }
        }
        fs::remove_all(_folder);
    }
    fs::path UserDirs() const { return _folder / "config" / "user-dirs.dirs"; }
    fs::path Home() const { return _folder / "home"; }

    fs::path _folder;
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST_F(UserDirsFile, ARegularFileNamesThePicturesFolder) {
    std::ofstream(UserDirs()) << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(AppPaths::FromEnvironment().picturesDir, Home() / "Fotos");
    // The second lookup in the same process must notice that the file is gone, so the first answer
    // may not be kept.
    fs::remove(UserDirs());
    EXPECT_EQ(AppPaths::FromEnvironment().picturesDir, Home() / "Pictures") << "no file";
}

// A FIFO would wait for a writer for ever and /dev/zero never ends: neither is read, and the
// app starts with ~/Pictures at once.
TEST_F(UserDirsFile, AFifoOrADeviceIsNotReadAndTheDefaultIsUsed) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "WebAssembly under node makes no FIFOs (mkfifo gives a plain file)";
#endif
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(UserDirs().c_str(), 0644), 0);
    std::string text = "unchanged";
    EXPECT_FALSE(ReadUserDirsFile(UserDirs(), text));
    // A refused file still clears the caller's text, so old content cannot be taken for the
    // file's.
    EXPECT_EQ(text, "");
    EXPECT_EQ(AppPaths::FromEnvironment().picturesDir, Home() / "Pictures");
    // The link below needs the same path, and create_symlink throws if something is already there.
    fs::remove(UserDirs());
    // The device is reached through a link, so the refusal has to depend on what the link leads
    // to.
    fs::create_symlink("/dev/zero", UserDirs());
    EXPECT_FALSE(ReadUserDirsFile(UserDirs(), text));
    EXPECT_EQ(AppPaths::FromEnvironment().picturesDir, Home() / "Pictures");
}

TEST_F(UserDirsFile, OnlyTheFirst64KiBOfAHugeFileAreRead) {
    {
        // The inner block closes the stream, which puts all of the text on disk before it is read
        // back.
        std::ofstream out(UserDirs());
        out << "XDG_PICTURES_DIR=\"$HOME/Early\"\n";
        // The first line takes 31 bytes and the filler 204,800, so the Late line begins far beyond
        // byte 65,536. Since the last usable line wins, reading it would change the answer from
        // Early to Late.
        out << std::string(200 * 1024, '#') << "\nXDG_PICTURES_DIR=\"$HOME/Late\"\n";
    }
    std::string text;
    ASSERT_TRUE(ReadUserDirsFile(UserDirs(), text));
    EXPECT_EQ(text.size(), 64u * 1024u);
    EXPECT_EQ(AppPaths::FromEnvironment().picturesDir, Home() / "Early");
}

}  // namespace
