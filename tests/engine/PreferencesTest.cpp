/*
 * Exercises a preferences store over real files: what it holds in memory, what it leaves on disk
 * and what it logs. A store reads its file when constructed and writes it on Save, so a test often
 * saves and then builds a second store on the same path to see what was really written. Bad input
 * is treated in three ways: a file with unusable contents is moved aside, a single value that
 * cannot be held is dropped, and a file that cannot be read is left alone with saving refused. The
 * last test goes through a whole engine instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// Offers a path inside a fresh folder and one log for the stores' warnings, which tests count to
// tell a silent load from a complaining one. Echo is off so that expected warnings do not clutter
// stderr.
struct PrefsFolder : testing::Test {
    fs::path folder;
    engine::Log log;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvanta-prefs-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        log.SetEchoToStderr(false);
    }
    // Write permission on the folder is restored first, because without it an ordinary user could
    // not delete the entries inside.
    void TearDown() override {
        ::chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
    }
    // SetUp does not make the morvanta subfolder, so a test that saves without creating it also
    // checks that Save does.
    fs::path File() const { return folder / "morvanta" / "preferences.json"; }
};

TEST_F(PrefsFolder, ValuesSurviveANewStoreReadingTheSameFile) {
    {
        engine::Preferences p(File(), log);
        EXPECT_EQ(p.Size(), 0u);  // a missing file is an empty store
        p.SetInt("TUTORIAL", 1);
        p.SetFloat("volume", 0.25f);
        p.SetString("name",
                    "Rexy \xE2\x80\x9C"
                    "quoted\xE2\x80\x9D");
        ASSERT_TRUE(p.Save());
    }
    engine::Preferences again(File(), log);
    EXPECT_TRUE(again.HasKey("TUTORIAL"));
    EXPECT_EQ(again.GetInt("TUTORIAL"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.25f);
    EXPECT_EQ(again.GetString("name"),
              "Rexy \xE2\x80\x9C"
              "quoted\xE2\x80\x9D");
    EXPECT_EQ(again.GetInt("missing", 7), 7);
    again.DeleteAll();
    ASSERT_TRUE(again.Save());
    EXPECT_FALSE(engine::Preferences(File(), log).HasKey("TUTORIAL"));
    EXPECT_EQ(log.Size(), 0u);
}

// Files that are not a readable preferences file of this version: moved aside, store empty.
struct CorruptCase {
    const char* name;
    const char* content;
};
// googletest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}
const CorruptCase kCorrupt[] = {
    {"Truncated", "{\"format\": \"morvanta-preferences\", \"version\": 1, \"val"},
    {"NotJson", "\x89PNG\r\n"},
    {"OtherFormat", "{\"format\": \"other\"}"},
    {"FutureVersion", "{\"format\": \"morvanta-preferences\", \"version\": 99, \"values\": {}}"},
    {"NextVersion", "{\"format\": \"morvanta-preferences\", \"version\": 2, \"values\": {}}"},
    {"VersionZero", "{\"format\": \"morvanta-preferences\", \"version\": 0, \"values\": {}}"},
    {"VersionAsText", "{\"format\": \"morvanta-preferences\", \"version\": \"1\", \"values\": {}}"},
    {"ValuesNull", "{\"format\": \"morvanta-preferences\", \"version\": 1, \"values\": null}"},
    {"ValuesArray",
     "{\"format\": \"morvanta-preferences\", \"version\": 1, \"values\": [{\"int\": 1}]}"},
    {"TopLevelArray", "[1, 2]"},
};

// Joins the folder fixture with the parameter, so each case runs in its own folder with no
// .corrupt file there beforehand.
struct CorruptFile : PrefsFolder, testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, IsKeptAsideAndTheStoreStartsEmpty) {
    fs::create_directories(File().parent_path());
    std::ofstream(File()) << GetParam().content;
    engine::Preferences p(File(), log);
    EXPECT_EQ(p.Size(), 0u);
    fs::path corrupt = File();
    corrupt += ".corrupt";
    EXPECT_TRUE(fs::exists(corrupt));
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Warning);
    EXPECT_TRUE(log.Contains(File().string()));
    // the store is usable and a save writes a fresh file
    p.SetInt("TUTORIAL", 1);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(engine::Preferences(File(), log).GetInt("TUTORIAL"), 1);
}

INSTANTIATE_TEST_SUITE_P(Preferences, CorruptFile, testing::ValuesIn(kCorrupt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFolder, EarlierCorruptCopiesAreNeverOverwritten) {
    fs::create_directories(File().parent_path());
    // Each round writes a bad file and loads it; loading moves it aside, which frees the name for
    // the next round.
    for (const char* content : {"first", "second", "third"}) {
        std::ofstream(File()) << content;
        engine::Preferences p(File(), log);
    }
    auto read = [](const fs::path& f) {
        std::ifstream in(f);
        std::string s;
        in >> s;
        return s;
    };
    EXPECT_EQ(read(File().string() + ".corrupt"), "first");
    EXPECT_EQ(read(File().string() + ".corrupt.2"), "second");
    EXPECT_EQ(read(File().string() + ".corrupt.3"), "third");
}

// Values that cannot be held are left out one by one; the good ones (the tutorial flag) stay, the
// file is not called corrupt, and what is saved afterwards reads back without a warning.
TEST_F(PrefsFolder, ValuesOutOfRangeAreLeftOutOneByOne) {
    fs::create_directories(File().parent_path());
    // Values sit on both sides of each int limit: 2147483647 is kept and 2147483648 dropped,
    // -2147483648 is kept and -2147483649 dropped. For floats, 1e300 is beyond the largest float,
    // about 3.4028e38, while -3.4e38 still fits. Of thirteen values, five stay and eight are
    // dropped with a warning each.
    std::ofstream(File()) << R"({"format": "morvanta-preferences", "version": 1, "values": {
        "TUTORIAL": {"int": 1},
        "hugeFloat": {"float": 1e300},
        "wideInt": {"int": 99999999999},
        "justPastTheTop": {"int": 2147483648},
        "top": {"int": 2147483647},
        "negativeWideInt": {"int": -2147483649},
        "floatAsInt": {"int": 1e20},
        "textAsInt": {"int": "one"},
        "bare": 5,
        "twoValues": {"int": 1, "float": 2.0},
        "edge": {"int": -2147483648},
        "tiny": {"float": -3.4e38},
        "name": {"string": "Rexy"}}})";
    engine::Preferences p(File(), log);
    EXPECT_EQ(p.GetInt("TUTORIAL"), 1);
    EXPECT_EQ(p.GetInt("edge"), INT32_MIN);
    EXPECT_EQ(p.GetInt("top"), INT32_MAX);
    EXPECT_FLOAT_EQ(p.GetFloat("tiny"), -3.4e38f);
    EXPECT_EQ(p.GetString("name"), "Rexy");
    for (const char* left : {"hugeFloat", "wideInt", "justPastTheTop", "negativeWideInt",
                             "floatAsInt", "textAsInt", "bare", "twoValues"}) {
        EXPECT_FALSE(p.HasKey(left)) << left;
        EXPECT_TRUE(log.Contains(std::string("'") + left + "'")) << left;
    }
    EXPECT_EQ(log.Size(), 8u);
    EXPECT_FALSE(fs::exists(File().string() + ".corrupt"));
    // JSON has no number for NaN or infinity, so the setter has to turn them away before they can
    // reach the file.
    p.SetFloat("notANumber", std::nanf(""));
    p.SetFloat("infinite", INFINITY);
    EXPECT_FALSE(p.HasKey("notANumber"));
    EXPECT_FALSE(p.HasKey("infinite"));
    p.SetInt("extra", 2);
    ASSERT_TRUE(p.Save());
    // Drops the eight warnings of the first load, so that the count below belongs to the second
    // load alone.
    log.Clear();
    engine::Preferences again(File(), log);
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(again.GetInt("TUTORIAL"), 1);
    EXPECT_EQ(again.GetInt("extra"), 2);
}

// A write that fails midway (a full disk) keeps the old file whole and leaves no temporary file,
// whoever runs the test.
TEST_F(PrefsFolder, AFailedSaveIsLoggedWithThePathAndKeepsTheOldFile) {
    engine::Preferences p(File(), log);
    p.SetInt("TUTORIAL", 1);
    // Makes the file far longer than the 100 bytes after which the fault strikes, so the write
    // breaks off partway.
    p.SetString("padding", std::string(4096, 'x'));
    ASSERT_TRUE(p.Save());
    p.SetInt("TUTORIAL", 2);
    p.SetWriteFault(engine::WriteFault{100, ENOSPC});
    EXPECT_FALSE(p.Save());
    // The changes stay pending after the failure, so the later Save can still write the 2 held in
    // memory.
    EXPECT_TRUE(p.HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(File().string()));
    EXPECT_TRUE(log.Contains(std::strerror(ENOSPC)));
    EXPECT_EQ(engine::Preferences(File(), log).GetInt("TUTORIAL"), 1);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(File().parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    p.SetWriteFault(std::nullopt);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(engine::Preferences(File(), log).GetInt("TUTORIAL"), 2);
}

TEST_F(PrefsFolder, ASaveUnderARegularFileFailsWithTheFolderNamed) {
    // A regular file stands where the parent folder should be, so nothing can be created beneath
    // it, even by root.
    std::ofstream(folder / "blocker") << "x";
    engine::Preferences p(folder / "blocker" / "preferences.json", log);
    p.SetInt("TUTORIAL", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(log.Contains((folder / "blocker").string()));
}

// A good file that cannot be read is not corrupt: it stays where it is, untouched, and no save
// (a quit) overwrites it.
TEST_F(PrefsFolder, AFileThatCannotBeReadIsLeftUntouched) {
    fs::create_directories(File());  // a folder where the file should be: unreadable for anyone
    {
        engine::Preferences p(File(), log);
        EXPECT_TRUE(p.FileUnreadable());
        EXPECT_TRUE(log.Contains("cannot be read"));
        p.SetInt("TUTORIAL", 1);
        EXPECT_FALSE(p.Save());
    }
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_FALSE(fs::exists(File().string() + ".corrupt"));
    // The folder is still empty because the refused save put nothing in it, so a plain remove
    // works and frees the name for a real file.
    fs::remove(File());
    if (::geteuid() == 0) {
        return;  // permissions do not stop root; the folder case above stands for everyone
    }
    {
        engine::Preferences p(File(), log);
        p.SetInt("TUTORIAL", 1);
        ASSERT_TRUE(p.Save());
    }
    ::chmod(File().c_str(), 0);
    {
        engine::Preferences p(File(), log);
        EXPECT_TRUE(p.FileUnreadable());
        p.SetInt("TUTORIAL", 5);
        EXPECT_FALSE(p.Save());
    }
    ::chmod(File().c_str(), 0644);
    // Still the 1 saved before access was taken away; an overwrite would have left 5.
    EXPECT_EQ(engine::Preferences(File(), log).GetInt("TUTORIAL"), 1);
}

TEST_F(PrefsFolder, ASymbolicLinkIsWrittenThrough) {
    fs::create_directories(folder / "real");
    fs::create_directories(File().parent_path());
    fs::path target = folder / "real" / "prefs.json";
    // The target does not exist yet, so the link dangles and the store starts empty. Save must
    // create the file behind the link; renaming a new file over the link would replace the link
    // itself.
    fs::create_symlink(target, File());
    engine::Preferences p(File(), log);
    p.SetInt("TUTORIAL", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(File())));
    EXPECT_EQ(engine::Preferences(target, log).GetInt("TUTORIAL"), 1);
}

TEST_F(PrefsFolder, TemporaryFilesOfADeadSaveAreRemovedAtStart) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "WebAssembly has one process and no other to fork";
#endif
    pid_t child = ::fork();
    // The child leaves through _exit, which skips exit handlers and does not flush its copy of the
    // test runner's buffers.
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process id that no longer runs
    fs::create_directories(File().parent_path());
    fs::path stale = File().string() + ".tmp-" + std::to_string(child);
    fs::path ours = File().string() + ".tmp-" + std::to_string(::getpid());
    fs::path other = File().parent_path() / "notes.json.tmp-1";
    for (const fs::path& f : {stale, ours, other}) {
        std::ofstream(f) << "{";
    }
    engine::Preferences p(File(), log);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(ours));   // a save of this process may be under way
    EXPECT_TRUE(fs::exists(other));  // not ours to clean
    EXPECT_EQ(p.Size(), 0u);
}

// A phone may kill a paused app without a quit: pausing must have written what was set.
TEST(PreferencesOfTheEngine, PausingTheAppSavesThem) {
    TestEngine t;
    t->GetPreferences().SetInt("TUTORIAL", 1);
    t->SetPaused(true);
    EXPECT_FALSE(t->GetPreferences().HasUnsavedChanges());
    engine::Log log;
    log.SetEchoToStderr(false);
    // A second store on the same file shows that the value reached the disk, since the engine's
    // own store could answer from memory.
    EXPECT_EQ(engine::Preferences(t->GetPreferences().File(), log).GetInt("TUTORIAL"), 1);
    t->SetPaused(false);
}

}  // namespace
