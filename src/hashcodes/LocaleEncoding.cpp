#include "hashcodes/LocaleEncoding.h"

#include <cerrno>
#include <cstddef>

#include <iconv.h>
#include <langinfo.h>

namespace hashcodes {

namespace {

// An iconv conversion, closed with the object.
class Conversion {
public:
    Conversion(const char* to, const char* from) noexcept : handle_(::iconv_open(to, from)) {}
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion()
    {
        if (Opened()) {
            ::iconv_close(handle_);
        }
    }

    bool Opened() const noexcept
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open fails with (iconv_t)-1
        return handle_ != reinterpret_cast<iconv_t>(-1);
    }

    // Converts the text whole into converted; false if any of it fails.
    // With keepInvalid, bytes that do not convert are copied as they are
    // (or, when they make one UTF-8 character, written as "?") and the rest
    // is converted.
    bool Convert(std::string_view text, std::string& converted, bool keepInvalid) const
    {
        converted.assign(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        std::size_t done = 0;
        bool ending = false;  // all converted: a stateful encoding's last shift is ended
        constexpr auto failed = static_cast<std::size_t>(-1);
        for (;;) {
            char* out = converted.data() + done;
            std::size_t outLeft = converted.size() - done;
            const std::size_t result = ending ? ::iconv(handle_, nullptr, nullptr, &out, &outLeft)
                                              : ::iconv(handle_, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            done = converted.size() - outLeft;
            if (result != failed) {
                if (ending) {
                    break;
                }
                ending = true;
            } else if (error == E2BIG) {
                converted.resize(2 * converted.size());
            } else if (ending || !keepInvalid) {
                return false;
            } else {
                // EILSEQ, or EINVAL for a sequence cut short at the end.
                const std::size_t length = Utf8CharacterLength(std::string_view(in, inLeft));
                if (done == converted.size()) {
                    converted.resize(2 * converted.size());
                }
                converted[done++] = length > 0 ? '?' : *in;
                const std::size_t skipped = length > 0 ? length : 1;
                in += skipped;
                inLeft -= skipped;
            }
        }
        converted.resize(done);
        return true;
    }

private:
    // How many bytes the UTF-8 character at the start of bytes takes, or 0
    // when they do not start with one.
    static std::size_t Utf8CharacterLength(std::string_view bytes) noexcept
    {
        const auto lead = static_cast<unsigned char>(bytes.front());
        // The lead byte tells the length; 0x80 to 0xC1 and 0xF5 on lead none.
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
        }
        if (length == 0 || length > bytes.size()) {
            return 0;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                return 0;
            }
        }
        return length;
    }

    iconv_t handle_;
};

bool LocaleIsUtf8()
{
    return std::string_view(::nl_langinfo(CODESET)) == "UTF-8";
}

}  // namespace

std::string FromLocaleEncoding(std::string text)
{
    if (LocaleIsUtf8()) {
        return text;
    }
    const Conversion conversion("UTF-8", ::nl_langinfo(CODESET));
    std::string converted;
    if (conversion.Opened() && conversion.Convert(text, converted, false)) {
        return converted;
    }
    return text;
}

std::string ToLocaleEncoding(std::string_view text)
{
    // In the C locale (ASCII) the system's texts are English, so every
    // text of a message is ASCII but the bytes of names, which stay.
    if (LocaleIsUtf8() || std::string_view(::nl_langinfo(CODESET)) == "ANSI_X3.4-1968") {
        return std::string(text);
    }
    const Conversion conversion((std::string(::nl_langinfo(CODESET)) + "//TRANSLIT").c_str(), "UTF-8");
    std::string converted;
    if (conversion.Opened() && conversion.Convert(text, converted, true)) {
        return converted;
    }
    return std::string(text);
}

}  // namespace hashcodes
