/*
 * Checks the log's stored levels and its text search from a start index.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

TEST(Log, KeepsLevelsAndCountsMatchesFromAnIndex) {
    engine::Log log;
    log.SetEchoToStderr(false);
    log.Info("Last scene");
    log.Warning("prefs corrupt");
    log.Info("Last scene");
    ASSERT_EQ(log.Size(), 3u);
    EXPECT_EQ(log.Entries()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.Count("Last scene"), 2u);
    // The start index is included: of the matches at 0 and 2, one remains.
    EXPECT_EQ(log.Count("Last scene", 2), 1u);
    EXPECT_FALSE(log.Contains("prefs", 2));
}

}  // namespace
