#pragma once

// The quoting rules of the Exec key of freedesktop desktop entries: the
// value is a string (escapes \s \n \t \r \\), its arguments are separated
// by spaces, and an argument with a reserved character is written in double
// quotes, inside which `"`, `` ` ``, `$` and `\` carry a backslash. A
// literal percent sign is "%%"; other percent codes are field codes.

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::platform::DesktopEntry {

/// The value of a string key with its escapes resolved.
QString unescapeString(const QString& value);
/// A text written as the value of a string key.
QString escapeString(const QString& text);

/// The arguments of an Exec value as written in the file: string escapes
/// resolved, then split by the quoting rules. Field codes stay as they are.
/// Absent when a quote is not closed or a quoted argument has a backslash
/// before anything but `"`, `` ` ``, `$` or `\`.
std::optional<QStringList> splitExec(const QString& execValue);

/// One argument as it is written into an Exec value (before the string
/// escapes): plain when it has no reserved character, quoted otherwise;
/// percent signs doubled.
QString quoteArgument(const QString& argument);
/// A whole Exec value for a program and its arguments (each quoted as
/// needed) followed by field codes such as "%u", as written in the file.
QString execValue(const QStringList& arguments, const QStringList& fieldCodes = {});

/// The arguments with their field codes filled in: "%u"/"%f" by the first of
/// `targets` (the argument is dropped when there is none), "%U"/"%F" by all
/// of them as separate arguments, "%%" by "%"; the other codes ("%i", "%c",
/// "%k" and the deprecated ones) are removed.
QStringList expandFieldCodes(const QStringList& arguments, const QStringList& targets);

} // namespace kelvast::platform::DesktopEntry
