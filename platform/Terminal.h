#pragma once

// Whether the program talks to a person at a terminal: a command-line call
// asks a missing value only then, and otherwise says what is missing.

namespace kelvast::platform::Terminal {

/// The standard input is a terminal.
bool inputIsTerminal();

} // namespace kelvast::platform::Terminal
