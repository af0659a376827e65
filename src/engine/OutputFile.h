#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A file that is written whole or not at all: the bytes go to a temporary file beside it
// ("NAME.tmp-PID"), which Commit flushes to disk and renames over the name. Until then a reader
// sees the older file, and a failed or abandoned write leaves neither a partial file nor its
// temporary behind. A symbolic link at the name is written through (its target is replaced).
//
// An existing name that is not a regular file (a device, a FIFO, a folder, a socket) is refused:
// renaming over it would replace /dev/null with a file, and opening a FIFO would wait for a
// reader. Every error is a sentence of the system's reason, without the path.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons an open write: removes its temporary

    // Checks `path`, makes its missing folders (unless told not to) and opens the temporary.
    // False with `error`.
    bool Open(const std::filesystem::path& path, std::string& error, bool makeFolders = true);
    // Appends bytes. After the first failure nothing more is written and Commit fails with it.
    bool Write(std::string_view bytes);
    // For a library that writes a file by name: the temporary to write to, before Commit.
    const std::filesystem::path& TemporaryPath() const { return _temporary; }
    // Flushes the temporary to disk and puts it in place. False with `error`; nothing is left.
    bool Commit(std::string& error);
    // Stops the write on purpose (as a full disk would) after `bytes` more bytes, with errno
    // `errorNumber`: tests see what a failing disk does to a writer.
    void FailAfter(std::size_t bytes, int errorNumber);

    // Open, then `write` (a library's writer that takes a file name) on the temporary, then
    // Commit. False with `error`: Open's or Commit's reason, or the one `write` gave.
    static bool WriteByName(const std::filesystem::path& path,
                            const std::function<bool(const std::filesystem::path& temporary,
                                                     std::string& error)>& write,
                            std::string& error);

    // The check that Open makes, on its own: true when `path` does not exist or (through any
    // symbolic links) is a regular file.
    static bool CheckPath(const std::filesystem::path& path, std::string& error);
    // Where a write of `path` really goes: through any symbolic links to their target.
    static std::filesystem::path WriteTarget(const std::filesystem::path& path);

private:
    void Abandon();

    std::filesystem::path _target;     // where the file goes, through any symbolic links
    std::filesystem::path _temporary;  // empty when no write is open
    int _fd = -1;
    std::string _error;  // the first failure of Write
    bool _faulty = false;
    std::size_t _faultAfter = 0;
    int _faultErrno = 0;
};

}  // namespace engine
