#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Bytes for a failure message: printable ASCII as it is, every other byte
// as \xNN, a long text only by its start, followed by its length.
std::string VisibleBytes(std::string_view bytes);

}  // namespace testing_support
