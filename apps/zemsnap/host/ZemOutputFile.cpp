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

constexpr int kMaxLinks = 40;  // as the kernel follows them (ELOOP beyond)

// The file a path names once its symbolic links are followed; a link to a
// name that does not exist yet gives that name.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
        const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
        if (ec) return p;  // opening it reports the problem
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    throw InputError(path.string() + ": cannot write: too many levels of symbolic links");
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path) : m_name(path.string()) {
    mode_t mode = 0;
    struct stat info {};
    if (::stat(m_name.c_str(), &info) == 0) {
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
            // Through the path as given: /dev/stdout and its kin are links
            // the kernel follows to what no name in the file system reaches.
            m_fd = ::open(m_name.c_str(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0) Fail("cannot write");
            return;
        }
        if (S_ISDIR(info.st_mode)) throw InputError(m_name + ": is a directory");
        if (!S_ISREG(info.st_mode)) {
            throw InputError(m_name + ": cannot write: not a regular file, FIFO or character device");
        }
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        Fail("cannot write");
    } else {
        // A new file gets the usual permissions (mkstemp makes it private).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::filesystem::path target = FollowLinks(path);
    m_target = target.string();
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkstemp(temp.data());
    if (m_fd < 0) Fail("cannot write");
    m_temp = std::move(temp);
    ::fchmod(m_fd, mode);
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

void OutputFile::Fail(const char* what) const { throw InputError(m_name + ": " + what + ": " + std::strerror(errno)); }

void OutputFile::Write(const std::string& text) {
    if (m_fd < 0) throw InputError(m_name + ": written already");
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) Fail("cannot write");
    if (m_temp.empty()) return;
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) Fail("cannot write");
    m_temp.clear();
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
