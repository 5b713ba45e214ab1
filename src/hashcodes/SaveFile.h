#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace hashcodes {

// Creates or replaces the file at path, held under an exclusive lock so that
// no other opener uses it meanwhile, and writes contents to it in full. A
// regular file first has the room for all of contents reserved, so that a
// full disk or quota leaves it as it was; it then ends with contents and is
// synced to its disk. A FIFO is written only while it has a reader, a device
// as it is.
// Throws Error("Cannot create file \"<full path>\". <system text>") when the
// file cannot be had (a NUL byte in the path, shown as \0, is such a case)
// or has no room for contents: a file that was there is then as it was, and
// one that was not is at most left empty, as it was made; and
// Error("Stream write error") when writing, cutting, syncing or closing
// fails; after a failed write the file holds what was written of contents
// and nothing of what it held.
void SaveFile(const std::filesystem::path& path, std::string_view contents);

// The same, with the contents given as pieces written one after the other.
void SaveFile(const std::filesystem::path& path, std::span<const std::string_view> pieces);

}  // namespace hashcodes
