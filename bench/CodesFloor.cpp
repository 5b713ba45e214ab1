// The floor that tavrenne-codes is measured against: a plain C loop that
// reads all of standard input, hashes each line (ElfHash's formulation,
// inline) and writes its code line through one large buffer,
// written out whenever the next line might not fit. Lines end in a line
// feed only, and none is longer than the buffer. With --crlf each code line
// ends in CR LF, as a saved list's file has them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace {

constexpr std::size_t outputBytes = std::size_t{1} << 20;

std::uint32_t Hash(const unsigned char* text, std::size_t size)
{
    // Each step's fold goes with the next step's shift, as in ElfHash.
    std::uint32_t unfolded = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t previousFold = (unfolded >> 20) & 0xF00U;
        unfolded = ((unfolded << 4) ^ previousFold) + text[i];
    }
    return (unfolded ^ ((unfolded >> 24) & 0xF0U)) & 0x0FFFFFFFU;
}

bool WriteAll(const char* from, const char* to)
{
    while (from < to) {
        const ssize_t written = write(STDOUT_FILENO, from, static_cast<std::size_t>(to - from));
        if (written < 0) {
            return false;
        }
        from += written;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool crLf = argc > 1 && std::string_view(argv[1]) == "--crlf";
    std::size_t capacity = std::size_t{1} << 20;
    std::size_t size = 0;
    auto* input = static_cast<unsigned char*>(std::malloc(capacity));
    for (;;) {
        if (input == nullptr) {
            return 1;
        }
        const ssize_t got = read(STDIN_FILENO, input + size, capacity - size);
        if (got < 0) {
            return 1;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
        if (size == capacity) {
            capacity *= 2;
            auto* const grown = static_cast<unsigned char*>(std::realloc(input, capacity));
            if (grown == nullptr) {
                std::free(input);
                return 1;
            }
            input = grown;
        }
    }

    static const char digits[] = "0123456789ABCDEF";
    auto* const output = static_cast<char*>(std::malloc(outputBytes));
    if (output == nullptr) {
        return 1;
    }
    char* out = output;
    const unsigned char* line = input;
    const unsigned char* const end = input + size;
    while (line < end) {
        const auto* lineEnd =
            static_cast<const unsigned char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (lineEnd == nullptr) {
            lineEnd = end;
        }
        const auto length = static_cast<std::size_t>(lineEnd - line);
        // The text, " = $", eight digits and the line end.
        if (length + 14 > static_cast<std::size_t>(output + outputBytes - out)) {
            if (!WriteAll(output, out)) {
                return 1;
            }
            out = output;
        }
        const std::uint32_t code = Hash(line, length);
        std::memcpy(out, line, length);
        out += length;
        std::memcpy(out, " = $", 4);
        out += 4;
        for (int shift = 28; shift >= 0; shift -= 4) {
            *out++ = digits[(code >> shift) & 0xFU];
        }
        if (crLf) {
            *out++ = '\r';
        }
        *out++ = '\n';
        line = lineEnd + 1;
    }
    const bool written = WriteAll(output, out);
    std::free(output);
    std::free(input);
    return written ? 0 : 1;
}
