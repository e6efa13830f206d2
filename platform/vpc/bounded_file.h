// Host files read whole, but only regular files and only up to a limit.
#pragma once
#include <cstddef>
#include <string>

namespace vpc {

enum class FileRead { OK, UNOPENABLE, NOT_REGULAR, TOO_LARGE, FAILED };

// Reads path into content when it is a regular file of at most limit bytes.
// FIFOs and devices are refused without waiting for them, and at most
// limit + 1 bytes are read, so neither /dev/zero nor a growing file can hold
// the program up.
FileRead ReadBoundedFile(const std::string& path, size_t limit, std::string& content);

// True for a descriptor of a regular file. O_NONBLOCK, which keeps the
// open of a FIFO from waiting, may stay set: a regular file ignores it.
bool IsRegularFile(int fd);

}  // namespace vpc
