#pragma once

// The quoting rules of the Exec key of freedesktop desktop entries: the
// value is a string (escapes \s \n \t \r \\), its arguments are separated
// by spaces, and an argument with a reserved character is written in double
// quotes, inside which `"`, `` ` ``, `$` and `\` carry a backslash. A
// literal percent sign is "%%"; other percent codes are field codes.

#include <QByteArray>
#include <QMap>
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

/// What the field codes other than the file codes stand for, and how the
/// single-file codes are filled.
struct FieldValues {
    /// "%i" becomes "--icon" and this as two arguments (nothing when empty).
    QString icon;
    /// "%c": the program's name.
    QString name;
    /// "%k": the location of the desktop entry file.
    QString location;
    /// "%f"/"%u" take every target as well, so that all files reach the
    /// program in one start (an argument with the code inside it is repeated
    /// once per target). Otherwise they take the first target only.
    bool everyTargetForSingleCodes = false;
};

/// The arguments with their field codes filled in: "%u"/"%f" by the first of
/// `targets` (the argument is dropped when there is none; see
/// `FieldValues::everyTargetForSingleCodes`), "%U"/"%F" by all of them as
/// separate arguments, "%%" by "%", "%i", "%c" and "%k" by `values` (removed
/// when empty); the deprecated and unknown codes are removed.
QStringList expandFieldCodes(const QStringList& arguments, const QStringList& targets, const FieldValues& values = {});

/// The "[Desktop Entry]" group of a desktop entry file: its keys as written
/// (a localised key such as "Name[de]" is a key of its own), values with
/// their escapes still in them.
struct Group {
    QMap<QString, QString> values;

    bool contains(const QString& key) const { return values.contains(key); }
    /// The value of a string key with its escapes resolved; empty when absent.
    QString string(const QString& key) const;
    /// A boolean key: true only for "true".
    bool boolean(const QString& key) const;

    bool operator==(const Group&) const = default;
};

/// Reads the "[Desktop Entry]" group of a file's contents (UTF-8): comment
/// and blank lines skipped, blanks around "=" ignored, the first of a
/// repeated key kept, lines that are no "Key=Value" skipped. Absent when the
/// file has no such group.
std::optional<Group> readGroup(const QByteArray& contents);
/// The same for the group of that name ("Desktop Action Heute").
std::optional<Group> readGroup(const QByteArray& contents, const QString& name);

} // namespace kelvast::platform::DesktopEntry
