// Output files, opened before the work that fills them and written at its end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zemsnap {

// An output target, checked and opened when it is constructed, so that one
// that cannot be written is reported before any work is done:
//  - a regular file, or a name that does not exist yet: a temporary file is
//    created beside it now, and Write renames it over the target, so that a
//    reader never sees a partial file and a failure leaves no file behind; a
//    file that is replaced keeps its permissions;
//  - a symbolic link: followed; the file it names is the target, the link
//    stays;
//  - a FIFO or a character device (a terminal, /dev/null): opened now and
//    written in place, never replaced;
//  - anything else (a directory, a socket, a block device): refused.
// Throws InputError naming the path when the target cannot be written.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path);
    // Removes the temporary file unless Write handed it over.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the whole text (once); throws InputError naming the path.
    void Write(const std::string& text);

private:
    [[noreturn]] void Fail(const char* what) const;

    std::string m_name;    // as given, for messages
    std::string m_target;  // the file written, links followed
    std::string m_temp;    // the temporary file; empty when written in place
    int m_fd = -1;
};

// Throws InputError when the output path names one of the inputs (which
// nothing may ever modify).
void CheckNotAnInput(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs);

}  // namespace zemsnap
