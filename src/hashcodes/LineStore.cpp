#include "hashcodes/LineStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace hashcodes {

namespace {

// A shared block's text never grows past this: putting a line in moves at
// most this many bytes, and the file takes a few hundred writes per ten
// megabytes.
constexpr std::size_t blockBytes = std::size_t{64} << 10;

// A line whose text with CR LF is longer than this has a block of its own.
// Kept at a quarter of a block, so a full block split at its middle always
// has room in either half for the line that split it.
constexpr std::size_t longRecord = blockBytes / 4;

constexpr std::size_t crLf = 2;

std::unique_ptr<char[]> Allocate(std::size_t bytes)
{
    return std::make_unique_for_overwrite<char[]>(bytes);
}

// The capacity for a shared block that must hold needed bytes: a little more,
// so that the next few lines fit without a new buffer, yet little enough that
// a million lines leave no more than an eighth of their bytes unused.
std::size_t RoomyCapacity(std::size_t needed)
{
    const std::size_t roomy = needed + std::max<std::size_t>(needed / 8, 256);
    return std::max(needed, std::min(blockBytes, roomy));
}

// Doubles the capacity when fewer than extra places are free, so that the
// inserts that follow cannot fail.
template <typename T>
void KeepFree(std::vector<T>& items, std::size_t extra)
{
    if (items.capacity() - items.size() < extra) {
        items.reserve(std::max(items.size() + extra, 2 * items.capacity()));
    }
}

void WriteRecord(char* at, std::string_view line) noexcept
{
    std::copy(line.begin(), line.end(), at);
    at[line.size()] = '\r';
    at[line.size() + 1] = '\n';
}

}  // namespace

std::string_view LineStore::Line(std::size_t index) const
{
    const Entry& entry = entries_.at(index);
    const Block& block = blocks_[entry.block];
    const bool nextInBlock = index + 1 < entries_.size() && entries_[index + 1].block == entry.block;
    const std::size_t end = nextInBlock ? entries_[index + 1].offset : block.size;
    return {block.bytes.get() + entry.offset, end - entry.offset - crLf};
}

void LineStore::Insert(std::size_t index, std::string_view line)
{
    if (index > entries_.size()) {
        throw std::out_of_range("LineStore::Insert");
    }
    // Room for the entry and for two more blocks (a block split around a
    // long line, and the long line's own) is made first.
    KeepFree(entries_, 1);
    if (blocks_.size() > std::numeric_limits<std::uint32_t>::max() - 2) {
        throw std::length_error("LineStore: too many blocks");
    }
    KeepFree(blocks_, 2);
    if (line.size() + crLf > longRecord) {
        InsertAlone(index, line);
    } else {
        InsertShared(index, line);
    }
}

void LineStore::Clear() noexcept
{
    entries_ = std::vector<Entry>();
    blocks_ = std::vector<Block>();
}

std::vector<std::string_view> LineStore::Text() const
{
    std::vector<std::string_view> pieces;
    pieces.reserve(blocks_.size());
    // Each block holds one run of lines, so stepping over its lines lands on
    // the first line of the next block.
    for (std::size_t index = 0; index < entries_.size(); index += blocks_[entries_[index].block].lines) {
        const Block& block = blocks_[entries_[index].block];
        pieces.emplace_back(block.bytes.get(), block.size);
    }
    return pieces;
}

void LineStore::InsertAlone(std::size_t index, std::string_view line)
{
    const std::size_t record = line.size() + crLf;
    std::unique_ptr<char[]> bytes = Allocate(record);
    // A long line between two lines of one block cuts that block in two, so
    // that every block still holds consecutive lines.
    if (index > 0 && index < entries_.size() && entries_[index - 1].block == entries_[index].block) {
        SplitAt(FirstOfRun(index), index, 0);
    }
    AddBlock(index, line, std::move(bytes), record, false);
}

