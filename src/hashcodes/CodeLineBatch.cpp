#include "hashcodes/CodeLineBatch.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"
#include "hashcodes/SaveFile.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace hashcodes {

namespace {

// Large enough that a block costs one allocation per some ten thousand
// lines; the memory of a block is the system's only once it is written to.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// A line longer than this has a block of its own, so that a block that
// cannot take it leaves at most this much unused.
constexpr std::size_t longRecord = blockBytes / 8;

constexpr std::string_view lineEnd = "\r\n";

char* Allocate(std::size_t bytes)
{
    auto* const allocated = static_cast<char*>(std::malloc(bytes));
    if (allocated == nullptr) {
        throw std::bad_alloc();
    }
    return allocated;
}

}  // namespace

void CodeLineBatch::Free::operator()(char* bytes) const noexcept
{
    std::free(bytes);
}

void CodeLineBatch::Add(std::string_view text, std::uint32_t code)
{
    // Room for the line's place and its block's first: nothing below can
    // fail then.
    if (lines_.size() == lines_.capacity()) {
        lines_.reserve(std::max<std::size_t>(2 * lines_.capacity(), 1024));
    }
    if (blocks_.size() == blocks_.capacity()) {
        blocks_.reserve(std::max<std::size_t>(2 * blocks_.capacity(), 16));
    }
    if (parts_) {
        const std::size_t size = CodeLineSize(partsSize_ + text.size());
        GrowPartsTo(size + lineEnd.size());
        char* const at = parts_.get();
        char* const end = WriteCodeSuffix(code, std::copy(text.begin(), text.end(), at + partsSize_));
        std::copy(lineEnd.begin(), lineEnd.end(), end);
        blocks_.push_back(std::move(parts_));
        partsSize_ = partsCapacity_ = 0;
        lines_.emplace_back(at, size);
        return;
    }
    const std::size_t size = CodeLineSize(text.size());
    const std::size_t record = size + lineEnd.size();
    char* at = nullptr;
    if (record <= room_) {
        at = free_;
        free_ += record;
        room_ -= record;
    } else {
        const bool alone = record > longRecord;
        const std::size_t capacity = alone ? record : blockBytes;
        blocks_.emplace_back(Allocate(capacity));
        at = blocks_.back().get();
        if (!alone) {
            free_ = at + record;
            room_ = capacity - record;
        }
    }
    char* const end = WriteCodeSuffix(code, std::copy(text.begin(), text.end(), at));
    std::copy(lineEnd.begin(), lineEnd.end(), end);
    lines_.emplace_back(at, size);
}

void CodeLineBatch::AddPart(std::string_view part)
{
    GrowPartsTo(partsSize_ + part.size());
    partsSize_ =
        static_cast<std::size_t>(std::copy(part.begin(), part.end(), parts_.get() + partsSize_) - parts_.get());
}

void CodeLineBatch::DropParts() noexcept
{
    parts_.reset();
    partsSize_ = partsCapacity_ = 0;
}

void CodeLineBatch::Clear() noexcept
{
    DropParts();
    lines_ = std::vector<std::string_view>();
    blocks_ = std::vector<Block>();
    free_ = nullptr;
    room_ = 0;
}

void CodeLineBatch::GrowPartsTo(std::size_t size)
{
    if (size <= partsCapacity_) {
        return;
    }
    // Twice the room, so that a text of n bytes costs a logarithm of n
    // calls; the room not yet written to is not the system's memory yet.
    const std::size_t capacity = std::max({size, 2 * partsCapacity_, blockBytes});
    void* const grown = std::realloc(parts_.get(), capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    (void)parts_.release();
    parts_.reset(static_cast<char*>(grown));
    partsCapacity_ = capacity;
}

void CodeLineBatch::Sort()
{
    SortLines(lines_);
}

void CodeLineBatch::Save(const std::filesystem::path& path)
{
    // Each line with the CR LF that follows it is a piece of the file; the
    // lines are themselves again however the save ends.
    struct WithLineEnds {
        std::vector<std::string_view>& lines;
        explicit WithLineEnds(std::vector<std::string_view>& widened) : lines(widened)
        {
            for (std::string_view& line : lines) {
                line = {line.data(), line.size() + lineEnd.size()};
            }
        }
        WithLineEnds(const WithLineEnds&) = delete;
        WithLineEnds& operator=(const WithLineEnds&) = delete;
        ~WithLineEnds()
        {
            for (std::string_view& line : lines) {
                line.remove_suffix(lineEnd.size());
            }
        }
    };
    const WithLineEnds pieces(lines_);
    SaveFile(path, lines_);
}

}  // namespace hashcodes
