#include "hashcodes/CodeLineBatch.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"
#include "hashcodes/SaveFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace hashcodes {

namespace {

// As the code list's blocks (LineStore): lines added in the list's order
// fill them as they fill the list's, and are saved in the same pieces.
constexpr std::size_t blockBytes = std::size_t{64} << 10;

// A line longer than this has a block of its own, so that a block that
// cannot take it leaves at most this much unused.
constexpr std::size_t longRecord = blockBytes / 4;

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
    // realloc has moved the bytes and freed the old block, or kept it: the
    // old pointer is given up, not freed.
    [[maybe_unused]] char* const givenUp = parts_.release();
    parts_.reset(static_cast<char*>(grown));
    partsCapacity_ = capacity;
}

void CodeLineBatch::Sort()
{
    SortLines(lines_);
}

void CodeLineBatch::Save(const std::filesystem::path& path)
{
    // The pieces of the file, at the front of the lines' views: each line
    // with the CR LF after it, and lines that lie one after another in
    // memory as they stand in the list (lines added in the list's order)
    // joined, so that a list that came sorted is written in whole blocks as
    // the window's list is. The views are made the lines again however the
    // save ends: each line ends in CR LF, and no code line holds a LF.
    class Pieces {
    public:
        explicit Pieces(std::vector<std::string_view>& lines) : lines_(lines)
        {
            for (std::size_t i = 0; i < lines_.size(); ++i) {
                const std::string_view record(lines_[i].data(), lines_[i].size() + lineEnd.size());
                if (count_ > 0 && lines_[count_ - 1].data() + lines_[count_ - 1].size() == record.data()) {
                    lines_[count_ - 1] = {lines_[count_ - 1].data(), lines_[count_ - 1].size() + record.size()};
                } else {
                    lines_[count_++] = record;
                }
            }
        }
        Pieces(const Pieces&) = delete;
        Pieces& operator=(const Pieces&) = delete;
        ~Pieces()
        {
            // From the last piece back, each piece's lines from its last
            // back: the lines before a piece are at least as many as the
            // pieces before it, so none is written over before it is read.
            std::size_t next = lines_.size();
            for (std::size_t piece = count_; piece-- > 0;) {
                std::string_view rest = lines_[piece];
                while (!rest.empty()) {
                    const std::size_t withoutEnd = rest.size() - lineEnd.size();
                    const void* previousEnd = ::memrchr(rest.data(), '\n', withoutEnd);
                    std::size_t start = 0;
                    if (previousEnd != nullptr) {
                        start = static_cast<std::size_t>(static_cast<const char*>(previousEnd) - rest.data()) + 1;
                    }
                    lines_[--next] = rest.substr(start, withoutEnd - start);
                    rest = rest.substr(0, start);
                }
            }
        }

        std::span<const std::string_view> Text() const noexcept { return {lines_.data(), count_}; }

    private:
        std::vector<std::string_view>& lines_;
        std::size_t count_ = 0;
    };
    const Pieces pieces(lines_);
    SaveFile(path, pieces.Text());
}

}  // namespace hashcodes
