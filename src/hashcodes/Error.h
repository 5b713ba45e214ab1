#pragma once

#include <stdexcept>
#include <string>

namespace hashcodes {

// Every failure of the hash codes library; what() is the text the user reads.
// A failure that the system gave a reason for, where that text does not say
// it ("Stream write error"), carries the reason's error code as well, for a
// caller that has room to say more.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int reason = 0) : std::runtime_error(message), reason_(reason) {}

    // The errno that what() leaves unsaid, or 0.
    int Reason() const noexcept { return reason_; }

    // what(), followed by ": " and the system's text of Reason() where there
    // is one: "Stream write error: No space left on device".
    std::string WithReason() const;

private:
    int reason_;
};

}  // namespace hashcodes
