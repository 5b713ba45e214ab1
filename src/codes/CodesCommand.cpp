#include "codes/CodesCommand.h"

#include "codes/CodeSet.h"
#include "codes/LineReader.h"

#include "hashcodes/CodeLineBatch.h"
#include "hashcodes/ElfHash.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <unistd.h>

namespace codes {

namespace {

// Calls onText with each text and its code: the arguments', or standard
// input's lines. Before waiting for more input it writes out what output
// holds, so that each line's code comes out before the next line is typed.
template <typename OnText>
void ForEachText(const Options& options, Output& output, OnText onText)
{
    std::string upper;
    const auto each = [&](std::string_view text) {
        if (options.allCaps) {
            upper = hashcodes::AsciiUpper(text);
            text = upper;
        }
        onText(text, hashcodes::ElfHash(text));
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

// The text's code line and a line feed. A text too long for the output's
// buffer goes out from where it lies, so a long line is never copied.
void PrintCodeLine(Output& output, std::string_view text, std::uint32_t code)
{
    const std::size_t size = hashcodes::CodeLineSize(text.size()) + 1;
    if (size <= Output::bufferBytes) {
        char* const end = hashcodes::WriteCodeSuffix(code, std::copy(text.begin(), text.end(), output.Room(size)));
        *end = '\n';
        output.Commit(end + 1);
        return;
    }
    output.Append(text);
    char* const end = hashcodes::WriteCodeSuffix(code, output.Room(hashcodes::CodeLineSize(0) + 1));
    *end = '\n';
    output.Commit(end + 1);
}

}  // namespace

bool RunCodes(const Options& options, Output& output)
{
    const std::optional<CodeSet> wanted =
        options.codes.empty() ? std::nullopt : std::optional<CodeSet>(std::in_place, options.codes);
    bool found = false;
    const auto isWanted = [&](std::uint32_t code) {
        const bool match = !wanted || wanted->Contains(code);
        found = found || match;
        return match;
    };

    if (!options.sort && !options.saveTo) {
        ForEachText(options, output, [&](std::string_view text, std::uint32_t code) {
            if (isWanted(code)) {
                PrintCodeLine(output, text, code);
            }
        });
    } else {
        hashcodes::CodeLineBatch lines;
        ForEachText(options, output, [&](std::string_view text, std::uint32_t code) {
            if (isWanted(code)) {
                lines.Add(text, code);
            }
        });
        lines.Sort();
        if (options.saveTo) {
            lines.Save(*options.saveTo);
        } else {
            for (const std::string_view line : lines.Lines()) {
                output.Append(line);
                output.Append("\n");
            }
        }
    }
    output.Flush();
    return found || !wanted;
}

}  // namespace codes
