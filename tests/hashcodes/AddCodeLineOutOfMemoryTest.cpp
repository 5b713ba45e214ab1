#include "hashcodes/CodeList.h"

#include "AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using hashcodes::CodeList;
using hashcodes::Error;

std::string ShortLine(std::size_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "L%09zu", n);
    return text;
}

// Runs in a child process: fills the list under a lowered address-space
// limit until it refuses a line, then checks the refusal and what survives.
[[noreturn]] void FillUntilRefused()
{
    const auto fail = [](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        std::_Exit(1);
    };
    CodeList list;
    if (!testing_support::LimitAddressSpace(96U << 20)) {
        fail("the address-space limit was refused");
    }
    std::size_t added = 0;
    std::string message;
    try {
        // Short lines need no memory of their own on the caller's side, so
        // the only thing that grows is the list.
        for (;; ++added) {
            list.AddCodeLine(ShortLine(added));
        }
    } catch (const Error& error) {
        message = error.what();
    }
    if (message != "Unable to insert a line") {
        fail("the refusal had the wrong message");
    }
    if (added < 1000 || list.Count() != added) {
        fail("the refused line changed the count");
    }
    // Refused again, and still exactly as it was.
    try {
        list.AddCodeLine("A line that sorts first");
        fail("a second line was taken without room for it");
    } catch (const Error&) {
    }
    if (list.Count() != added || list.Line(0) != ShortLine(0) || list.Line(added - 1) != ShortLine(added - 1)) {
        fail("the list changed after a refusal");
    }
    list.ClearCodeLines();
    list.AddCodeLine("after");
    if (list.Count() != 1 || list.Line(0) != "after") {
        fail("the list did not work after clearing");
    }
    std::_Exit(0);
}

TEST(AddCodeLineOutOfMemory, RefusesWithItsMessageAndKeepsTheList)
{
    if (testing_support::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
    }
    EXPECT_EXIT(FillUntilRefused(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
