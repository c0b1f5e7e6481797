#pragma once

// Aspect ratio texts ("4:5", "9:16") as numbers, for every grid and frame
// that is laid out by one.

#include <QString>

namespace quorvel {

/// The width-to-height value of a ratio text such as "4:5": the text split at
/// every ":" (empty pieces dropped), the pieces that read as decimal numbers
/// kept; exactly two numbers with a positive second give their quotient,
/// anything else 1.
double ratioValue(const QString& ratio);

} // namespace quorvel
