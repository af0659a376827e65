/*
 * Checks how files are shared and documents opened on a desktop where no portal answers. A global
 * environment first builds a private set of registered apps, and each test then drives a service
 * inside a headless harness by stepping frames. Launched apps are real processes that leave their
 * arguments in a file, so tests wait for that file to learn what was passed. The folder and those
 * files are shared by the whole run, and a test that expects no launch depends on no earlier file
 * being left.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Files.h"
#include "engine/ui/TextLabel.h"
#include "main/harness/HeadlessHarness.h"
#include "services/desktop/DesktopDocumentService.h"
#include "services/desktop/DesktopShareService.h"

namespace fs = std::filesystem;

namespace {

// A desktop of its own for this process: two photo apps and a text editor as .desktop files
// (XDG_DATA_DIRS points at them), no user settings, and a session bus address where no bus
// listens, so no portal answers. Each app is a script that writes how many arguments it got and
// each argument on its own line.
class TestDesktop : public ::testing::Environment {
public:
    // Empty until SetUp has run, so it may be used inside tests but not in tables built during
    // static initialization. That is why DOCUMENT_CASES holds bare file names.
    static inline fs::path root;

    // Runs before the first test. GLib keeps the XDG folders it has once looked up, so the
    // variables must be set before anything asks it for apps.
    void SetUp() override {
        root = MakeTempFolder("desktop");
        fs::create_directories(root / "share" / "applications");
        // Empty data and config folders stand in for the user's own, so apps and default choices
        // of the machine running the tests cannot change the results.
        fs::create_directories(root / "home" / "share");
        fs::create_directories(root / "home" / "config");
        App("morvanta-test-viewer", "Test Photo Viewer", "image/jpeg;");
        App("morvanta-test-editor", "Test Photo Editor", "image/png;image/jpeg;");
        App("morvanta-test-notes", "Test Notes", "text/plain;");
        // The only app registered for PDF, which makes it the one the document test expects to be
        // started.
        App("morvanta-test-reader", "Test Document Reader", "application/pdf;");
        // The index a desktop's update-desktop-database keeps beside the files; GIO looks apps
        // up by type through it.
        std::ofstream(root / "share" / "applications" / "mimeinfo.cache")
            << "[MIME Cache]\n"
            << "image/jpeg=morvanta-test-viewer.desktop;morvanta-test-editor.desktop;\n"
            << "image/png=morvanta-test-editor.desktop;\n"
            << "text/plain=morvanta-test-notes.desktop;\n"
            << "application/pdf=morvanta-test-reader.desktop;\n";
        ::setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home" / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "home" / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "home" / "config").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(),
                 1);
    }
    void TearDown() override { fs::remove_all(root); }

    // Takes the id without ".desktop", the same form that App receives.
    static fs::path ArgsFile(const std::string& id) { return root / (id + ".args"); }

private:
    // Writes the script and the desktop entry that starts it. The script fills a .tmp file and
    // then renames it, so the .args file appears complete and WaitForFile need only check that it
    // exists. %f in Exec stands for a single file: sharing /x/a b.jpg should give the lines "1"
    // and "/x/a b.jpg", while a path split at its blank would give "2" first.
    static void App(const std::string& id, const std::string& name, const std::string& types) {
        fs::path script = root / (id + ".sh");
        std::ofstream(script)
            << "#!/bin/sh\n"
            << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
            << "'" << ArgsFile(id).string() << ".tmp' && mv '" << ArgsFile(id).string() << ".tmp' '"
            << ArgsFile(id).string() << "'\n";
        // Exec names the script directly, so it cannot start without the execute permission.
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(root / "share" / "applications" / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << script.string()
            << " %f\nMimeType=" << types << "\n";
    }
};

// Registered during static initialization, before the tests run; the constant exists only to make
// the call happen. GoogleTest owns the environment and deletes it.
const auto* const TEST_DESKTOP = ::testing::AddGlobalTestEnvironment(new TestDesktop);

// Waits for the launched app's file. The bound only ends a test whose app never ran: about a
// minute, far above what a loaded machine needs, so the test does not depend on its speed.
std::string WaitForFile(const fs::path& path) {
    // 6000 rounds of 10 ms make the minute.
    for (int i = 0; i < 6000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string error;
    // A file that never came reads as an empty text, so the caller's comparison fails with a clear
    // difference.
    return engine::ReadFile(path, error).value_or("");
}

// The desktop entries name only image/jpeg, so asking for image/jpg finds them only if the service
// maps one name to the other.
TEST(DesktopApps, ListsTheAppsForJpegUnderItsOtherName) {
    std::vector<std::string> names;
    for (const auto& app : services::DesktopShareService::AppsFor("image/jpg")) {
        names.push_back(app.name);
    }
    // The order in which apps are listed is not part of the test, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Test Photo Editor", "Test Photo Viewer"}));
}

// A started harness with the desktop share service added, and a photo on disk ready to be shared.
class DesktopShareSheet : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessHarness>();
        h->Step(3);
        // The engine takes ownership of the service; share only points to it and is valid as long
        // as h keeps that engine.
        share = &h->GetEngine().AddSystem(
            std::make_unique<services::DesktopShareService>(h->GetEngine()));
        // Blanks, both kinds of quotes and brackets would each break a path that went through a
        // shell or a badly quoted command line.
        photo = TestDesktop::root / "my \"best\" dino's photo (1).jpg";
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(photo, "not really a jpeg", error)) << error;
        request.filePath = photo.string();
        request.mimeType = "image/jpg";
        request.showChooser = true;
        request.chooserTitle = "Select sharing app";
    }
    // Steps until the portal has failed and the sheet is up (the answer comes within frames; the
    // minute's bound only ends a test whose answer never comes, whatever the machine's load).
    bool WaitForSheet() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!share->ChooserSheet() && std::chrono::steady_clock::now() < until) {
            h->Step();
            // The portal's failure arrives from outside the frame loop, so real time has to pass
            // between the steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h->Step();  // the sheet's components start
        return share->ChooserSheet() != nullptr;
    }

    std::unique_ptr<HeadlessHarness> h;
    services::DesktopShareService* share = nullptr;
    fs::path photo;
    services::ShareRequest request;
};

TEST_F(DesktopShareSheet, WithoutAPortalTheSheetOpensAndLaunchesTheChosenAppWithTheFile) {
    share->ShareFile(request);
    // The portal is asked first and the sheet is only the fallback, so it cannot be up before a
    // frame has been stepped.
    EXPECT_EQ(share->ChooserSheet(), nullptr) << "ShareFile returns before any answer";
    ASSERT_TRUE(WaitForSheet());
    auto* title = h->FindComponent<engine::TextLabel>("ShareSheetTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), "Select sharing app");
    EXPECT_NE(h->Find("ShareSheetApp_morvanta-test-editor.desktop"), nullptr);
    // The notes app takes only text/plain and must not be offered for a photo.
    EXPECT_EQ(h->Find("ShareSheetApp_morvanta-test-notes.desktop"), nullptr);
    auto* label =
        h->FindComponent<engine::TextLabel>("ShareSheetApp_morvanta-test-viewer.desktopLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "Test Photo Viewer");

    ASSERT_TRUE(h->TapObject("ShareSheetApp_morvanta-test-viewer.desktop"));
    EXPECT_EQ(share->ChooserSheet(), nullptr) << "the sheet closes on a choice";
    // The log line tells only that the app was started. The file shows what reached it, and it
    // comes later because the script is a process of its own.
    EXPECT_EQ(WaitForFile(TestDesktop::ArgsFile("morvanta-test-viewer")),
              "1\n" + photo.string() + "\n")
        << "one argument, the path exactly as given";
    EXPECT_TRUE(h->GetLog().Contains("Share: started morvanta-test-viewer.desktop"));
    // No other test here starts the editor, so its file could only come from a wrong launch in
    // this one.
    EXPECT_FALSE(fs::exists(TestDesktop::ArgsFile("morvanta-test-editor")));
}

TEST_F(DesktopShareSheet, CancelClosesTheSheetAndStartsNothing) {
    // Opens the sheet directly, which leaves out the wait for the portal. The step after it lets
    // the sheet's components start before the tap.
    share->ShowChooserSheet(request);
    h->Step();
    ASSERT_TRUE(h->TapObject("ShareSheetCancelButton"));
    h->Step();
    EXPECT_EQ(share->ChooserSheet(), nullptr);
    // The service letting go of its sheet is not enough; the canvas must also have left the scene.
    EXPECT_EQ(h->Find("ShareSheetCanvas"), nullptr);
    EXPECT_EQ(h->GetLog().Count("Share: started"), 0u);
}

TEST_F(DesktopShareSheet, ALaunchThatFailsIsLoggedWithTheApp) {
    std::string error;
    // Launch is static and reports through its result and the error text, so no sheet or request
    // is needed.
    EXPECT_FALSE(services::DesktopShareService::Launch("morvanta-no-such-app.desktop",
                                                       photo.string(), error));
    EXPECT_NE(error.find("morvanta-no-such-app.desktop"), std::string::npos) << error;
}

// [SECTION] documents

// Steps until the log holds `text` (the portal's answer comes within frames), at most 5 s.
bool StepUntilLogged(HeadlessHarness& h, const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!h.GetLog().Contains(text) && std::chrono::steady_clock::now() < until) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop ends on the text or on the deadline, so the log is asked once more to tell which.
    return h.GetLog().Contains(text);
}

TEST(DesktopDocuments, WithoutAPortalTheDocumentOpensInTheDefaultAppForItsType) {
    HeadlessHarness h;
    h.Step();
    auto& documents =
        h.GetEngine().AddSystem(std::make_unique<services::DesktopDocumentService>(h.GetLog()));
    const fs::path cards = TestDesktop::root / "the cards (print me).pdf";
    std::string error;
    // The type is handed over with the path below, so the content need not be a real PDF.
    ASSERT_TRUE(engine::WriteFileAtomic(cards, "%PDF-1.4 not really", error)) << error;
    documents.OpenDocument(cards.string(), "application/pdf");
    ASSERT_TRUE(StepUntilLogged(h, "Open document: opened"));
    EXPECT_EQ(WaitForFile(TestDesktop::ArgsFile("morvanta-test-reader")),
              "1\n" + cards.string() + "\n")
        << "one argument, the path exactly as given";
    // The notes app is registered for another type and must not have been started.
    EXPECT_FALSE(fs::exists(TestDesktop::ArgsFile("morvanta-test-notes")));
}

struct DocumentCase {
    const char* name;
    const char* file;  // under the test desktop; empty: a file that is not there
    const char* mimeType;
    const char* logged;  // what the log says
};

// Each row has one thing wrong: the first has a file but no app for its type, the second has an
// app for the type but no file.
const DocumentCase DOCUMENT_CASES[] = {
    {"NoAppForTheType", "cards.xyz", "application/x-morvanta-none",
     "no application is registered for application/x-morvanta-none files; open "},
    {"MissingFile", "", "application/pdf", " is not there; install the app again"},
};

class DesktopDocumentFailures : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DesktopDocumentFailures, AreLoggedWithTheFileAndStartNothing) {
    const DocumentCase& c = GetParam();
    HeadlessHarness h;
    h.Step();
    auto& documents =
        h.GetEngine().AddSystem(std::make_unique<services::DesktopDocumentService>(h.GetLog()));
    // Used by the row without a file name, for example MissingFile-not-there.pdf, which nothing
    // creates.
    fs::path file = TestDesktop::root / (std::string(c.name) + "-not-there.pdf");
    if (*c.file != '\0') {
        file = TestDesktop::root / c.file;
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(file, "data", error)) << error;
    }
    // The test that opens a document may have left this file behind, and the last check would then
    // fail without any launch. Removing a file that is not there is no error.
    fs::remove(TestDesktop::ArgsFile("morvanta-test-reader"));
    documents.OpenDocument(file.string(), c.mimeType);
    ASSERT_TRUE(StepUntilLogged(h, c.logged)) << c.name;
    // The message has to name the full path, so that a user can find the file.
    EXPECT_TRUE(h.GetLog().Contains(file.string()));
    EXPECT_FALSE(fs::exists(TestDesktop::ArgsFile("morvanta-test-reader")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopDocumentFailures, ::testing::ValuesIn(DOCUMENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(DesktopShareInHarness, TheRunnerCanChooseTheDesktopShareService) {
    HeadlessHarness::Options options;
    // A factory and not a finished service, because a share service belongs to one engine and each
    // launch needs its own.
    options.makeShare = [](engine::Engine& engine) {
        return std::make_unique<services::DesktopShareService>(engine);
    };
    HeadlessHarness h(options);
    auto* share = h.GetEngine().GetSystem<services::ShareService>();
    EXPECT_NE(dynamic_cast<services::DesktopShareService*>(share), nullptr);
    h.Restart();
    // Fetched again after the restart, since the earlier pointer belonged to the engine before it.
    share = h.GetEngine().GetSystem<services::ShareService>();
    EXPECT_NE(dynamic_cast<services::DesktopShareService*>(share), nullptr) << "every launch";
}

}  // namespace
