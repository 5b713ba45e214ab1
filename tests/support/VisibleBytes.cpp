/*
 * Quotes the first 40 bytes for a message and escapes what would not print plainly, quotes and
 * backslashes included.
 */
#include "VisibleBytes.h"

#include <cstddef>

namespace testing_support {

std::string VisibleBytes(std::string_view bytes)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    constexpr std::size_t shownAtMost = 40;
    std::string shown = "\"";
    for (const char ch : bytes.substr(0, shownAtMost)) {
        const auto value = static_cast<unsigned char>(ch);
        if (value >= 0x20 && value < 0x7F && ch != '"' && ch != '\\') {
            shown.push_back(ch);
        } else {
            shown += "\\x";
            // High half first: 0xC3 gives 12 and 3, so \xC3. The unsigned value keeps the index
            // within 0 to 15.
            shown.push_back(hexDigits[value >> 4]);
            shown.push_back(hexDigits[value & 0xF]);
        }
    }
    return shown + (bytes.size() > shownAtMost ? "\"..." : "\"") + " (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace testing_support
