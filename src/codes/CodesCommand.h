#pragma once

#include "codes/CommandLine.h"
#include "codes/Output.h"

namespace codes {

// Makes the code line of every text the options name, or of every line of
// standard input, and prints them to output or saves them as the options
// say. Returns false when --find was given and no line had its code.
// Throws hashcodes::Error.
bool RunCodes(const Options& options, Output& output);

}  // namespace codes
