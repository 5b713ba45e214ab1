#include "hashcodes/CodeLineBatch.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"
#include "hashcodes/SaveFile.h"

#include <algorithm>

namespace hashcodes {

namespace {

// Large enough that a block costs one allocation per some ten thousand
// lines; the memory of a block is the system's only once it is written to.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// A line longer than this has a block of its own, so that a block that
// cannot take it leaves at most this much unused.
constexpr std::size_t longRecord = blockBytes / 8;

constexpr std::string_view lineEnd = "\r\n";

}  // namespace

void CodeLineBatch::Add(std::string_view text, std::uint32_t code)
{
    const std::size_t size = CodeLineSize(text.size());
    const std::size_t record = size + lineEnd.size();
    // Room for the line's place first: nothing below can fail then.
    if (lines_.size() == lines_.capacity()) {
        lines_.reserve(std::max<std::size_t>(2 * lines_.capacity(), 1024));
    }
    char* at = nullptr;
    if (record <= room_) {
        at = free_;
        free_ += record;
        room_ -= record;
    } else {
        const bool alone = record > longRecord;
        const std::size_t capacity = alone ? record : blockBytes;
        if (blocks_.size() == blocks_.capacity()) {
            blocks_.reserve(std::max<std::size_t>(2 * blocks_.capacity(), 16));
        }
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity));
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
