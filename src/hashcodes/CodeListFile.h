#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace hashcodes {

// Creates or empties the file at path, held under an exclusive lock so that
// no other opener uses it meanwhile, and writes contents to it in full; a
// regular file is then synced to its disk. A FIFO is written only while it
// has a reader, a device as it is.
// Throws Error("Cannot create file \"<full path>\". <system text>") when the
// file cannot be had (nothing on disk changes then; a NUL byte in the path,
// shown as \0, is such a case), and Error("Stream write error") when
// writing, syncing or closing fails.
void WriteCodeListFile(const std::filesystem::path& path, std::string_view contents);

// The same, with the contents given as pieces written one after the other.
void WriteCodeListFile(const std::filesystem::path& path, std::span<const std::string_view> pieces);

}  // namespace hashcodes
