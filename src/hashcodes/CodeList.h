#pragma once

#include "hashcodes/Error.h"
#include "hashcodes/LineStore.h"

#include <cstddef>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hashcodes {

// The list's refusal of a line it has no room for.
inline Error UnableToInsertALine()
{
    return Error("Unable to insert a line");
}

// Runs work, in which running out of memory (or of size) means that there is
// no room for a line: it is thrown as UnableToInsertALine().
template <typename Work>
auto RefusingLineWhenOutOfRoom(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw UnableToInsertALine();
    } catch (const std::length_error&) {
        throw UnableToInsertALine();
    }
}

// The code lines asked for since the window opened, always in the order of
// LinePrecedes; a line equal to one already present goes after it.
class CodeList {
public:
    // A line made ready to go in: its sorted place found and the room for it
    // made there, so that putting it in cannot fail. Whoever shows the list
    // learns the place before the list changes. Valid until the list next
    // changes; dropped unused, it leaves the list as it was.
    class Insertion {
    public:
        // The index the line will have.
        std::size_t Index() const noexcept { return index_; }

    private:
        friend class CodeList;
        std::size_t index_ = 0;
        std::string line_;
        LineStore::Room room_;
    };

    // Throws Error("Unable to insert a line") when there is no room, and the
    // list then shows exactly what it did.
    Insertion PrepareInsertion(std::string line);

    // Puts the prepared line in; returns the index it now has.
    std::size_t Insert(Insertion insertion) noexcept;

    // Puts the line in at its sorted place and returns the index it now has.
    // Throws Error("Unable to insert a line") when there is no room, and the
    // list is then exactly as it was.
    std::size_t AddCodeLine(std::string line);

    void ClearCodeLines() noexcept;

    // Writes every line followed by CR LF, top to bottom, to exactly this
    // path. Throws Error with the user's message on failure; the list never
    // changes.
    void SaveCodeLines(const std::filesystem::path& path) const;

    std::size_t Count() const noexcept;

    // Index 0 is the top line. The view is valid until the list next changes.
    std::string_view Line(std::size_t index) const;

private:
    LineStore lines_;
};

}  // namespace hashcodes
