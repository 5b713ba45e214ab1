#pragma once

#include <string>

namespace hashcodes {

// The system's text for an error code (strerror's, in the language of the
// locale) in UTF-8, as every message is, whatever the locale's encoding;
// without the trailing spaces, control characters and full stops that
// would clash with the message around it.
std::string SystemMessage(int errorCode);

}  // namespace hashcodes
