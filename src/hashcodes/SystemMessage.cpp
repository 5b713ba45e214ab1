#include "hashcodes/SystemMessage.h"

#include "hashcodes/LocaleEncoding.h"

#include <cstring>

namespace hashcodes {

std::string SystemMessage(int errorCode)
{
    // strerror writes in the locale's encoding, which need not be UTF-8.
    std::string text = FromLocaleEncoding(std::strerror(errorCode));
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace hashcodes
