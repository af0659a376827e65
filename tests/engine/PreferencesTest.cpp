#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Preferences.h"

namespace fs = std::filesystem;

namespace {

struct PrefsFolder : testing::Test {
    fs::path folder;
    engine::Log log;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvanta-prefs-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        log.SetEchoToStderr(false);
    }
    void TearDown() override {
        ::chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
    }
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

TEST_F(PrefsFolder, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const char* bad[] = {"{\"format\": \"morvanta-preferences\", \"version\": 1, \"val",
                         "\x89PNG\r\n", "{\"format\": \"other\"}",
                         "{\"format\": \"morvanta-preferences\", \"version\": 99, \"values\": {}}"};
    for (const char* content : bad) {
        fs::create_directories(File().parent_path());
        std::ofstream(File()) << content;
        log.Clear();
        engine::Preferences p(File(), log);
        EXPECT_EQ(p.Size(), 0u) << content;
        fs::path corrupt = File();
        corrupt += ".corrupt";
        EXPECT_TRUE(fs::exists(corrupt)) << content;
        EXPECT_FALSE(fs::exists(File())) << content;
        ASSERT_EQ(log.Size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Warning);
        EXPECT_TRUE(log.Contains(File().string()));
        fs::remove(corrupt);
    }
}

TEST_F(PrefsFolder, AFailedSaveIsLoggedWithThePathAndKeepsTheOldFile) {
    if (::geteuid() == 0) {
        // root writes through permissions; a path under a regular file fails for everyone
        std::ofstream(folder / "blocker") << "x";
        engine::Preferences p(folder / "blocker" / "preferences.json", log);
        p.SetInt("TUTORIAL", 1);
        EXPECT_FALSE(p.Save());
        EXPECT_TRUE(log.Contains((folder / "blocker").string()));
        return;
    }
    engine::Preferences p(File(), log);
    p.SetInt("TUTORIAL", 1);
    ASSERT_TRUE(p.Save());
    ::chmod(File().parent_path().c_str(), 0555);
    p.SetInt("TUTORIAL", 2);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(log.Contains(File().string()));
    ::chmod(File().parent_path().c_str(), 0755);
    EXPECT_EQ(engine::Preferences(File(), log).GetInt("TUTORIAL"), 1);
}

}  // namespace
