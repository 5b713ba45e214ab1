/*
 * Builds the expected contents of a code list by a second route and compares a real list, or the
 * file it saves, against them. KeyOf turns a line into a two-part key, and SortsBefore ranks such
 * keys for both ReferenceList::Add, which inserts one line at a time, and Sorted, which orders a
 * whole batch at once. Holds and SavesAs then take the resulting lines and report the first
 * difference as a gtest failure.
 */
#include "ReferenceList.h"

#include "TemporaryFolder.h"
#include "VisibleBytes.h"

#include <algorithm>

namespace reference {

using testing_support::ReadFileBytes;
using testing_support::VisibleBytes;

namespace {

constexpr std::size_t crLf = 2;

}  // namespace

SortKey KeyOf(std::string_view line)
{
    SortKey key;
    // Going through unsigned char makes bytes from 0x80 up sort after ASCII, whether or not plain
    // char is signed.
    key.second.assign(line.begin(), line.end());
    // The untouched bytes stay in second to break ties: "B" gives ("b", "B") and "b" gives ("b",
    // "b"), so "B" comes first.
    key.first = key.second;
    for (unsigned char& value : key.first) {
        if (value >= 'A' && value <= 'Z') {
            value = static_cast<unsigned char>(value - 'A' + 'a');
        }
    }
    return key;
}

// GCC 12 at -O3 inlines this comparison down to a memcmp whose length it
// takes to be possibly negative, and reports a read past any object: a
// false positive of its -Wstringop-overread, since the length is the
// smaller of two vectors' sizes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
bool SortsBefore(const SortKey& key, const SortKey& other)
{
    return key < other;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// lines_ and keys_ run in parallel: entry i of one belongs to entry i of the other, so both
// insertions use the same index. Adding "a" to "A", "b" returns 1.
std::size_t ReferenceList::Add(std::string line)
{
    SortKey key = KeyOf(line);
    const auto place = std::upper_bound(keys_.begin(), keys_.end(), key, SortsBefore);
    // Taken before the insertion, which invalidates place.
    const auto index = place - keys_.begin();
    // The size must be read before line is moved from.
    fileSize_ += line.size() + crLf;
    keys_.insert(place, std::move(key));
    lines_.insert(lines_.begin() + index, std::move(line));
    return static_cast<std::size_t>(index);
}

void ReferenceList::Clear()
{
    lines_.clear();
    keys_.clear();
    fileSize_ = 0;
}

bool ReferenceList::HasCaseTwinOf(std::string_view line) const
{
    const SortKey key = KeyOf(line);
    // An identical line is no twin: with only "main" held, "Main" has one and "main" has none.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const SortKey& other) { return other.first == key.first && other.second != key.second; });
}

std::vector<std::string> Sorted(const std::vector<std::string>& added)
{
    std::vector<std::pair<SortKey, std::size_t>> order;
    order.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        order.emplace_back(KeyOf(added[i]), i);
    }
    // Indices travel with the keys so that the original strings can be copied out afterwards.
    // Equal keys come only from identical lines.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return SortsBefore(a.first, b.first); });
    std::vector<std::string> lines;
    lines.reserve(added.size());
    for (const auto& [key, index] : order) {
        lines.push_back(added[index]);
    }
    return lines;
}

::testing::AssertionResult Holds(const hashcodes::CodeList& list, const std::vector<std::string>& lines)
{
    // Checked first so that the loop below asks for no index past the list's end.
    if (list.Count() != lines.size()) {
        return ::testing::AssertionFailure() << "Count() is " << list.Count() << ", expected " << lines.size();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (list.Line(i) != lines[i]) {
            return ::testing::AssertionFailure()
                   << "Line(" << i << ") is " << VisibleBytes(list.Line(i)) << ", expected " << VisibleBytes(lines[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SavesAs(const hashcodes::CodeList& list, const std::vector<std::string>& lines,
                                   const std::filesystem::path& path)
{
    std::string expected;
    for (const std::string& line : lines) {
        expected.append(line).append("\r\n");
    }
    list.SaveCodeLines(path);
    const std::string saved = ReadFileBytes(path);
    if (saved == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t first = 0;
    // If one text is a prefix of the other, this stops at the shorter one's size, which is then
    // the reported byte.
    while (first < saved.size() && first < expected.size() && saved[first] == expected[first]) {
        ++first;
    }
    return ::testing::AssertionFailure() << "the file of " << lines.size() << " lines has " << saved.size()
                                         << " bytes, expected " << expected.size() << "; they differ from byte "
                                         << first << " on";
}

}  // namespace reference
