#include "host/ZemInputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ZemHostError.h"

namespace zemsnap {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string TooLarge(const std::string& name, std::size_t maxBytes, const char* kind) {
    return name + ": larger than " + std::to_string(maxBytes) + " bytes, the limit of a " + kind;
}

}  // namespace

std::string ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes, const char* kind) {
    const std::string name = path.string();
    const Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) throw InputError(name + ": cannot open: " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) throw InputError(name + ": cannot read: " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw InputError(name + ": is a directory, not a " + kind);
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > maxBytes) {
        throw InputError(TooLarge(name, maxBytes, kind));
    }

    // A regular file may still grow while it is read, and FIFOs and devices
    // tell no size: every file is read in chunks up to one byte past the limit.
    // A regular file's text goes into one buffer of its size and the byte
    // that finds its end: a read never asks for more than the buffer has room
    // for while it has room, so the text is neither moved nor held twice.
    std::string text;
    if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        const std::size_t room = text.capacity() - text.size();
        const std::size_t want = std::min({room > 0 ? room : kReadChunk, kReadChunk, maxBytes + 1 - text.size()});
        const std::size_t done = text.size();
        text.resize(done + want);
        const ssize_t n = ::read(file.Get(), text.data() + done, want);
        if (n < 0 && errno == EINTR) {
            text.resize(done);
            continue;
        }
        if (n < 0) throw InputError(name + ": cannot read: " + std::strerror(errno));
        text.resize(done + static_cast<std::size_t>(n));
        if (n == 0) break;
        if (text.size() > maxBytes) throw InputError(TooLarge(name, maxBytes, kind));
    }
    return text;
}

}  // namespace zemsnap
