#include "hashcodes/LineSearch.h"

#include "hashcodes/LineOrder.h"

namespace hashcodes {

namespace {

// The first index in [first, last) whose line does not pass the test; the
// lines that pass all come before those that do not.
template <typename Passes>
std::size_t PartitionPoint(const CodeList& list, std::size_t first, std::size_t last, Passes passes)
{
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (passes(list.Line(middle))) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

}  // namespace

std::optional<std::size_t> NextLineStartingWith(const CodeList& list, std::string_view prefix, std::size_t from)
{
    const std::size_t begin = PartitionPoint(
        list, 0, list.Count(), [prefix](std::string_view line) { return CompareStart(line, prefix) < 0; });
    const std::size_t end = PartitionPoint(list, begin, list.Count(),
                                           [prefix](std::string_view line) { return CompareStart(line, prefix) == 0; });
    if (begin == end) {
        return std::nullopt;
    }
    return from >= begin && from < end ? from : begin;
}

std::size_t PlaceAfterEqualLines(const CodeList& list, std::string_view line)
{
    return PartitionPoint(list, 0, list.Count(), [line](std::string_view other) { return !LinePrecedes(line, other); });
}

}  // namespace hashcodes
