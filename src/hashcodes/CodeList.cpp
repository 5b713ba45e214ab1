#include "hashcodes/CodeList.h"

#include "hashcodes/CodeListFile.h"
#include "hashcodes/LineOrder.h"

namespace hashcodes {

CodeList::Insertion CodeList::PrepareInsertion(std::string line)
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
    Insertion insertion;
    insertion.index_ = index;
    insertion.room_ = RefusingLineWhenOutOfRoom([&] { return lines_.MakeRoom(index, line.size()); });
    insertion.line_ = std::move(line);
    return insertion;
}

std::size_t CodeList::Insert(Insertion insertion) noexcept
{
    lines_.Put(std::move(insertion.room_), insertion.line_);
    return insertion.index_;
}

// The line is taken by value so that callers can hand theirs over.
std::size_t CodeList::AddCodeLine(std::string line)
{
    return Insert(PrepareInsertion(std::move(line)));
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
