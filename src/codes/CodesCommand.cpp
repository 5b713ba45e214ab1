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

// Calls onText(text, code) with each text and its code, the arguments' or
// standard input's lines; a line too long for the reader's buffer first
// comes in parts, onPart(part) for each but the last, and then onText with
// the last one and the code of the whole line. Before waiting for more
// input it writes out what output holds, so that each line's code comes out
// before the next line is typed.
template <typename OnText, typename OnPart>
void ForEachText(const Options& options, Output& output, OnText onText, OnPart onPart)
{
    std::string upper;
    const auto capitalised = [&](std::string_view text) {
        if (!options.allCaps) {
            return text;
        }
        upper = hashcodes::AsciiUpper(text);
        return std::string_view(upper);
    };
    if (!options.texts.empty()) {
        for (const std::string_view text : options.texts) {
            const std::string_view each = capitalised(text);
            onText(each, hashcodes::ElfHash(each));
        }
        return;
    }
    LineReader input(STDIN_FILENO, [&output] { output.Flush(); });
    hashcodes::ElfHasher parts;
    bool inParts = false;
    while (const std::optional<LineReader::Piece> piece = input.Next()) {
        const std::string_view bytes = capitalised(piece->bytes);
        if (!piece->ends) {
            parts.Add(bytes);
            onPart(bytes);
            inParts = true;
        } else if (inParts) {
            parts.Add(bytes);
            onText(bytes, parts.Code());
            parts = {};
            inParts = false;
        } else {
            onText(bytes, hashcodes::ElfHash(bytes));
        }
    }
}

// What a code line has after its text, and the line feed.
void PrintCodeSuffix(Output& output, std::uint32_t code)
{
    char* const end = hashcodes::WriteCodeSuffix(code, output.Room(hashcodes::CodeLineSize(0) + 1));
    *end = '\n';
    output.Commit(end + 1);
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
    PrintCodeSuffix(output, code);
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

    if (!options.sort && !options.saveTo && !wanted) {
        // Every line is printed as it comes, a long one part by part.
        const auto print = [&](std::string_view text, std::uint32_t code) { PrintCodeLine(output, text, code); };
        const auto printPart = [&](std::string_view part) { output.Append(part); };
        ForEachText(options, output, print, printPart);
    } else if (!options.sort && !options.saveTo) {
        // Whether a line is printed is known at its end, so a long one is
        // held until then.
        hashcodes::CodeLineBatch held;
        bool holding = false;
        const auto printFound = [&](std::string_view text, std::uint32_t code) {
            if (!holding) {
                if (isWanted(code)) {
                    PrintCodeLine(output, text, code);
                }
                return;
            }
            holding = false;
            if (!isWanted(code)) {
                held.DropParts();
                return;
            }
            held.Add(text, code);
            output.Append(held.Lines().back());
            output.Append("\n");
            held.Clear();
        };
        const auto hold = [&](std::string_view part) {
            held.AddPart(part);
            holding = true;
        };
        ForEachText(options, output, printFound, hold);
    } else {
        hashcodes::CodeLineBatch lines;
        bool inParts = false;
        const auto keepFound = [&](std::string_view text, std::uint32_t code) {
            if (isWanted(code)) {
                lines.Add(text, code);
            } else if (inParts) {
                lines.DropParts();
            }
            inParts = false;
        };
        const auto keepPart = [&](std::string_view part) {
            lines.AddPart(part);
            inParts = true;
        };
        ForEachText(options, output, keepFound, keepPart);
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
