#include "codes/CodesCommand.h"

#include "codes/LineReader.h"

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace codes {

namespace {

// Calls onText with each text: the arguments', or standard input's lines.
// Before waiting for more input it writes out what output holds, so that
// each line's code comes out before the next line is typed.
template <typename OnText>
void ForEachText(const Options& options, Output& output, OnText onText)
{
    std::string upper;
    const auto each = [&](std::string_view text) {
        if (options.allCaps) {
            upper = hashcodes::AsciiUpper(text);
            text = upper;
        }
        onText(text);
    };
    if (!options.texts.empty()) {
        std::for_each(options.texts.begin(), options.texts.end(), each);
        return;
    }
    LineReader input(STDIN_FILENO, [&output] { output.Flush(); });
    while (const std::optional<std::string_view> line = input.Next()) {
        each(*line);
    }
}

// The text's code line and a line feed.
void PrintCodeLine(Output& output, std::string_view text)
{
    char* const end = hashcodes::WriteCodeLine(text, output.Room(hashcodes::CodeLineSize(text.size()) + 1));
    *end = '\n';
    output.Commit(end + 1);
}

// The code lines of the texts, one after another, for sorting or saving.
class CollectedLines {
public:
    void Add(std::string_view text)
    {
        const std::size_t start = bytes_.size();
        bytes_.resize(start + hashcodes::CodeLineSize(text.size()));
        hashcodes::WriteCodeLine(text, bytes_.data() + start);
        ends_.push_back(bytes_.size());
    }

    // Each line, in the list's order.
    std::vector<std::string_view> Sorted() const
    {
        std::vector<std::string_view> lines;
        lines.reserve(ends_.size());
        std::size_t start = 0;
        for (const std::size_t end : ends_) {
            lines.emplace_back(bytes_.data() + start, end - start);
            start = end;
        }
        hashcodes::SortLines(lines);
        return lines;
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// The window's own list and its Save. Lines added in the list's order each
// go at its end.
void Save(const std::vector<std::string_view>& sorted, const std::filesystem::path& path)
{
    hashcodes::CodeList list;
    std::string line;
    for (const std::string_view each : sorted) {
        line.assign(each);
        list.AddCodeLine(line);
    }
    list.SaveCodeLines(path);
}

}  // namespace

bool RunCodes(const Options& options, Output& output)
{
    bool found = false;
    const auto wanted = [&](std::string_view text) {
        if (options.codes.empty()) {
            return true;
        }
        const std::uint32_t code = hashcodes::ElfHash(text);
        const bool match = std::find(options.codes.begin(), options.codes.end(), code) != options.codes.end();
        found = found || match;
        return match;
    };

    if (!options.sort && !options.saveTo) {
        ForEachText(options, output, [&](std::string_view text) {
            if (wanted(text)) {
                PrintCodeLine(output, text);
            }
        });
    } else {
        CollectedLines collected;
        ForEachText(options, output, [&](std::string_view text) {
            if (wanted(text)) {
                collected.Add(text);
            }
        });
        const std::vector<std::string_view> sorted = collected.Sorted();
        if (options.saveTo) {
            Save(sorted, *options.saveTo);
        } else {
            for (const std::string_view each : sorted) {
                char* const end = std::copy(each.begin(), each.end(), output.Room(each.size() + 1));
                *end = '\n';
                output.Commit(end + 1);
            }
        }
    }
    output.Flush();
    return found || options.codes.empty();
}

}  // namespace codes
