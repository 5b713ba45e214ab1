#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace codes {

// What the command line asks for.
struct Options {
    enum class Action { Codes, Help, Version };
    Action action = Action::Codes;
    bool allCaps = false;
    bool sort = false;
    // The codes of --find; empty when every line is wanted.
    std::vector<std::uint32_t> codes;
    std::optional<std::filesystem::path> saveTo;
    // The TEXT arguments, bytes as given; none means standard input.
    std::vector<std::string_view> texts;
};

// A command line that asks for nothing this program does; what() says what
// is wrong with it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the options with getopt_long, as the GNU tools do: "--" ends them,
// an option's name may be shortened while it stays unique. The texts point
// into argv. Throws UsageError.
Options ParseCommandLine(int argc, char** argv);

// The code that --find is given as: eight hexadecimal digits, either case,
// after an optional "$" or "0x"; none when it is not one.
std::optional<std::uint32_t> ParseCode(std::string_view code);

// What --help and --version print.
std::string HelpText();
std::string VersionText();

}  // namespace codes
