// Long random runs of adding, clearing and saving, checked at every step
// against a plain model of the code list.

#include "hashcodes/CodeList.h"

#include "TemporaryFolder.h"
#include "VisibleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using hashcodes::CodeList;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::VisibleBytes;

// The order written out the long way: the line as unsigned bytes with A-Z
// made a-z, then the line as plain unsigned bytes; std::vector compares
// both lexicographically, a prefix first.
using SortKey = std::pair<std::vector<unsigned char>, std::vector<unsigned char>>;

SortKey KeyOf(std::string_view line)
{
    SortKey key;
    for (const char ch : line) {
        const auto value = static_cast<unsigned char>(ch);
        key.first.push_back(value >= 'A' && value <= 'Z' ? static_cast<unsigned char>(value - 'A' + 'a') : value);
        key.second.push_back(value);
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

// The reference: lines in a vector, each new one inserted in front of the
// first line it sorts strictly before, so after every line equal to it.
class ModelList {
public:
    std::size_t Add(const std::string& line)
    {
        const SortKey key = KeyOf(line);
        std::size_t index = 0;
        while (index < lines_.size() && !SortsBefore(key, keys_[index])) {
            ++index;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), line);
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(index), key);
        return index;
    }

    void Clear()
    {
        lines_.clear();
        keys_.clear();
    }

    std::string FileBytes() const
    {
        std::string bytes;
        for (const std::string& line : lines_) {
            bytes += line + "\r\n";
        }
        return bytes;
    }

    const std::vector<std::string>& Lines() const { return lines_; }

    // Whether some line has the same letters-folded bytes but other plain bytes.
    bool HasCaseTwinOf(const std::string& line) const
    {
        const SortKey key = KeyOf(line);
        for (const SortKey& other : keys_) {
            if (other.first == key.first && other.second != key.second) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> lines_;
    std::vector<SortKey> keys_;
};

::testing::AssertionResult Agrees(const CodeList& list, const ModelList& model)
{
    const std::vector<std::string>& lines = model.Lines();
    if (list.Count() != lines.size()) {
        return ::testing::AssertionFailure() << "Count() is " << list.Count() << ", the model has " << lines.size();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (list.Line(i) != lines[i]) {
            return ::testing::AssertionFailure() << "Line(" << i << ") is " << VisibleBytes(list.Line(i))
                                                 << ", the model has " << VisibleBytes(lines[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Lines drawn to make the order's corner cases common: a small alphabet of
// letters of both cases, the bytes just outside A-Z and a-z, NUL, control
// bytes and bytes of 0x80 and above; repeats and case twins of lines already
// present; prefixes and extensions of them; and empty lines.
class LineSource {
public:
    explicit LineSource(std::uint32_t seed) : random_(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    std::string Next(const std::vector<std::string>& present)
    {
        const std::size_t kind = Below(100);
        if (present.empty() || kind < 30) {
            return Fresh();
        }
        std::string line = present[Below(present.size())];
        if (kind < 55) {
            return line;
        }
        if (kind < 75) {
            for (char& ch : line) {
                if (Below(2) == 0 && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) {
                    ch = static_cast<char>(ch ^ 0x20);
                }
            }
            return line;
        }
        if (kind < 85) {
            return line.substr(0, Below(line.size() + 1));
        }
        if (kind < 92) {
            return line + Fresh();
        }
        return "";
    }

private:
    std::string Fresh()
    {
        static constexpr std::string_view alphabet("aAbBzZ@[_`{\0\x01\r 0\x7F\x80\xC1\xFF", 20);
        std::string line(Below(7), '\0');
        for (char& ch : line) {
            ch = Below(8) == 0 ? static_cast<char>(Below(256)) : alphabet[Below(alphabet.size())];
        }
        return line;
    }

    std::mt19937 random_;
};

class CodeListModel : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CodeListModel, RandomRunsAgreeWithTheModel)
{
    const std::uint32_t seed = GetParam();
    const TemporaryFolder folder;
    const auto file = folder.Path() / "codes.txt";
    constexpr int steps = 6000;

    CodeList list;
    ModelList model;
    LineSource source(seed);
    // How often the run met the cases it is there for.
    int caseTwins = 0;
    int repeats = 0;
    int emptyLines = 0;
    int emptySaves = 0;
    int clears = 0;

    for (int step = 0; step < steps; ++step) {
        // An empty list is saved often: a quarter of the steps it lasts.
        const std::size_t operation = model.Lines().empty() && source.Below(4) == 0 ? 10 : source.Below(1000);
        if (operation < 5) {
            list.ClearCodeLines();
            model.Clear();
            ++clears;
        } else if (operation < 40) {
            list.SaveCodeLines(file);
            // The same file every time, so a shorter list after a longer
            // one shows whether the old bytes are gone.
            ASSERT_EQ(ReadFileBytes(file), model.FileBytes())
                << "saving " << model.Lines().size() << " lines, seed " << seed << " step " << step;
            emptySaves += model.Lines().empty() ? 1 : 0;
        } else {
            const std::string line = source.Next(model.Lines());
            caseTwins += model.HasCaseTwinOf(line) ? 1 : 0;
            repeats += std::find(model.Lines().begin(), model.Lines().end(), line) != model.Lines().end() ? 1 : 0;
            emptyLines += line.empty() ? 1 : 0;
            const std::size_t expected = model.Add(line);
            ASSERT_EQ(list.AddCodeLine(line), expected)
                << "adding " << VisibleBytes(line) << ", seed " << seed << " step " << step;
        }
        ASSERT_TRUE(Agrees(list, model)) << "seed " << seed << " step " << step;
    }

    EXPECT_GT(caseTwins, 100) << "seed " << seed;
    EXPECT_GT(repeats, 100) << "seed " << seed;
    EXPECT_GT(emptyLines, 100) << "seed " << seed;
    EXPECT_GT(clears, 5) << "seed " << seed;
    EXPECT_GT(emptySaves, 0) << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CodeListModel, ::testing::Values(1U, 2U, 7U, 1234U, 20260101U, 4000000000U));

}  // namespace
