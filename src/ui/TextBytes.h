#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace ui {

// The library works on bytes; the widgets hold Unicode. UTF-8 carries every
// character across and back unchanged, and ASCII is the same bytes either way.
std::string ToBytes(const QString& text);
QString FromBytes(std::string_view bytes);

// A file name as the system spells it in bytes.
std::filesystem::path ToFilePath(const QString& fileName);

}  // namespace ui
