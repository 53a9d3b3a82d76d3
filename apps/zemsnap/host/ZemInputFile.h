// Input files read whole, up to a limit, whatever they are: a regular file,
// a FIFO, a terminal or a device that never ends (/dev/zero).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace zemsnap {

// The most bytes a scene file and a DXF drawing may hold.
constexpr std::size_t kMaxSceneBytes = std::size_t{64} << 20;     // 64 MiB
constexpr std::size_t kMaxDrawingBytes = std::size_t{256} << 20;  // 256 MiB

// Reads the file whole. kind names what it should be in messages ("scene
// file", "DXF file"). Throws InputError naming the path when it is a
// directory, cannot be opened or read, or holds more than maxBytes bytes (a
// regular file is refused by its size before anything is read).
std::string ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes, const char* kind);

}  // namespace zemsnap
