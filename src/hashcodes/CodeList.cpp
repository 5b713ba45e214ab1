#include "hashcodes/CodeList.h"

#include "hashcodes/CodeListFile.h"
#include "hashcodes/LineOrder.h"

#include <new>
#include <stdexcept>

namespace hashcodes {

std::size_t CodeList::AddCodeLine(const std::string& line)
{
    // The first line that the new one precedes: it goes after every line
    // equal to it.
    std::size_t index = 0;
    std::size_t end = lines_.Count();
    while (index < end) {
        const std::size_t middle = index + (end - index) / 2;
        if (LinePrecedes(line, lines_.Line(middle))) {
            end = middle;
        } else {
            index = middle + 1;
        }
    }
    // Running out of memory, or past what the store's tables can hold, is no
    // room for the line.
    try {
        lines_.Insert(index, line);
    } catch (const std::bad_alloc&) {
        throw UnableToInsertALine();
    } catch (const std::length_error&) {
        throw UnableToInsertALine();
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
