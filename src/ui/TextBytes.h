#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace ui {

// The library works on bytes; the widgets hold UTF-16. A text goes to the
// library as UTF-8, and every text whose UTF-16 is well formed comes back
// from fromBytes exactly as it went: NUL and characters outside the BMP
// included, and ASCII is the same bytes either way. A lone surrogate (half of
// a pair, which another program may paste) has no UTF-8 form: it goes as
// U+FFFD, the replacement character, so it cannot pass for a typed "?".
std::string toBytes(const QString& text);

// Bytes that are not UTF-8 come back as U+FFFD, one per ill-formed sequence;
// the bytes toBytes makes always are.
QString fromBytes(std::string_view bytes);

// A file name as the system spells it in bytes.
std::filesystem::path toFilePath(const QString& fileName);

}  // namespace ui
