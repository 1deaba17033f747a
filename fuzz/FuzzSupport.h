#pragma once

#include "base/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace keywright::fuzz {

// A broken property is a finding like a crash: libFuzzer keeps the input.
[[noreturn]] inline void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::abort();
}

inline void Check(bool holds, std::string_view what) {
    if (!holds)
        Fail(what);
}

// The log lines of hostile input are expected by the thousand; they would
// only slow the run down.
inline void SilenceLog() {
    SetLogSink([](std::string_view) {});
}

// A private folder for the settings files of one fuzzing process. In
// /dev/shm when there is one: the files are written and read thousands of
// times a second. Each input overwrites the file it is fed through, so only
// what a target's code leaves beside it (a ".bad" copy of a malformed file, a
// file it saved) has to go before the next input, and only that is removed:
// emptying the whole folder cost a directory walk and a new file per input.
class Scratch {
  public:
    Scratch() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        folder_ = base / ("keywright-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    // Replaces the contents of `path` (in this folder) with `bytes`.
    static void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Check(fd >= 0, "the scratch file opens");
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            Check(n > 0, "the scratch file takes the input");
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
        ::close(fd);
    }

    // The whole file; empty when it cannot be read.
    static std::string Read(const std::filesystem::path& path) {
        std::string text;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return text;
        struct stat info {};
        if (::fstat(fd, &info) == 0)
            text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        for (;;) {
            if (got == text.size())
                text.resize(got + 4096);
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        text.resize(got);
        return text;
    }

    // Removes `path` if it is there.
    static void Remove(const std::filesystem::path& path) { ::unlink(path.c_str()); }

  private:
    std::filesystem::path folder_;
};

// Reads fuzzer bytes as a stream of small decisions; zeros once they run out.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Empty() const { return bytes_.empty(); }
    std::uint8_t Byte() {
        if (bytes_.empty())
            return 0;
        const std::uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    std::span<const std::uint8_t> Take(std::size_t n) {
        n = std::min(n, bytes_.size());
        const auto taken = bytes_.first(n);
        bytes_ = bytes_.subspan(n);
        return taken;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// The property every settings file keeps: whatever `name` holds, loading it
// leaves an object that saves; the saved file loads again into an object
// `same` finds equal, and that saves the same bytes.
//
// Each input starts from a folder that holds only `name`: the saves replace
// `name` itself, and the one other file they can leave is the ".bad" copy of a
// file that did not load (one only: a second would mean the saved file did
// not load either, which fails the check first).
template <typename Settings, typename Same>
void CheckSaveRoundTrip(const char* name, std::span<const std::uint8_t> bytes, Same same) {
    static Scratch scratch;
    static const std::filesystem::path path = scratch.Folder() / name;
    static const std::filesystem::path badCopy = scratch.Folder() / (std::string(name) + ".bad");
    Scratch::Write(path, bytes);

    Settings first;
    first.Load(path);
    Check(first.Save(), "the loaded file saves");
    const std::string saved = Scratch::Read(path);

    Settings second;
    Check(second.Load(path), "the saved file loads");
    Check(same(first, second), "the saved file reloads as the same settings");
    Check(second.Save(), "the reloaded settings save");
    Check(Scratch::Read(path) == saved, "a reload saves the same bytes");
    Scratch::Remove(badCopy);
}

} // namespace keywright::fuzz
