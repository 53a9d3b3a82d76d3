// The one error the host library reports for bad input: a missing or
// unreadable file, malformed JSON, an unknown event or tool, a DXF that does
// not read, a value out of range. Its text is one line that names the file
// and the problem; the program prints it and exits with status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace zemsnap {

class InputError : public std::runtime_error {
public:
    // Control characters quoted from the input (a newline in a key, say)
    // become '?', so that the message stays one line.
    explicit InputError(const std::string& message) : std::runtime_error(OneLine(message)) {}

private:
    static std::string OneLine(std::string s) {
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        return s;
    }
};

}  // namespace zemsnap
