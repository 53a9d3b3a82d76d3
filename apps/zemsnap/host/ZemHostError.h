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
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zemsnap
