// Input files read up to a limit whatever they are, and output targets that
// are written whole (regular files, through links) or in place (FIFOs,
// character devices), never replaced when they are not regular files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/ZemHostError.h"
#include "host/ZemInputFile.h"
#include "host/ZemOutputFile.h"

namespace {

namespace fs = std::filesystem;
using zemsnap::InputError;

// Reads to end of file in binary mode. A path that cannot be opened gives "", the same as an empty
// file. On a FIFO the open waits for a writer, and the read ends only when the last writer closes.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller goes on. An existing file is truncated.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run at the same time in separate
        // folders.
        m_dir =
            fs::temp_directory_path() / ("zemsnap-io-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; an absent folder is
        // no error here.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // The names in the folder, so that a temporary file left behind shows.
    std::string Listing() const {
        // Directory order is unspecified, so tests with several files compare only the length of
        // this string; each name is followed by one space.
        std::string names;
        for (const auto& entry : fs::directory_iterator(m_dir)) names += entry.path().filename().string() + " ";
        return names;
    }

    // Gives the text of the InputError, or "(no error)" when the read succeeds, whose contents are
    // dropped. An exception of another type passes through and fails the test.
    std::string ReadError(const fs::path& path, std::size_t maxBytes) const {
        try {
            zemsnap::ReadInputFile(path, maxBytes, "test file");
        } catch (const InputError& e) {
            return e.what();
        }
        return "(no error)";
    }

    fs::path m_dir;
};

TEST_F(Files, InputIsReadUpToItsLimit) {
    WriteFile(Path("ten.txt"), "0123456789");
    EXPECT_EQ(zemsnap::ReadInputFile(Path("ten.txt"), 10, "test file"), "0123456789");
    // The limit is inclusive: ten bytes pass with a limit of 10 above and are refused with 9.
    EXPECT_EQ(ReadError(Path("ten.txt"), 9),
              Path("ten.txt").string() + ": larger than 9 bytes, the limit of a test file");
    // This device never ends and reports no useful size, so the limit has to hold on the bytes
    // actually read.
    EXPECT_EQ(ReadError("/dev/zero", 1000), "/dev/zero: larger than 1000 bytes, the limit of a test file");
    EXPECT_EQ(ReadError(m_dir, 1000), m_dir.string() + ": is a directory, not a test file");
    EXPECT_EQ(ReadError(Path("absent"), 1000), Path("absent").string() + ": cannot open: No such file or directory");
    EXPECT_EQ(zemsnap::ReadInputFile("/dev/null", 1000, "test file"), "");
}

TEST_F(Files, FifoInputIsReadUpToItsLimit) {
    ASSERT_EQ(::mkfifo(Path("in").c_str(), 0600), 0);
    // The same 100 bytes meet a limit they just fit and one they exceed by a single byte.
    for (std::size_t limit : {std::size_t{100}, std::size_t{99}}) {
        // One write of 100 bytes, below the pipe's atomic size: the writer is
        // done before the reader can give up.
        std::thread writer([&] {
            // Opening a FIFO for writing blocks until a reader opens it, which is why the writer
            // needs its own thread.
            const int fd = ::open(Path("in").c_str(), O_WRONLY);
            const std::string text(100, 'x');
            EXPECT_EQ(::write(fd, text.data(), text.size()), 100);
            ::close(fd);
        });
        // Must come before the join: the writer cannot get past its open until this call opens the
        // other end.
        const std::string error = ReadError(Path("in"), limit);
        writer.join();
        EXPECT_EQ(error, limit == 100 ? "(no error)"
                                      : Path("in").string() + ": larger than 99 bytes, the limit of a test file");
    }
}

TEST_F(Files, RegularOutputIsReplacedWholeKeepingItsPermissions) {
    {
        zemsnap::OutputFile out(Path("new.txt"));
        EXPECT_FALSE(fs::exists(Path("new.txt"))) << "nothing shows before the write";
        out.Write("new");
    }
    EXPECT_EQ(ReadFile(Path("new.txt")), "new");
    WriteFile(Path("old.txt"), "old");
    // Owner-only permissions differ from the 0644 a new file gets under the common umask of 022,
    // so a replacement made with default permissions would show.
    fs::permissions(Path("old.txt"), fs::perms::owner_read | fs::perms::owner_write);
    {
        zemsnap::OutputFile out(Path("old.txt"));
        out.Write("replaced");
    }
    EXPECT_EQ(ReadFile(Path("old.txt")), "replaced");
    EXPECT_EQ(fs::status(Path("old.txt")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    {
        // Given up before the write: the old text stays, nothing else is left.
        zemsnap::OutputFile out(Path("old.txt"));
    }
    EXPECT_EQ(ReadFile(Path("old.txt")), "replaced");
    // Both names with their spaces make 16 characters; a leftover temporary file would make the
    // listing longer.
    EXPECT_EQ(Listing().size(), std::string("new.txt old.txt ").size()) << Listing();
}

TEST_F(Files, OutputThroughALinkReplacesTheFileItNames) {
    WriteFile(Path("real.txt"), "old");
    // This target is relative, so it resolves against the link's own folder and not the working
    // directory. The next link is absolute and names a file that does not exist yet.
    fs::create_symlink("real.txt", Path("link.txt"));
    fs::create_symlink(Path("later.txt"), Path("dangling.txt"));
    // The temporary OutputFile is gone by the end of the statement, so the checks below see the
    // finished result.
    zemsnap::OutputFile(Path("link.txt")).Write("through the link");
    zemsnap::OutputFile(Path("dangling.txt")).Write("made by the link");
    // is_symlink looks at the link itself, while ReadFile follows it; together they show that the
    // target changed and the link survived.
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(ReadFile(Path("real.txt")), "through the link");
    EXPECT_TRUE(fs::is_symlink(Path("dangling.txt")));
    EXPECT_EQ(ReadFile(Path("later.txt")), "made by the link");
    EXPECT_EQ(Listing().size(), std::string("real.txt link.txt dangling.txt later.txt ").size()) << Listing();
}

TEST_F(Files, FifoOutputIsWrittenInPlace) {
    ASSERT_EQ(::mkfifo(Path("out").c_str(), 0600), 0);
    std::string received;
    // ReadFile returns only after the write end is closed, so the OutputFile must be out of scope
    // before the join. The join also makes it valid to look at the received text.
    std::thread reader([&] { received = ReadFile(Path("out")); });
    {
        zemsnap::OutputFile out(Path("out"));
        out.Write("through the FIFO");
    }
    reader.join();
    EXPECT_EQ(received, "through the FIFO");
    EXPECT_TRUE(fs::is_fifo(Path("out")));
    EXPECT_EQ(Listing(), "out ");
}

TEST_F(Files, DeviceOutputIsWrittenInPlace) {
    // A device node of its own (/dev/full's numbers), so that a fault could
    // never replace the system's: it takes nothing, and says so.
    if (::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs root";
    // Stands outside the try block because opening must succeed: the device refuses only the
    // write.
    zemsnap::OutputFile out(Path("full"));
    try {
        out.Write("text");
        FAIL() << "a full device took the text";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), Path("full").string() + ": cannot write: No space left on device");
    }
    EXPECT_TRUE(fs::is_character_file(Path("full")));
    zemsnap::OutputFile("/dev/null").Write("gone");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Files, OutputThatCannotBeWrittenIsRefusedWhenOpened) {
    // Only constructs the target and never writes, so the message has to come from the
    // constructor. The explicit std::string return type copies the message; a deduced const char*
    // would point into an exception that is already destroyed.
    const auto error = [](const fs::path& path) -> std::string {
        try {
            zemsnap::OutputFile out(path);
        } catch (const InputError& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(error(m_dir), m_dir.string() + ": is a directory");
    EXPECT_EQ(error(Path("no/such/out.txt")),
              Path("no/such/out.txt").string() + ": cannot write: No such file or directory");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket").string();
    // The path must be strictly shorter than the array: copy adds no terminator, and the zeroed
    // address supplies it from the bytes left over.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates the socket's node in the folder, which gives the test a path that exists but
    // is none of the accepted kinds.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(error(Path("socket")), socketPath + ": cannot write: not a regular file, FIFO or character device");
    ::close(fd);
    EXPECT_TRUE(fs::is_socket(Path("socket")));
}

}  // namespace
