// tavrenne-codes: the code lines of texts from the command line or standard
// input, for scripts and long lists.

#include "codes/CodesCommand.h"
#include "codes/CommandLine.h"
#include "codes/Output.h"

#include "hashcodes/Error.h"
#include "hashcodes/LocaleEncoding.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

namespace {

// The exit statuses of grep, which scripts already tell apart.
constexpr int notFound = 1;
constexpr int failure = 2;

void Complain(std::string_view message) noexcept
{
    std::fprintf(stderr, "tavrenne-codes: %.*s\n", static_cast<int>(message.size()), message.data());
}

// An error's message with the system's reason for it, where the message
// does not say it. The library's messages are UTF-8; the user's terminal
// reads the locale's encoding, as it does every other program's messages.
void ReportError(const hashcodes::Error& error) noexcept
{
    try {
        Complain(hashcodes::ToLocaleEncoding(error.WithReason()));
    } catch (const std::bad_alloc&) {
        Complain(error.what());
    }
}

// Running out of memory anywhere is this one message, the system's text for
// it, which strerror has in the locale's language and encoding without
// asking for memory of its own.
void ReportOutOfMemory() noexcept
{
    Complain(std::strerror(ENOMEM));
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // SIGPIPE is left as it comes: by default a reader that goes away ends
    // the program at once and silently, as it ends cat, and where the caller
    // ignores it the write fails and is reported.
    try {
        const codes::Options options = codes::ParseCommandLine(argc, argv);
        codes::Output output(STDOUT_FILENO);
        switch (options.action) {
        case codes::Options::Action::Help:
            output.Append(codes::HelpText());
            output.Flush();
            return 0;
        case codes::Options::Action::Version:
            output.Append(codes::VersionText());
            output.Flush();
            return 0;
        case codes::Options::Action::Codes:
            break;
        }
        return codes::RunCodes(options, output) ? 0 : notFound;
    } catch (const codes::UsageError& error) {
        // Its text is ASCII and the arguments' own bytes, already in the
        // user's encoding.
        Complain(error.what());
        std::fprintf(stderr, "Try 'tavrenne-codes --help' for more information.\n");
    } catch (const hashcodes::Error& error) {
        ReportError(error);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (const std::length_error&) {
        // A size past what a container can hold: memory, too.
        ReportOutOfMemory();
    }
    return failure;
}
