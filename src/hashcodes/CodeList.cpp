#include "hashcodes/CodeList.h"

#include "hashcodes/LineSearch.h"
#include "hashcodes/SaveFile.h"

#include <new>
#include <stdexcept>

namespace hashcodes {

std::size_t CodeList::AddCodeLine(const std::string& line)
{
    const std::size_t index = PlaceAfterEqualLines(*this, line);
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
    SaveFile(path, text);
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
