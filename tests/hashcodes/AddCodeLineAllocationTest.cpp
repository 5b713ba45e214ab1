// Every allocation an AddCodeLine makes is made to fail in turn, over a run
// that grows blocks, splits them and gives long lines blocks of their own.
// Each refusal must leave the list exactly as it was and keep no block of
// its own making.

#include "hashcodes/CodeList.h"
#include "hashcodes/LineOrder.h"

#include "AddressSpaceLimit.h"
#include "FailingAllocation.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using hashcodes::CodeList;
using hashcodes::LinePrecedes;
using testing_support::AllocationFailure;
using testing_support::LiveAllocations;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;

::testing::AssertionResult Agrees(const CodeList& list, const std::vector<std::string>& model)
{
    if (list.Count() != model.size()) {
        return ::testing::AssertionFailure() << "Count() is " << list.Count() << ", expected " << model.size();
    }
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (list.Line(i) != model[i]) {
            return ::testing::AssertionFailure() << "Line(" << i << ") differs";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(AddCodeLineAllocation, EveryFailedAllocationLeavesTheListAsItWas)
{
    if (testing_support::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer serves operator new itself, past the replacement that fails on purpose";
    }
    const TemporaryFolder folder;
    CodeList list;
    std::vector<std::string> model;
    std::mt19937 random(77);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<std::size_t> length(100, 300);
    std::uniform_int_distribution<int> kind(0, 99);
    // The list's tables may keep a larger buffer after a refusal, which
    // swaps one buffer for another; only the first line's tables would be
    // new ones. So the list starts with a line, and from then on a refusal
    // must keep exactly the blocks it had.
    list.AddCodeLine("first");
    model.emplace_back("first");
    long refusals = 0;
    long mostAllocationsForALine = 0;

    for (int step = 0; step < 3000; ++step) {
        // Now and then a line long enough to need a block of its own.
        std::string line(kind(random) < 2 ? 20000 + length(random) : length(random), ' ');
        for (char& ch : line) {
            ch = static_cast<char>(letter(random));
        }
        const auto place = std::upper_bound(model.begin(), model.end(), line,
                                            [](const auto& a, const auto& b) { return LinePrecedes(a, b); });
        const auto expectedIndex = static_cast<std::size_t>(place - model.begin());
        for (long failing = 0;; ++failing) {
            const long liveBefore = LiveAllocations();
            try {
                std::size_t index = 0;
                {
                    const AllocationFailure failure(failing);
                    index = list.AddCodeLine(line);
                }
                ASSERT_EQ(index, expectedIndex) << "step " << step;
                mostAllocationsForALine = std::max(mostAllocationsForALine, failing);
                break;
            } catch (const hashcodes::Error& error) {
                ASSERT_STREQ(error.what(), "Unable to insert a line") << "step " << step;
            }
            ++refusals;
            // The error is gone by now, so whatever is still held was kept
            // by the list.
            ASSERT_EQ(LiveAllocations(), liveBefore) << "step " << step << ", allocation " << failing;
            ASSERT_TRUE(Agrees(list, model)) << "step " << step << ", allocation " << failing;
        }
        model.insert(place, line);
        ASSERT_TRUE(Agrees(list, model)) << "step " << step;
    }

    // The run did reach the failure points: a long line put inside a block
    // takes a buffer of its own and two for the halves of the block.
    EXPECT_GT(refusals, 300);
    EXPECT_GE(mostAllocationsForALine, 3);
    std::string expected;
    for (const std::string& line : model) {
        expected += line + "\r\n";
    }
    list.SaveCodeLines(folder.Path() / "codes.txt");
    EXPECT_TRUE(ReadFileBytes(folder.Path() / "codes.txt") == expected);
}

}  // namespace
