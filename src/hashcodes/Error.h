#pragma once

#include <stdexcept>

namespace hashcodes {

// Every failure of the hash codes library; what() is the text the user reads.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hashcodes
