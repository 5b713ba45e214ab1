/*
 * Turns argv into an Options value, or throws UsageError with the message to show. getopt_long
 * matches the arguments against one table, and NameOf and Refusal search the same table to word
 * what getopt reports only as a number. ParseCode checks each code of --find, and the operands
 * left over become the texts. getopt keeps its position in globals, so a second parse in one
 * process would not start afresh.
 */
#include "codes/CommandLine.h"

#include <array>
#include <string>

#include <getopt.h>

namespace codes {

namespace {

// Above every byte, so that getopt's optopt tells a long option from a
// short one.
enum OptionId : int { allCapsId = 256, sortId, findId, saveId, helpId, versionId };

// Every ELF hash has its top four bits clear.
constexpr std::uint32_t maxCode = 0x0FFFFFFF;

// A null flag has getopt_long return the last field, the id that ParseCommandLine switches on. The
// all-null entry ends the table, as getopt_long is given no length; loops here must skip it before
// they read its name.
constexpr std::array<option, 7> longOptions{{
    {"all-caps", no_argument, nullptr, allCapsId},
    {"sort", no_argument, nullptr, sortId},
    {"find", required_argument, nullptr, findId},
    {"save", required_argument, nullptr, saveId},
    {"help", no_argument, nullptr, helpId},
    {"version", no_argument, nullptr, versionId},
    {nullptr, 0, nullptr, 0},
}};

// The full name, such as "--find" for findId; empty when no entry has the id, by which Refusal
// knows a short option.
std::string NameOf(int id)
{
    for (const option& each : longOptions) {
        if (each.name != nullptr && each.val == id) {
            return std::string("--") + each.name;
        }
    }
    return {};
}

// What getopt_long refused in argument, which it reports only as '?'.
std::string Refusal(std::string_view argument, int refusedId)
{
    // optopt is the option's id when a value was given to one that takes none, as in --sort=x, the
    // character of an unknown short option, and 0 when a long name matched no single entry.
    if (refusedId != 0) {
        const std::string name = NameOf(refusedId);
        if (!name.empty()) {
            return "option '" + name + "' doesn't allow an argument";
        }
        return std::string("invalid option -- '") + static_cast<char>(refusedId) + "'";
    }
    // An unknown long option, or the start of more than one.
    const std::string_view given = argument.substr(2, argument.find('=') - 2);
    // Without a '=' the count is npos - 2, and substr stops at the end. From --s=1 the name is
    // "s", which starts both sort and save, so both are listed.
    std::string candidates;
    for (const option& each : longOptions) {
        if (each.name != nullptr && std::string_view(each.name).starts_with(given)) {
            candidates += std::string(candidates.empty() ? "" : ", ") + "--" + each.name;
        }
    }
    if (!candidates.empty()) {
        return "option '--" + std::string(given) + "' is ambiguous: " + candidates;
    }
    return "unrecognized option '" + std::string(argument) + "'";
}

int HexValue(char digit) noexcept
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

}  // namespace

Options ParseCommandLine(int argc, char** argv)
{
    Options options;
    // The leading ':' has getopt report a missing argument as ':', and
    // opterr = 0 leaves every message to UsageError. No short options.
    opterr = 0;
    int id = 0;
    while ((id = getopt_long(argc, argv, ":", longOptions.data(), nullptr)) != -1) {
        switch (id) {
        case allCapsId:
            options.allCaps = true;
            break;
        case sortId:
            options.sort = true;
            break;
        case findId: {
            const std::optional<std::uint32_t> code = ParseCode(optarg);
            if (!code) {
                throw UsageError("invalid code '" + std::string(optarg) +
                                 "': --find takes eight hexadecimal digits, after an optional '$' or '0x'");
            }
            // Such a code would find nothing, which a script could not tell
            // from a name that is missing.
            if (*code > maxCode) {
                throw UsageError("invalid code '" + std::string(optarg) +
                                 "': no ELF hash has it, every one is below 10000000 hexadecimal");
            }
            // Each --find adds a code, while a later --save replaces the path before it.
            options.codes.push_back(*code);
            break;
        }
        case saveId:
            options.saveTo = std::filesystem::path(optarg);
            break;
        case helpId:
            // The loop goes on, so a wrong option after --help is still an error, and the last of
            // --help and --version wins.
            options.action = Options::Action::Help;
            break;
        case versionId:
            options.action = Options::Action::Version;
            break;
        case ':':
            throw UsageError("option '" + NameOf(optopt) + "' requires an argument");
        default:
            // getopt has stepped past a refused long option, so it lies at optind - 1. For a short
            // one that place may hold another argument, but Refusal then uses optopt alone.
            throw UsageError(Refusal(argv[optind - 1], optopt));
        }
    }
    // GNU getopt has moved the operands behind the options, unless POSIXLY_CORRECT is set, so "a
    // --sort b" leaves a and b from optind on.
    options.texts.assign(argv + optind, argv + argc);
    // A code line is one line: a text with a line break in it would print
    // as two, and save a bare LF into a file of CR LF lines.
    for (std::size_t i = 0; options.action == Options::Action::Codes && i < options.texts.size(); ++i) {
        if (options.texts[i].find_first_of("\r\n") != std::string_view::npos) {
            throw UsageError("TEXT " + std::to_string(i + 1) +
                             " holds a line break (CR or LF), which no code line can; give such texts on standard "
                             "input, where each line break ends a text");
        }
    }
    return options;
}

std::optional<std::uint32_t> ParseCode(std::string_view code)
{
    if (code.starts_with('$')) {
        code.remove_prefix(1);
    } else if (code.starts_with("0x") || code.starts_with("0X")) {
        code.remove_prefix(2);
    }
    // Exactly eight digits, so the shifts below cannot overflow 32 bits. The prefix is off by now:
    // 0x123456 has eight characters but leaves six digits, and is refused.
    if (code.size() != 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char digit : code) {
        const int nibble = HexValue(digit);
        if (nibble < 0) {
            return std::nullopt;
        }
        // Earlier digits move up four bits: 077905A6 goes 0, 7, 0x77, 0x779 and so on.
        value = (value << 4) | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// The option names, the limit on CODE and the exit statuses are written out by hand, so a change
// to any of them in the code needs one here.
std::string HelpText()
{
    return R"(Usage: tavrenne-codes [OPTION]... [TEXT]...
Print the code line of each TEXT, in the order given, or of each line of
standard input when no TEXT is given: the text, " = $" and its ELF hash as
eight upper-case hexadecimal digits, as in

  printf = $077905A6

Standard input is read one text per line, as Tavrenne's edit box takes a
pasted line: a line feed (LF), a carriage return (CR) or CR LF ends a line,
so "a\r\r\nb" is "a", the empty text and "b"; a last line without a line
end counts, and an empty line is the empty text. Its lines come out as
they are read. A TEXT cannot hold a CR or a LF.

      --all-caps   turn the ASCII letters a to z into capitals first
      --sort       print the lines in the order of Tavrenne's list: bytes
                   compared with ASCII letters folded, equal but for case
                   capitals first
      --find=CODE  print only the lines whose code is CODE: eight hexadecimal
                   digits, either case, after an optional "$" or "0x", below
                   10000000 as every ELF hash is; may be given more than
                   once, for any of the codes
      --save=FILE  write the lines to FILE as Tavrenne's Save does (sorted,
                   each line ending in CR LF, an existing file replaced)
                   instead of printing them
      --help       display this help and exit
      --version    output version information and exit

With --find, --sort and --save take the lines found; when none is found,
--save still writes FILE, empty. A TEXT that starts with "-" follows "--",
which ends the options.

Exit status, as grep's: 0 if all went well (with --find: a line was
found), 1 if --find found no line, 2 if an error occurred or the command
line was wrong.
)";
}

std::string VersionText()
{
    // Adjacent literals join, so TAVRENNE_VERSION has to be a macro that gives a string literal.
    return "tavrenne-codes (Tavrenne) " TAVRENNE_VERSION "\n";
}

}  // namespace codes
