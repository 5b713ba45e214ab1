#pragma once

// What the code list should hold, worked out another way than the list's
// own: its order written out the long way, lines kept in a plain vector.

#include "hashcodes/CodeList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

// A line's place in the order: the line as unsigned bytes with A-Z made
// a-z, then the line as plain unsigned bytes. Keys compare
// lexicographically, so a prefix comes first.
using SortKey = std::pair<std::vector<unsigned char>, std::vector<unsigned char>>;

SortKey KeyOf(std::string_view line);

bool SortsBefore(const SortKey& key, const SortKey& other);

// Lines in key order, each new one after every line equal to it.
class ReferenceList {
public:
    // Returns the index the line now has.
    std::size_t Add(std::string line);

    void Clear();

    const std::vector<std::string>& Lines() const { return lines_; }

    // The sum of the lines' sizes with CR LF: the size of their file.
    std::size_t FileSize() const { return fileSize_; }

    // Whether some line has the same letters-folded bytes but other plain
    // bytes.
    bool HasCaseTwinOf(std::string_view line) const;

private:
    std::vector<std::string> lines_;
    std::vector<SortKey> keys_;
    std::size_t fileSize_ = 0;
};

// The lines as a list holds them once they have been added in this order.
std::vector<std::string> Sorted(const std::vector<std::string>& added);

// Whether the list holds exactly these lines, top to bottom; if not, the
// first line that differs.
::testing::AssertionResult Holds(const hashcodes::CodeList& list, const std::vector<std::string>& lines);

// Whether the list, saved to path, writes exactly these lines there, each
// followed by CR LF.
::testing::AssertionResult SavesAs(const hashcodes::CodeList& list, const std::vector<std::string>& lines,
                                   const std::filesystem::path& path);

}  // namespace reference
