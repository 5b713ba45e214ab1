#include "hashcodes/LineOrder.h"

#include "hashcodes/AsciiCase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hashcodes {

namespace {

unsigned char FoldedByte(char byte) noexcept
{
    return static_cast<unsigned char>(AsciiLowerByte(byte));
}

constexpr std::uint64_t EveryByte(unsigned value) noexcept
{
    return 0x0101010101010101ULL * value;
}

// Eight bytes with the ASCII capitals among them made small, each as
// FoldedByte makes it: a byte's low seven bits plus 0x80 - 'A' reach 0x80
// from "A" on, plus 0x80 - 'Z' - 1 from past "Z" on, and never carry into
// the next byte; bytes of 0x80 and above stay as they are.
std::uint64_t FoldedWord(std::uint64_t word) noexcept
{
    const std::uint64_t low = word & EveryByte(0x7F);
    const std::uint64_t fromA = low + EveryByte(0x80 - 'A');
    const std::uint64_t pastZ = low + EveryByte(0x80 - 'Z' - 1);
    const std::uint64_t capitals = fromA & ~pastZ & ~word & EveryByte(0x80);
    return word | (capitals >> 2);
}

std::uint64_t WordAt(const char* at) noexcept
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The first of the eight bytes where two words differ, in memory order.
std::size_t FirstDifferentByte(std::uint64_t left, std::uint64_t right) noexcept
{
    const std::uint64_t different = left ^ right;
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(different)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(different)) / 8;
    }
}

// How many bytes, from `from` on, the two texts have the same before the
// first that differs or the end of the shorter one; with folded, the ASCII
// letters compared without case. Eight bytes at a time: words whose bytes
// are the same are the same folded too, so only words that differ are
// folded.
std::size_t CommonLength(std::string_view left, std::string_view right, std::size_t from, bool folded) noexcept
{
    const std::size_t common = std::min(left.size(), right.size());
    std::size_t at = from;
    for (; at + 8 <= common; at += 8) {
        const std::uint64_t a = WordAt(left.data() + at);
        const std::uint64_t b = WordAt(right.data() + at);
        if (a != b) {
            if (!folded) {
                return at + FirstDifferentByte(a, b);
            }
            const std::uint64_t foldedA = FoldedWord(a);
            const std::uint64_t foldedB = FoldedWord(b);
            if (foldedA != foldedB) {
                return at + FirstDifferentByte(foldedA, foldedB);
            }
        }
    }
    for (; at < common; ++at) {
        if (folded ? FoldedByte(left[at]) != FoldedByte(right[at]) : left[at] != right[at]) {
            break;
        }
    }
    return at;
}

// How the bytes the two texts have in common compare, from `from` on, with
// the ASCII letters folded: negative, zero or positive.
int CompareFoldedCommon(std::string_view left, std::string_view right, std::size_t from = 0) noexcept
{
    const std::size_t at = CommonLength(left, right, from, true);
    if (at == std::min(left.size(), right.size())) {
        return 0;
    }
    return FoldedByte(left[at]) < FoldedByte(right[at]) ? -1 : 1;
}

// LinePrecedes for two lines known to be the same, folded, before `from`.
bool PrecedesFrom(std::string_view left, std::string_view right, std::size_t from) noexcept
{
    const int folded = CompareFoldedCommon(left, right, from);
    if (folded != 0) {
        return folded < 0;
    }
    if (left.size() != right.size()) {
        return left.size() < right.size();
    }
    return left < right;
}

// Sorts lines in the order of LinePrecedes by their bytes from the first
// on (a most-significant-digit radix sort, in place): a group of lines the
// same up to a depth is split by the byte at that depth, with the lines
// that end there first; each part is then sorted from the next byte. A
// group skips first the bytes that all its lines share, found eight at a
// time, so lines with a long prefix in common cost one pass over it rather
// than a comparison of it for every pair. Small groups are sorted by
// comparing. Each line's byte at the depth is read once per group into a
// byte of its own (the oracle), which the moves then carry along.
//
// Lines equal but for case end together; they are then sorted the same way
// again by their plain bytes, which is where LinePrecedes puts them.
class LineSorter {
public:
    explicit LineSorter(std::span<std::string_view> lines) : lines_(lines), oracle_(lines.size()) {}

