// Output files that appear whole or not at all, and names that are no file refused unopened.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Files.h"
#include "engine/OutputFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder, so that counting the entries afterwards shows any
// temporary left beside the target.
struct OutputFolder : testing::Test {
    fs::path folder;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "morvanta-output-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Read(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts the names directly in the folder without descending: a link is one entry, and so is a
    // subfolder, whatever it holds.
    int Entries() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++count;
        }
        return count;
    }
};

// A FIFO (opening it would wait for a reader), a folder, and a link to the FIFO: each refused
// with its reason before anything is opened, and left as it was by every way of writing.
TEST_F(OutputFolder, ANameThatIsNoRegularFileIsRefusedAndLeftAlone) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "WebAssembly under node makes no FIFOs (mkfifo gives a plain file)";
#endif
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder / "folder");
    // The link case expects the FIFO's reason, so the kind of file is judged after following the
    // link.
    fs::create_symlink(fifo, folder / "link");
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo", "it is a FIFO, not a file; give the path of a file to write"},
        {"link", "it is a FIFO, not a file; give the path of a file to write"},
        {"folder", "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::WriteFileAtomic(folder / c.name, "bytes", error));
        EXPECT_EQ(error, c.reason);
        // Cleared so that the next check can pass only on a reason that WriteByName gives itself.
        error.clear();
        bool called = false;
        EXPECT_FALSE(engine::OutputFile::WriteByName(
            folder / c.name,
            [&](const fs::path&, std::string&) {
                called = true;
                return true;
            },
            error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(called);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_EQ(Entries(), 3) << "no temporary is left";
}

TEST_F(OutputFolder, AFailedWriteKeepsTheOlderFileAndLeavesNoTemporary) {
    const fs::path file = folder / "data.csv";
    std::ofstream(file) << "older";
    engine::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(file, error)) << error;
    // The budget is four bytes: "new " uses it up exactly and succeeds, "rows" goes past it and
    // fails with ENOSPC, and that first error is kept until Commit reports it.
    out.FailAfter(4, ENOSPC);
    EXPECT_TRUE(out.Write("new "));
    EXPECT_FALSE(out.Write("rows"));
    EXPECT_FALSE(out.Write("more")) << "nothing is written after the first failure";
    EXPECT_FALSE(out.Commit(error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(Read(file), "older");
    EXPECT_EQ(Entries(), 1);

    // A library's writer that fails: its reason, its partial file removed.
    EXPECT_FALSE(engine::OutputFile::WriteByName(
        file,
        [](const fs::path& temporary, std::string& reason) {
            // Puts real bytes on the disk before failing, so the checks below also show that a
            // partial file is removed.
            std::ofstream(temporary) << "half";
            reason = "the encoder gave up";
            return false;
        },
        error));
    EXPECT_EQ(error, "the encoder gave up");
    EXPECT_EQ(Read(file), "older");
    EXPECT_EQ(Entries(), 1);

    // An abandoned write (no Commit) leaves nothing either.
    {
        // The inner scope ends the object's life before the checks, because the cleanup is left to
        // its destructor.
        engine::OutputFile abandoned;
        ASSERT_TRUE(abandoned.Open(file, error));
        abandoned.Write("never");
    }
    EXPECT_EQ(Read(file), "older");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(OutputFolder, ACommittedWriteReplacesTheFileWhole) {
    // The folder sub does not exist yet, so Open has to create it.
    const fs::path file = folder / "sub" / "data.csv";
    engine::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(file, error)) << error;
    out.Write("a,b\n");
    EXPECT_FALSE(fs::exists(file)) << "the name shows the whole file only";
    out.Write("1,2\n");
    ASSERT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(Read(file), "a,b\n1,2\n");
    ASSERT_TRUE(engine::OutputFile::WriteByName(
        file,
        [](const fs::path& temporary, std::string&) {
            std::ofstream(temporary) << "by name";
            return true;
        },
        error))
        << error;
    EXPECT_EQ(Read(file), "by name");
    // Counted inside sub, where data.csv lives; Entries looks only at the outer folder and would
    // see just sub.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "sub"), fs::directory_iterator()), 1);
}

}  // namespace
