// CodeLineBatch: texts whole and in parts (a part may be empty, and parts
// dropped are forgotten), sorted once and saved as the list's file, the
// lines the same after a save and after one that fails; lines added in the
// list's order saved in pieces of whole blocks, as the list's are.

#include "hashcodes/CodeLineBatch.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/Error.h"

#include "SystemCallFaults.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using hashcodes::CodeLine;
using hashcodes::CodeLineBatch;
using hashcodes::ElfHash;

std::vector<std::string> LinesOf(const CodeLineBatch& batch)
{
    return {batch.Lines().begin(), batch.Lines().end()};
}

TEST(CodeLineBatch, TextsWholeAndInPartsSortedAndSaved)
{
    const std::string longText(300'000, 'q');
    CodeLineBatch batch;
    batch.Add("b", ElfHash("b"));
    batch.AddPart("Ab");
    batch.AddPart("");
    batch.AddPart("c");
    batch.Add("d", ElfHash("Abcd"));
    batch.AddPart(std::string_view(longText).substr(0, 100'000));
    batch.Add(std::string_view(longText).substr(100'000), ElfHash(longText));
    batch.AddPart("dropped");
    batch.DropParts();
    batch.Add("a", ElfHash("a"));
    const std::vector<std::string> added = {CodeLine("b"), CodeLine("Abcd"), CodeLine(longText), CodeLine("a")};
    EXPECT_EQ(LinesOf(batch), added);

    batch.Sort();
    const std::vector<std::string> sorted = {CodeLine("a"), CodeLine("Abcd"), CodeLine("b"), CodeLine(longText)};
    ASSERT_EQ(LinesOf(batch), sorted);

    const testing_support::TemporaryFolder folder;
    batch.Save(folder.Path() / "codes.txt");
    std::string file;
    for (const std::string& line : sorted) {
        file += line + "\r\n";
    }
    EXPECT_EQ(testing_support::ReadFileBytes(folder.Path() / "codes.txt"), file);
    EXPECT_EQ(LinesOf(batch), sorted) << "after the save";

    EXPECT_THROW(batch.Save(folder.Path() / "missing" / "codes.txt"), hashcodes::Error);
    EXPECT_EQ(LinesOf(batch), sorted) << "after a save that failed";

    batch.Clear();
    EXPECT_TRUE(batch.Lines().empty());
    batch.Add("x", ElfHash("x"));
    EXPECT_EQ(LinesOf(batch), std::vector<std::string>{CodeLine("x")});
}

// Lines added in the list's order lie one after another, over more than
// one block, and are saved in joined pieces, in one write where a piece a
// line would take 24; one added out of order, and one of a block of its
// own, go between them.
TEST(CodeLineBatch, LinesAddedInOrderSavedInPiecesAndTheLinesKept)
{
    CodeLineBatch batch;
    std::vector<std::string> texts;
    for (int i = 10000; i < 16000; ++i) {
        texts.push_back("name" + std::to_string(i));
    }
    texts.emplace_back("name12345x");
    texts.push_back("name13" + std::string(20'000, 'q'));
    for (const std::string& text : texts) {
        batch.Add(text, ElfHash(text));
    }
    batch.Sort();
    std::vector<std::string> sorted;
    std::string file;
    for (const std::string_view line : batch.Lines()) {
        sorted.emplace_back(line);
        file += std::string(line) + "\r\n";
    }
    ASSERT_EQ(sorted.size(), texts.size());
    EXPECT_EQ(sorted[2346], CodeLine("name12345x"));

    const testing_support::TemporaryFolder folder;
    int writes = 0;
    {
        const faults::Scope counted({{faults::Call::Writev, {}, faults::After([&writes] { ++writes; })}});
        batch.Save(folder.Path() / "codes.txt");
    }
    EXPECT_EQ(testing_support::ReadFileBytes(folder.Path() / "codes.txt"), file);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(LinesOf(batch), sorted);
}

}  // namespace
