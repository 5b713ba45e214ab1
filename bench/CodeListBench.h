#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Heap bytes per line of the code list and of a sorted vector of strings
// holding the same lines.
struct ListMemory {
    std::size_t lines;
    double codeListBytesPerLine;
    double vectorBytesPerLine;
};

// A million lines of 20 bytes, added in sorted order as a person pasting a
// sorted list would (and as the timed benchmarks' lists are built).
ListMemory MeasureSortedMillion();

// Fewer lines, added at random places: the blocks split and are not full.
ListMemory MeasureRandomOrder(std::size_t lines);

// What each save benchmark writes, and where: on tmpfs a sync costs nothing.
struct SaveTarget {
    double megabytes;
    std::string fileSystem;
    std::string folder;
};
SaveTarget SaveTargetOfBenchmarks();

}  // namespace bench