void LineStore::InsertShared(std::size_t index, std::string_view line)
{
    const std::size_t record = line.size() + crLf;
    const auto fits = [&](std::uint32_t block) { return blocks_[block].size + record <= blockBytes; };
    std::uint32_t above = 0;
    std::uint32_t below = 0;
    const bool hasAbove = index > 0 && SharedBlockAt(index - 1, above);
    const bool hasBelow = SharedBlockAt(index, below);

    std::uint32_t block = 0;
    if (hasAbove && hasBelow && above == below) {
        block = above;
        if (!fits(above)) {
            // Split at the line nearest the middle; either half then has room
            // for this line, reserved by SplitAt.
            const std::size_t first = FirstOfRun(index);
            const std::size_t last = first + blocks_[above].lines;
            std::size_t at = first + 1;
            while (at < last - 1 && entries_[at].offset < blocks_[above].size / 2) {
                ++at;
            }
            const std::uint32_t upper = SplitAt(first, at, record);
            if (index > at) {
                block = upper;
            }
        }
    } else if (hasAbove && fits(above)) {
        block = above;
    } else if (hasBelow && fits(below)) {
        block = below;
    } else {
        // Between two full blocks, or at an end of the list: a fresh block
        // keeps the full ones full, as when lines come in sorted order.
        const std::size_t capacity = RoomyCapacity(record);
        AddBlock(index, line, Allocate(capacity), capacity, true);
        return;
    }
    Reserve(block, record);
    PutInto(block, index, line);
}

void LineStore::Reserve(std::uint32_t block, std::size_t extra)
{
    Block& target = blocks_[block];
    if (target.size + extra > target.capacity) {
        const std::size_t capacity = RoomyCapacity(target.size + extra);
        std::unique_ptr<char[]> bytes = Allocate(capacity);
        std::copy_n(target.bytes.get(), target.size, bytes.get());
        target.bytes = std::move(bytes);
        target.capacity = capacity;
    }
}

void LineStore::PutInto(std::uint32_t block, std::size_t index, std::string_view line) noexcept
{
    // The room was made: the block has the capacity and the entries the place.
    Block& target = blocks_[block];
    const std::size_t record = line.size() + crLf;
    const bool beforeLineOfBlock = index < entries_.size() && entries_[index].block == block;
    const std::size_t offset = beforeLineOfBlock ? entries_[index].offset : target.size;
    char* const at = target.bytes.get() + offset;
    std::memmove(at + record, at, target.size - offset);
    WriteRecord(at, line);
    target.size += record;
    ++target.lines;
    for (std::size_t later = index; later < entries_.size() && entries_[later].block == block; ++later) {
        entries_[later].offset += static_cast<std::uint32_t>(record);
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index),
                    Entry{block, static_cast<std::uint32_t>(offset)});
}

void LineStore::AddBlock(std::size_t index, std::string_view line, std::unique_ptr<char[]> bytes, std::size_t capacity,
                         bool shared) noexcept
{
    WriteRecord(bytes.get(), line);
    const auto id = static_cast<std::uint32_t>(blocks_.size());
    // Both have room made by Insert, so neither allocates.
    blocks_.push_back(Block{std::move(bytes), line.size() + crLf, capacity, 1, shared});
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), Entry{id, 0});
}

std::uint32_t LineStore::SplitAt(std::size_t first, std::size_t at, std::size_t extra)
{
    const std::uint32_t lowerId = entries_[first].block;
    const std::size_t last = first + blocks_[lowerId].lines;
    const std::size_t cut = entries_[at].offset;
    const std::size_t upperSize = blocks_[lowerId].size - cut;
    const std::size_t lowerCapacity = RoomyCapacity(cut + extra);
    const std::size_t upperCapacity = RoomyCapacity(upperSize + extra);
    std::unique_ptr<char[]> lowerBytes = Allocate(lowerCapacity);
    std::unique_ptr<char[]> upperBytes = Allocate(upperCapacity);
    // Nothing from here on can fail: Insert made room for the block.
    Block& lower = blocks_[lowerId];
    std::copy_n(lower.bytes.get(), cut, lowerBytes.get());
    std::copy_n(lower.bytes.get() + cut, upperSize, upperBytes.get());
    const auto upperId = static_cast<std::uint32_t>(blocks_.size());
    Block upper{std::move(upperBytes), upperSize, upperCapacity, last - at, true};
    lower.bytes = std::move(lowerBytes);
    lower.size = cut;
    lower.capacity = lowerCapacity;
    lower.lines = at - first;
    blocks_.push_back(std::move(upper));
    for (std::size_t moved = at; moved < last; ++moved) {
        entries_[moved] = Entry{upperId, entries_[moved].offset - static_cast<std::uint32_t>(cut)};
    }
    return upperId;
}

std::size_t LineStore::FirstOfRun(std::size_t index) const noexcept
{
    const std::uint32_t block = entries_[index].block;
    while (index > 0 && entries_[index - 1].block == block) {
        --index;
    }
    return index;
}

bool LineStore::SharedBlockAt(std::size_t index, std::uint32_t& block) const noexcept
{
    if (index >= entries_.size() || !blocks_[entries_[index].block].shared) {
        return false;
    }
    block = entries_[index].block;
    return true;
}

}  // namespace hashcodes
