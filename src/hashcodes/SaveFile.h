#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace hashcodes {

// Creates or replaces the file at path, held under exclusive locks (flock's
// and an open file description lock, which byte-range locks meet) so that
// no other opener uses it meanwhile, and writes contents to it in full. A
// regular file is asked first whether its disk and quota can take contents
// once its old bytes are gone; then it is cut to nothing, given the room for
// contents, written from its start and synced to its disk. So whatever stops
// a save (a failure, a kill, the end of a file size limit), the file holds
// its old bytes, nothing, the start of contents, or all of contents. A FIFO
// is written only while it has a reader, a device as it is.
// Throws Error("Cannot create file \"<full path>\". <system text>") when the
// file cannot be had (a NUL byte in the path, shown as \0, is such a case),
// is locked by another opener ("Device or resource busy"), or has no room
// for contents: a file that was there is then as it was, and one that was
// not is at most left empty, as it was made; and Error("Stream write error")
// with the system's reason (Error::Reason) when reserving after the cut,
// writing, syncing or closing fails; after a failed write the file holds
// what was written of contents and nothing of what it held.
void SaveFile(const std::filesystem::path& path, std::string_view contents);

// The same, with the contents given as pieces written one after the other.
void SaveFile(const std::filesystem::path& path, std::span<const std::string_view> pieces);

}  // namespace hashcodes
