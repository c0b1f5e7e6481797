#pragma once

// The input rules of the maker account's sign-in: a plausible e-mail address
// and the six-digit code from the mail. Pure functions; the code-entry boxes
// and the account model both use them.

#include <QString>

#include <optional>

namespace kelvast::MorvaneAccountInput {

/// Digits of a sign-in code.
inline constexpr int codeLength = 6;

/// The address trimmed of white space at both ends and lower-cased, when it
/// is plausible: exactly one "@" with a non-empty local part before it, no
/// white space inside, and a domain of at least two non-empty pieces between
/// dots. Otherwise none.
std::optional<QString> email(const QString& typed);

/// The ASCII digits 0 to 9 of `text`, in order, at most `limit` of them.
/// Digits of other scripts, full-width digits and a digit joined with a
/// mark (a keycap) are dropped.
QString digits(const QString& text, int limit);

/// The ASCII digits of `typed` when there are exactly `codeLength` of them;
/// a longer input is refused, never shortened.
std::optional<QString> code(const QString& typed);

} // namespace kelvast::MorvaneAccountInput
