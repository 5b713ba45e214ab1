// tavrenne-codes: the code lines of texts from the command line or standard
// input, for scripts and long lists.

#include "codes/CodesCommand.h"
#include "codes/CommandLine.h"
#include "codes/Output.h"

#include "hashcodes/Error.h"
#include "hashcodes/SystemMessage.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <new>

#include <unistd.h>

namespace {

constexpr int failure = 1;
constexpr int usageFailure = 2;

void Complain(const char* message)
{
    std::fprintf(stderr, "tavrenne-codes: %s\n", message);
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // A reader that goes away is a write error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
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
        return codes::RunCodes(options, output) ? 0 : failure;
    } catch (const codes::UsageError& error) {
        Complain(error.what());
        std::fprintf(stderr, "Try 'tavrenne-codes --help' for more information.\n");
        return usageFailure;
    } catch (const hashcodes::Error& error) {
        Complain(error.WithReason().c_str());
    } catch (const std::bad_alloc&) {
        Complain(hashcodes::SystemMessage(ENOMEM).c_str());
    }
    return failure;
}
