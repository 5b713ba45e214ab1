// ElfHash beside the ABI's loop and the fastest known variant, on one long
// text and on many short ones.

#include "HashFormulations.h"

#include "hashcodes/ElfHash.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using HashFunction = std::uint32_t (*)(std::string_view) noexcept;

// Each byte is the low eight bits of one draw, so zeros and values above 127 occur too. The
// generator is taken by reference, so that successive calls give different texts.
std::string RandomBytes(std::size_t size, std::mt19937& random)
{
    std::string text(size, '\0');
    for (char& ch : text) {
        ch = static_cast<char>(random());
    }
    return text;
}

// The function is a template argument, so each instance calls its hash by name and not through a
// pointer read at run time.
template <HashFunction Hash>
void LongText(benchmark::State& state)
{
    // The fixed seed gives every formulation the same bytes.
    std::mt19937 random(1);
    const std::string text = RandomBytes(std::size_t{1} << 20, random);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hash(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Many texts of 24 bytes, each hashed by its own call.
template <HashFunction Hash>
void ShortTexts(benchmark::State& state)
{
    std::mt19937 random(2);
    std::vector<std::string> texts;
    texts.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        texts.push_back(RandomBytes(24, random));
    }
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(Hash(text));
        }
    }
    // One iteration hashes all 4096 texts, so the time shown is for 98,304 bytes, while the item
    // rate counts single texts.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

BENCHMARK(LongText<hashcodes::ElfHash>)->Name("hash/1MiB/ElfHash");
BENCHMARK(LongText<bench::AbiLoopHash>)->Name("hash/1MiB/AbiLoop");
BENCHMARK(LongText<bench::FoldEveryStepHash>)->Name("hash/1MiB/FoldEveryStep");
BENCHMARK(ShortTexts<hashcodes::ElfHash>)->Name("hash/24B/ElfHash");
BENCHMARK(ShortTexts<bench::AbiLoopHash>)->Name("hash/24B/AbiLoop");
BENCHMARK(ShortTexts<bench::FoldEveryStepHash>)->Name("hash/24B/FoldEveryStep");

}  // namespace
