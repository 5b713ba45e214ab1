#include "hashcodes/SystemMessage.h"

#include <cstring>
#include <string_view>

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
    bool Convert(std::string_view text, std::string& converted) const
    {
        // Room for four bytes of UTF-8 per input byte, more than any
        // encoding's characters take.
        converted.assign(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* out = converted.data();
        std::size_t outLeft = converted.size();
        constexpr auto failed = static_cast<std::size_t>(-1);
        // The second call ends a stateful encoding's last shift.
        if (::iconv(handle_, &in, &inLeft, &out, &outLeft) == failed ||
            ::iconv(handle_, nullptr, nullptr, &out, &outLeft) == failed) {
            return false;
        }
        converted.resize(converted.size() - outLeft);
        return true;
    }

private:
    iconv_t handle_;
};

// strerror writes in the encoding of the locale's characters (LC_CTYPE),
// which need not be UTF-8 (de_DE is ISO-8859-1). Text that cannot be
// converted stays as it is.
std::string InUtf8(std::string text)
{
    const char* encoding = ::nl_langinfo(CODESET);
    if (std::string_view(encoding) == "UTF-8") {
        return text;
    }
    const Conversion conversion("UTF-8", encoding);
    std::string converted;
    if (conversion.Opened() && conversion.Convert(text, converted)) {
        return converted;
    }
    return text;
}

}  // namespace

std::string SystemMessage(int errorCode)
{
    std::string text = InUtf8(std::strerror(errorCode));
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace hashcodes
