#include "hashcodes/CodeList.h"

#include "hashcodes/CodeListFile.h"
#include "hashcodes/LineOrder.h"

#include <algorithm>
#include <new>

namespace hashcodes {

std::size_t CodeList::AddCodeLine(std::string line)
{
    const auto place = std::upper_bound(lines_.begin(), lines_.end(), line,
                                        [](const std::string& a, const std::string& b) {
                                            return LinePrecedes(a, b);
                                        });
    const auto index = static_cast<std::size_t>(place - lines_.begin());
    try {
        // std::string moves without throwing, so a failed insert leaves the
        // vector untouched.
        lines_.insert(place, std::move(line));
    } catch (const std::bad_alloc&) {
        throw Error("Unable to insert a line");
    } catch (const std::length_error&) {
        throw Error("Unable to insert a line");
    }
    return index;
}

void CodeList::ClearCodeLines() noexcept
{
    lines_.clear();
}

void CodeList::SaveCodeLines(const std::filesystem::path& path) const
{
    std::size_t size = 0;
    for (const std::string& line : lines_) {
        size += line.size() + 2;
    }
    // The text is complete before the file is touched, so running out of
    // memory here leaves whatever is on disk as it was.
    std::string contents;
    contents.reserve(size);
    for (const std::string& line : lines_) {
        contents.append(line);
        contents.append("\r\n");
    }
    WriteCodeListFile(path, contents);
}

std::size_t CodeList::Count() const noexcept
{
    return lines_.size();
}

std::string_view CodeList::Line(std::size_t index) const
{
    return lines_.at(index);
}

}  // namespace hashcodes
