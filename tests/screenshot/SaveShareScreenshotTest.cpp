/*
 * Presses the screenshot preview's Save and Share buttons in a headless engine and checks the
 * resulting files, log entries, notification and share requests. One fixture opens the harness and
 * pins its clock, so the name of a saved image is known beforehand; the failure and share fixtures
 * build on it. Save tests look at a dated file in the album, share tests at a single fixed-name
 * copy in the data folder and at a request that follows a second later. Failures are provoked
 * through replaced write and flush functions or real obstacles on disk, put in place before the
 * button is pressed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScreenshotTestScene.h"
#include "backend/jpeg/JpegImage.h"
#include "engine/Files.h"
#include "screenshot/GalleryFileName.h"
#include "screenshot/NativeShareController.h"

namespace fs = std::filesystem;

namespace {

using namespace screenshottest;

// [SECTION] gallery names

struct NameCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the table and
    // made of letters and digits.
    const char* name;
    engine::LocalDateTime when;
    const char* am;
    const char* pm;
    const char* expected;
};

// GoogleTest finds this overload through the argument's type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// The hours cover the edges of a twelve-hour clock: 0 becomes 12 with the first designator, 12
// stays 12 with the second, and 19 becomes 07. The designator goes in unchanged, so "nachm."
// brings its own dot and the name ends in two dots before jpg.
const NameCase NAME_CASES[] = {
    {"Morning", {2024, 3, 5, 7, 5, 9}, "AM", "PM", "Morvanta_2024-03-05_07-05-09-AM.jpg"},
    {"Evening", {2024, 3, 5, 19, 5, 9}, "AM", "PM", "Morvanta_2024-03-05_07-05-09-PM.jpg"},
    {"Example", {2024, 3, 5, 19, 41, 9}, "AM", "PM", "Morvanta_2024-03-05_07-41-09-PM.jpg"},
    {"Midnight", {2025, 12, 31, 0, 0, 0}, "AM", "PM", "Morvanta_2025-12-31_12-00-00-AM.jpg"},
    {"Noon", {2025, 1, 1, 12, 30, 59}, "AM", "PM", "Morvanta_2025-01-01_12-30-59-PM.jpg"},
    {"LocaleDesignators",
     {2024, 3, 5, 19, 5, 9},
     "vorm.",
     "nachm.",
     "Morvanta_2024-03-05_07-05-09-nachm..jpg"},
};

class GalleryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GalleryName, UsesTheTwelveHourClockAndTheDesignator) {
    const NameCase& c = GetParam();
    EXPECT_EQ(GalleryFileName(c.when, c.am, c.pm), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Times, GalleryName, ::testing::ValuesIn(NAME_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] saving to the gallery

class SaveScreenshot : public ::testing::Test {
protected:
    // The clock is set to 19:05:09, which is what eveningName spells out. The album path is only
    // computed here; the folder need not exist yet.
    void SetUp() override {
        h = Open();
        SetClock({2024, 3, 5, 19, 5, 9});
        album = h->GetOptions().paths.picturesDir / "Morvanta";
    }
    // The time is captured by value, so the clock stands still until the next call, however many
    // frames are stepped.
    void SetClock(engine::LocalDateTime when) {
        h->GetEngine().GetApplication().SetClock([when] { return when; });
    }
    void SetClearColor(engine::Color color) {
        h->FindComponent<engine::Camera>("TestCamera")->SetClearColor(color);
    }
    // With the error code, a missing album gives an empty list instead of an exception, so a test
    // can compare the result directly.
    std::vector<std::string> AlbumFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(album, ec)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order; sorting makes the comparison with a fixed list
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // An unreadable file and an empty one both give "", so a test that compares contents should
    // first make sure there are some.
    std::string ReadBytes(const fs::path& path) const {
        std::string error;
        return engine::ReadFile(path, error).value_or("");
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; on a decoding
    // failure the test is marked failed and a default image comes back.
    backend::JpegImage Decoded(const fs::path& path) const {
        std::string error;
        auto image = backend::JpegImage::Decode(ReadBytes(path), error);
        EXPECT_TRUE(image) << path << ": " << error;
        return image.value_or(backend::JpegImage{});
    }

    std::unique_ptr<HeadlessHarness> h;
    fs::path album;
    const std::string eveningName = "Morvanta_2024-03-05_07-05-09-PM.jpg";
};

TEST_F(SaveScreenshot, WritesAScreenSizedJpegNamedAfterTheLocalTime) {
    h->GetEngine().GetApplication().SetDayPeriodDesignators("a.m.", "p.m.");
    // Scaled to bytes, 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102, the values expected in the
    // first pixel below.
    SetClearColor({0.2f, 0.6f, 0.4f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    ASSERT_EQ(AlbumFiles(), std::vector<std::string>{"Morvanta_2024-03-05_07-05-09-p.m..jpg"});
    backend::JpegImage image = Decoded(album / AlbumFiles()[0]);
    EXPECT_EQ(image.width, 1080);
    EXPECT_EQ(image.height, 1920);
    EXPECT_EQ(image.subsampling, "4:4:4") << "quality 100 keeps the colour at full resolution";
    // A flat colour survives quality 100 within a step or two of rounding.
    EXPECT_NEAR(image.rgba[0], 51, 2);
    EXPECT_NEAR(image.rgba[1], 153, 2);
    EXPECT_NEAR(image.rgba[2], 102, 2);
    // Saving leaves the preview open, which is what lets other tests press Save twice on one
    // screenshot.
    EXPECT_TRUE(PreviewShown(*h));
}

// The pinned clock gives both saves the same name. Red is saved first and blue second, so a first
// pixel with little red and nearly full blue shows that the second save replaced the first.
TEST_F(SaveScreenshot, TwoSavesInOneSecondLeaveTheLaterImage) {
    SetClearColor({1.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    ASSERT_TRUE(TapPreviewButton(*h, "Close"));
    SetClearColor({0.0f, 0.0f, 1.0f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    ASSERT_EQ(AlbumFiles(), std::vector<std::string>{eveningName});
    backend::JpegImage image = Decoded(album / eveningName);
    EXPECT_LT(image.rgba[0], 8);
    EXPECT_GT(image.rgba[2], 247);
}

// One screenshot is saved twice with the clock moved in between. It was taken at 19:05:09, yet the
// first save is named AM: the name follows the time of the save, not of the capture.
TEST_F(SaveScreenshot, MorningAndEveningDifferOnlyInTheDesignator) {
    ASSERT_TRUE(TakeScreenshot(*h));
    SetClock({2024, 3, 5, 7, 5, 9});
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    SetClock({2024, 3, 5, 19, 5, 9});
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    EXPECT_EQ(AlbumFiles(),
              (std::vector<std::string>{"Morvanta_2024-03-05_07-05-09-AM.jpg", eveningName}));
}

// A failed save: the older file stays byte for byte, nothing else is left in the album, the log
// has the error with its kind, the path, the reason and the steps, and the notification shows.
struct FailureCase {
    const char* name;
    // The first two kinds replace a step of the gallery's writing with one that fails; the last
    // two set up a real obstacle in the file system.
    enum Kind { FailingWriter, FailingFlush, ReadOnlyFolder, FileInTheWay } kind;
    const char* reason;  // part of the logged reason
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

const FailureCase FAILURE_CASES[] = {
    {"DiskFullMidway", FailureCase::FailingWriter, "No space left on device"},
    {"FlushFails", FailureCase::FailingFlush, "cannot flush the image to disk: "},
    {"ReadOnlyAlbum", FailureCase::ReadOnlyFolder, "Permission denied"},
    {"AlbumIsAFile", FailureCase::FileInTheWay, "Not a directory"},
};

// SaveScreenshot already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class SaveFailure : public SaveScreenshot, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailure, KeepsTheOlderFileAndLogsTheFullError) {
    const FailureCase& c = GetParam();
    ASSERT_TRUE(TakeScreenshot(*h));
    std::string older;
    fs::path target = album / eveningName;
    // A plain file takes the album's place, so no earlier save is possible and that file itself is
    // the older content to be preserved.
    if (c.kind == FailureCase::FileInTheWay) {
        fs::create_directories(album.parent_path());
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(album, "not a folder", error)) << error;
        target = album;
        older = "not a folder";
    } else {
        ASSERT_TRUE(TapPreviewButton(*h, "Save"));
        older = ReadBytes(target);
        // Guards the later comparison: a failed read gives "", and two empty strings would compare
        // equal.
        ASSERT_GT(older.size(), 1000u);
        // Lets the notification of this successful save fade out, so the full opacity checked at
        // the end can only come from the failing save.
        h->StepSeconds(1.5);
        ASSERT_EQ(GroupOf(*h, "ScreenshotSavedNotification").Opacity(), 0.0f);
    }
    if (c.kind == FailureCase::FailingWriter) {
        // Really writes half of the chunk before reporting a full disk, so there are partial data
        // on disk that the failed save has to clear away.
        Gallery(*h).SetChunkWriter([](int fd, const char* data, size_t size, std::string& error) {
            std::string ignored;
            services::FolderGallery::WriteAll(fd, data, size / 2, ignored);
            error = std::strerror(ENOSPC);
            return false;
        });
    }
    if (c.kind == FailureCase::FailingFlush) {
        Gallery(*h).SetFlusher([](int, std::string& error) {
            error = std::strerror(EIO);
            return false;
        });
    }
    if (c.kind == FailureCase::ReadOnlyFolder) {
        // Creating a file needs write permission on its folder, so the mode of the album is what
        // matters here, not that of the older image.
        ASSERT_EQ(::chmod(album.c_str(), 0555), 0);
        // Whether this user writes into read-only folders (root does): tried, not asked.
        bool writable = static_cast<bool>(std::ofstream(album / "probe"));
        std::error_code ec;
        fs::remove(album / "probe", ec);
        if (writable) {
            ::chmod(album.c_str(), 0755);
            GTEST_SKIP() << "this user can write into read-only folders (root)";
        }
    }
    // The search for the error starts at this index, so entries from the setup and the earlier
    // save cannot satisfy it.
    size_t logBefore = h->GetLog().Size();
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    // The mode is put back before the checks, since an ASSERT among them returns from the test at
    // once.
    if (c.kind == FailureCase::ReadOnlyFolder) {
        ::chmod(album.c_str(), 0755);
    }

    EXPECT_EQ(ReadBytes(target), older) << "the older file is untouched";
    if (c.kind != FailureCase::FileInTheWay) {
        EXPECT_EQ(AlbumFiles(), std::vector<std::string>{eveningName}) << "no partial file";
    }
    auto entries = h->GetLog().Entries();
    auto error = std::find_if(entries.begin() + static_cast<long>(logBefore), entries.end(),
                              [](const auto& e) { return e.level == engine::LogLevel::Error; });
    ASSERT_NE(error, entries.end());
    // The message names the intended image path even when the album is a file, so this uses album
    // / eveningName and not target.
    EXPECT_NE(error->text.find("GalleryError: Cannot save " + (album / eveningName).string()),
              std::string::npos)
        << error->text;
    EXPECT_NE(error->text.find(c.reason), std::string::npos) << error->text;
    if (c.kind == FailureCase::FailingFlush) {
        // The system's own words for the failure, whichever C library says them.
        EXPECT_NE(error->text.find(std::string(c.reason) + std::strerror(EIO)), std::string::npos)
            << error->text;
    }
    EXPECT_NE(error->text.find("\n  at FolderGallery::SaveImage"), std::string::npos)
        << error->text;
    EXPECT_EQ(GroupOf(*h, "ScreenshotSavedNotification").Opacity(), 1.0f)
        << "the notification still shows";
    EXPECT_TRUE(PreviewShown(*h));
}

INSTANTIATE_TEST_SUITE_P(Failures, SaveFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] sharing

class ShareScreenshot : public SaveScreenshot {
protected:
    // The name is fixed and independent of the clock, so each share writes to the same path.
    fs::path ShareCopy() const { return h->GetOptions().paths.dataDir / "Morvanta.jpg"; }
};

TEST_F(ShareScreenshot, WritesTheCopyBeforeThePreviewClosesAndSharesOneRealSecondLater) {
    SetClearColor({0.9f, 0.5f, 0.1f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    // The press and its frame: the preview closes in the same listener call as the write.
    auto* share = h->FindComponent<engine::Button>("ScreenshotPortraitShareButton");
    // Invoke runs the listeners synchronously and no frame is stepped before the checks below, so
    // the copy must be complete and the preview closed when it returns.
    share->OnClick().Invoke();
    EXPECT_FALSE(PreviewShown(*h));
    backend::JpegImage image = Decoded(ShareCopy());
    EXPECT_EQ(image.width, 1080);
    EXPECT_EQ(image.height, 1920);
    EXPECT_EQ(image.subsampling, "4:4:4");
    EXPECT_TRUE(Shares(*h).Requests().empty());

    // Game time stands still; real time runs on.
    h->GetEngine().GetTime().SetTimeScale(0.0f);
    double start = h->GetEngine().GetTime().RealNow();
    // Ends at the first request or after three real seconds, so a share that never comes fails the
    // next assertion instead of looping forever.
    while (Shares(*h).Requests().empty() && h->GetEngine().GetTime().RealNow() - start < 3.0) {
        h->Step();
    }
    ASSERT_EQ(Shares(*h).Requests().size(), 1u);
    EXPECT_GE(h->GetEngine().GetTime().RealNow() - start, 1.0 - 1e-6);
    // The upper bound is about 1.042 seconds, which leaves two and a half sixtieths of a second
    // for the frame in which the wait ends; the lower bound allows only for rounding.
    EXPECT_LT(h->GetEngine().GetTime().RealNow() - start, 1.0 + 2.5 / 60.0);
    services::ShareRequest expected;
    expected.filePath = ShareCopy().string();
    expected.mimeType = "image/jpg";
    expected.showChooser = true;
    expected.chooserTitle = "Select sharing app";
    EXPECT_EQ(Shares(*h).Requests()[0], expected);
    EXPECT_TRUE(h->GetLog().Contains("Share request: file " + ShareCopy().string()));
    // Runs well past another full wait to show that the request is not repeated.
    h->StepSeconds(2.0);
    EXPECT_EQ(Shares(*h).Requests().size(), 1u);
}

TEST_F(ShareScreenshot, EveryShareReplacesTheOneCopy) {
    SetClearColor({1.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    SetClearColor({0.0f, 0.0f, 1.0f, 1.0f});
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    // Long enough for the second request to fall due as well. Nothing waits between the two
    // presses, so the second share must not cancel the first.
    h->StepSeconds(1.5);
    EXPECT_EQ(Shares(*h).Requests().size(), 2u);
    EXPECT_GT(Decoded(ShareCopy()).rgba[2], 247);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(ShareCopy().parent_path())) {
        if (entry.path().extension() == ".jpg") {
            files.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(files, std::vector<std::string>{"Morvanta.jpg"});
}

TEST_F(ShareScreenshot, LeavingTheSceneWithinTheSecondSendsNothing) {
    ASSERT_TRUE(TakeScreenshot(*h));
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    // Half of the one-second wait has passed when the scene changes; the two seconds after it go
    // beyond the moment at which the request would have been sent.
    h->StepSeconds(0.5);
    h->GetEngine().GetScenes().LoadAsync(static_cast<int>(Scene::Menu));
    h->StepSeconds(2.0);
    EXPECT_EQ(h->ActiveSceneName(), "Menu");
    EXPECT_TRUE(Shares(*h).Requests().empty());
    EXPECT_TRUE(fs::exists(ShareCopy())) << "the copy itself was written";
}

struct BadNameCase {
    const char* name;
    const char* screenshotName;
};

void PrintTo(const BadNameCase& c, std::ostream* os) {
    *os << c.name;
}

const BadNameCase BAD_NAMES[] = {
    {"Empty", ""},
    {"Dot", "."},
    {"DotDot", ".."},
    {"SubFolder", "shots/Morvanta.jpg"},
    {"ParentFolder", "../Morvanta.jpg"},
    {"AbsolutePath", "/tmp/Morvanta.jpg"},
};

class ShareBadName : public ShareScreenshot, public ::testing::WithParamInterface<BadNameCase> {};

TEST_P(ShareBadName, IsRefusedWritesNothingAndSharesNothing) {
    auto* share = h->FindComponent<NativeShareController>("ScreenshotShareController");
    share->_screenshotName = GetParam().screenshotName;
    fs::path data = h->GetOptions().paths.dataDir;
    // Counts from the parent of the data folder downwards, so an image written to a subfolder or
    // through "../" would show up too.
    auto files = [&] {
        size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(data.parent_path());
             it != fs::recursive_directory_iterator(); ++it) {
            n += it->path().extension() == ".jpg";
        }
        return n;
    };
    ASSERT_TRUE(TakeScreenshot(*h));
    // Counted after the screenshot is taken, so that only files written by the share can change
    // the number.
    size_t before = files();
    size_t logBefore = h->GetLog().Size();
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    EXPECT_FALSE(PreviewShown(*h)) << "the share button still closes the preview";
    h->StepSeconds(1.5);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(Shares(*h).Requests().empty());
    EXPECT_EQ(h->GetLog().Count("the share file name is refused", logBefore), 1u);
    EXPECT_FALSE(fs::exists("/tmp/Morvanta.jpg") && GetParam().screenshotName[0] == '/');
}

INSTANTIATE_TEST_SUITE_P(Names, ShareBadName, ::testing::ValuesIn(BAD_NAMES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareScreenshot, AWriteFailureEndsTheRoutineWithoutSharing) {
    fs::path data = h->GetOptions().paths.dataDir;
    ASSERT_TRUE(TakeScreenshot(*h));
    // The inner folder makes the obstacle non-empty, so it can be neither replaced by a rename nor
    // removed as an empty folder.
    fs::create_directories(ShareCopy() / "in-the-way");  // a folder where the file should go
    size_t logBefore = h->GetLog().Size();
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    h->StepSeconds(1.5);
    EXPECT_TRUE(Shares(*h).Requests().empty());
    EXPECT_EQ(h->GetLog().Count("cannot write " + ShareCopy().string(), logBefore), 1u);
}

}  // namespace
