#include "hashcodes/CodeList.h"

#include "hashcodes/CodeListFile.h"
#include "hashcodes/LineOrder.h"

#include <algorithm>
#include <new>
#include <ranges>
#include <stdexcept>

namespace hashcodes {

std::size_t CodeList::AddCodeLine(std::string line)
{
    const auto indexes = std::views::iota(std::size_t{0}, lines_.Count());
    const std::size_t index = *std::ranges::upper_bound(indexes, std::string_view(line), LinePrecedes,
                                                        [this](std::size_t i) { return lines_.Line(i); });
    try {
        lines_.Insert(index, line);
    } catch (const std::bad_alloc&) {
        throw Error("Unable to insert a line");
    } catch (const std::length_error&) {
        throw Error("Unable to insert a line");
    }
    return index;
}

void CodeList::ClearCodeLines() noexcept
{
    lines_.Clear();
}

void CodeList::SaveCodeLines(const std::filesystem::path& path) const
{
    // The store already holds the file's text; only the list of its pieces
    // is made, and it is made before the file is touched, so running out of
    // memory here leaves whatever is on disk as it was.
    const std::vector<std::string_view> text = lines_.Text();
    WriteCodeListFile(path, text);
}

std::size_t CodeList::Count() const noexcept
{
    return lines_.Count();
}

std::string_view CodeList::Line(std::size_t index) const
{
    return lines_.Line(index);
}

}  // namespace hashcodes
