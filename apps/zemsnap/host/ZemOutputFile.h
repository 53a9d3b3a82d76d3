// Output files written whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zemsnap {

// Writes the text to a temporary file in the target's folder, then renames it
// over the target, so that a reader never sees a partial file and a failure
// leaves no file behind. Throws InputError naming the path when it cannot.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

// Throws InputError when the output path names one of the inputs (which
// nothing may ever modify).
void CheckNotAnInput(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs);

}  // namespace zemsnap
