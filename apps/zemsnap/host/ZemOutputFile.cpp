#include "host/ZemOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ZemHostError.h"

namespace zemsnap {

namespace {

// Closes and removes the temporary file unless it was handed over.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) { m_fd = ::mkstemp(m_path.data()); }
    ~TempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_bKept) ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void Keep() { m_bKept = true; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_bKept = false;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
    const std::string name = path.string();
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    TempFile temp((folder / ("." + path.filename().string() + ".XXXXXX")).string());
    if (temp.Fd() < 0) throw InputError(name + ": cannot write: " + std::strerror(errno));
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(temp.Fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw InputError(name + ": cannot write: " + std::strerror(errno));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // A new file gets the usual permissions (mkstemp makes it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.Fd(), 0666 & ~mask);
    if (!temp.Close()) throw InputError(name + ": cannot write: " + std::strerror(errno));
    if (std::rename(temp.Path().c_str(), name.c_str()) != 0) {
        throw InputError(name + ": cannot write: " + std::strerror(errno));
    }
    temp.Keep();
}

void CheckNotAnInput(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
    for (const auto& input : inputs) {
        std::error_code ec;
        if (std::filesystem::equivalent(output, input, ec)) {
            throw InputError(output.string() + ": is an input file; it would be overwritten");
        }
    }
}

}  // namespace zemsnap
