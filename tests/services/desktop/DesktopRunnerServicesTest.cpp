// The share and document services each runner gives the app: the window runner's go to the
// desktop, a headless run records its shares and documents. No window is opened; the harness is
// built as the window runner builds it.

#include <gtest/gtest.h>

#include "main/desktop/DesktopApp.h"
#include "main/harness/HeadlessHarness.h"
#include "services/RecordingDocumentService.h"
#include "services/RecordingShareService.h"
#include "services/desktop/DesktopDocumentService.h"
#include "services/desktop/DesktopShareService.h"

namespace {

services::ShareService* Share(HeadlessHarness& harness) {
    return harness.GetEngine().GetSystem<services::ShareService>();
}

TEST(RunnerServices, TheWindowSharesThroughTheDesktopAtEveryLaunch) {
    HeadlessHarness::Options options;
    UseDesktopServices(options);
    HeadlessHarness harness(options);
    harness.Step();
    EXPECT_NE(dynamic_cast<services::DesktopShareService*>(Share(harness)), nullptr);
    EXPECT_NE(dynamic_cast<services::DesktopDocumentService*>(
                  harness.GetEngine().GetSystem<services::DocumentService>()),
              nullptr);
    // A restart makes a new engine: it gets a desktop share service of its own.
    harness.Restart();
    harness.Step();
    EXPECT_NE(dynamic_cast<services::DesktopShareService*>(Share(harness)), nullptr);
}

TEST(RunnerServices, HeadlessRunsRecordTheirShares) {
    HeadlessHarness harness;
    harness.Step();
    EXPECT_NE(dynamic_cast<services::RecordingShareService*>(Share(harness)), nullptr);
    EXPECT_EQ(dynamic_cast<services::DesktopShareService*>(Share(harness)), nullptr);
    EXPECT_NE(dynamic_cast<services::RecordingDocumentService*>(
                  harness.GetEngine().GetSystem<services::DocumentService>()),
              nullptr);
}

}  // namespace
