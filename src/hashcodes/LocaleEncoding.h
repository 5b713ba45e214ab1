#pragma once

#include <string>
#include <string_view>

namespace hashcodes {

// Text between UTF-8, the encoding of every message of this library, and
// the encoding of the locale's characters (LC_CTYPE's codeset), which need
// not be UTF-8: de_DE is ISO-8859-1. In a UTF-8 locale both give the text
// back as it is.

// The locale's text in UTF-8, as strerror gives it; text that cannot be
// converted stays as it is.
std::string FromLocaleEncoding(std::string text);

// UTF-8 text in the locale's encoding, for a terminal or a log that reads
// it: a character the encoding lacks is written as gettext writes it (its
// nearest letters, or "?"), and bytes that are not UTF-8 stay as they are,
// for they are the system's own (a file name in the locale's encoding). In
// the C locale, whose messages are ASCII, the text stays as it is.
std::string ToLocaleEncoding(std::string_view text);

}  // namespace hashcodes
