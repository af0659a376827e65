#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "main/runner/RunnerOptions.h"

namespace {

TEST(RunnerOptions, AScenarioRunTakesItsOptions) {
    std::string error;
    auto o =
        ParseRunnerOptions({"--headless", "--script", "a.scenario", "--fps", "30", "--screen",
                            "720x1280", "--data-dir", "/d", "--config-dir", "/c", "--pictures-dir",
                            "/p", "--out", "o", "--dump-tree", "--realtime", "--camera", "virtual"},
                           error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->script, "a.scenario");
    EXPECT_DOUBLE_EQ(o->fps, 30.0);
    EXPECT_EQ(o->screenWidth, 720);
    EXPECT_EQ(o->screenHeight, 1280);
    EXPECT_EQ(o->paths.dataDir, "/d");
    EXPECT_EQ(o->paths.configDir, "/c");
    EXPECT_EQ(o->paths.picturesDir, "/p");
    EXPECT_EQ(o->outDir, "o");
    EXPECT_TRUE(o->dumpTree);
    EXPECT_TRUE(o->realtime);
    EXPECT_EQ(o->camera, "virtual");
}

struct BadOptions {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // a part of the error
};

void PrintTo(const BadOptions& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string& a : c.args) {
        *os << " " << a;
    }
}

class RunnerOptionsBad : public testing::TestWithParam<BadOptions> {};

TEST_P(RunnerOptionsBad, AreRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(ParseRunnerOptions(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Args, RunnerOptionsBad,
    testing::Values(
        BadOptions{
            "ScriptWithoutHeadless", {"--script", "a"}, "--script runs only with --headless"},
        BadOptions{"DumpWithoutScript", {"--headless", "--dump-tree"}, "--dump-tree works only"},
        BadOptions{"SecondsWithScript",
                   {"--headless", "--script", "a", "--seconds", "3"},
                   "--seconds does not apply to --script"},
        BadOptions{"MissingValue", {"--headless", "--script"}, "option --script needs a value"},
        BadOptions{"FpsRange", {"--fps", "0"}, "from 1 to 1000"},
        BadOptions{"Screen", {"--screen", "1080"}, "WIDTHxHEIGHT"},
        BadOptions{"Unknown", {"--fast"}, "unknown option '--fast'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