    void Sort()
    {
        groups_.push_back({0, lines_.size(), 0, false});
        while (!groups_.empty()) {
            const Group group = groups_.back();
            groups_.pop_back();
            SortGroup(group);
        }
    }

private:
    // Lines [first, last) whose bytes before depth are the same (folded, or
    // plain when plain is set), none of them shorter than depth.
    struct Group {
        std::size_t first;
        std::size_t last;
        std::size_t depth;
        bool plain;
    };

    // Below this many lines, comparing costs less than a pass of counting.
    static constexpr std::size_t smallGroup = 48;
    static constexpr std::size_t buckets = 257;  // the lines that end, then each byte

    void SortGroup(Group group)
    {
        const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(group.first);
        const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(group.last);
        const std::size_t from = group.depth;
        if (group.last - group.first <= smallGroup) {
            if (group.plain) {
                // All of the same length, and the same before from.
                std::sort(first, last,
                          [from](std::string_view a, std::string_view b) { return a.substr(from) < b.substr(from); });
            } else {
                std::sort(first, last,
                          [from](std::string_view a, std::string_view b) { return PrecedesFrom(a, b, from); });
            }
            return;
        }
        const std::size_t depth = SharedLength(group);
        const bool folded = !group.plain;
        std::array<std::size_t, buckets> count{};
        for (std::size_t i = group.first; i < group.last; ++i) {
            const std::string_view line = lines_[i];
            if (line.size() > depth) {
                oracle_[i] = folded ? FoldedByte(line[depth]) : static_cast<unsigned char>(line[depth]);
            }
            ++count[BucketOf(i, depth)];
        }
        std::array<std::size_t, buckets> next{};
        std::array<std::size_t, buckets> end{};
        std::size_t start = group.first;
        for (std::size_t b = 0; b < buckets; ++b) {
            next[b] = start;
            start += count[b];
            end[b] = start;
        }
        // Each line goes straight to the next free place of its bucket,
        // taking the line found there along to that one's bucket.
        for (std::size_t b = 0; b < buckets; ++b) {
            while (next[b] < end[b]) {
                std::size_t here = next[b];
                std::size_t bucket = BucketOf(here, depth);
                while (bucket != b) {
                    const std::size_t there = next[bucket]++;
                    std::swap(lines_[here], lines_[there]);
                    std::swap(oracle_[here], oracle_[there]);
                    bucket = BucketOf(here, depth);
                }
                ++next[b];
            }
        }
        std::size_t bucketStart = group.first;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::size_t bucketEnd = bucketStart + count[b];
            if (count[b] > 1) {
                if (b == 0) {
                    // Lines that end here are the same folded; plain ones
                    // are the same bytes and stay as they are.
                    if (folded) {
                        groups_.push_back({bucketStart, bucketEnd, 0, true});
                    }
                } else {
                    groups_.push_back({bucketStart, bucketEnd, depth + 1, group.plain});
                }
            }
            bucketStart = bucketEnd;
        }
    }

    std::size_t BucketOf(std::size_t i, std::size_t depth) const noexcept
    {
        return lines_[i].size() == depth ? 0 : std::size_t{oracle_[i]} + 1;
    }

    // The depth up to which every line of the group is the same as its first.
    std::size_t SharedLength(Group group) const noexcept
    {
        const std::string_view reference = lines_[group.first];
        std::size_t shared = reference.size();
        for (std::size_t i = group.first + 1; i < group.last && shared > group.depth; ++i) {
            shared = std::min(shared, CommonLength(reference, lines_[i], group.depth, !group.plain));
        }
        return shared;
    }

    std::span<std::string_view> lines_;
    std::vector<unsigned char> oracle_;
    std::vector<Group> groups_;
};

}  // namespace

bool LinePrecedes(std::string_view left, std::string_view right) noexcept
{
    return PrecedesFrom(left, right, 0);
}

void SortLines(std::span<std::string_view> lines)
{
    if (lines.size() > 1) {
        LineSorter(lines).Sort();
    }
}

int CompareStart(std::string_view line, std::string_view prefix) noexcept
{
    const int folded = CompareFoldedCommon(line, prefix);
    if (folded != 0) {
        return folded;
    }
    // A line shorter than the prefix, and equal to its start, comes first.
    return line.size() < prefix.size() ? -1 : 0;
}

}  // namespace hashcodes
