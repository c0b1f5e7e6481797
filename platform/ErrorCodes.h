#pragma once

// The errno codes of our own that the file calls answer besides the system's.
// Linux has no code for either case, so each borrows one that no file call
// returns otherwise; the German text of each (core/PosixError.h) then says
// what happened.

#include <cerrno>

namespace kelvast::posix {

/// Linux has no EFTYPE ("not a file of a fitting type"). Failures for a
/// source that is not a regular file carry this code instead; no file call
/// of ours returns it otherwise, so its German text can say what happened.
inline constexpr int kNotRegularFile = EMEDIUMTYPE;

/// A private file is never written into a folder that another user owns or
/// that others may write to (they could put their own file in its place).
/// No file call returns this code otherwise, so its German text says why.
inline constexpr int kUnsafeFolder = ENOTUNIQ;

} // namespace kelvast::posix
