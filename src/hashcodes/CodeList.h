#pragma once

#include "hashcodes/Error.h"
#include "hashcodes/LineStore.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace hashcodes {

// The list's refusal of a line it has no room for.
inline Error UnableToInsertALine()
{
    return Error("Unable to insert a line");
}

// The code lines asked for since the window opened, always in the order of
// LinePrecedes; a line equal to one already present goes after it.
class CodeList {
public:
    // Puts the line in at its sorted place and returns the index it now has.
    // Throws UnableToInsertALine() when there is no room for it (memory runs
    // out), and the list is then exactly as it was.
    std::size_t AddCodeLine(const std::string& line);

    void ClearCodeLines() noexcept;

    // Writes every line followed by CR LF, top to bottom, to exactly this
    // path. Throws Error with the user's message on failure; the list never
    // changes.
    void SaveCodeLines(const std::filesystem::path& path) const;

    std::size_t Count() const noexcept;

    // Index 0 is the top line. The view is valid until the list next changes.
    std::string_view Line(std::size_t index) const;

private:
    LineStore lines_;
};

}  // namespace hashcodes
