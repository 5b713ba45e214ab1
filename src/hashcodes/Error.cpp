#include "hashcodes/Error.h"

#include "hashcodes/SystemMessage.h"

namespace hashcodes {

std::string Error::WithReason() const
{
    std::string text = what();
    if (reason_ != 0) {
        text += ": " + SystemMessage(reason_);
    }
    return text;
}

}  // namespace hashcodes
