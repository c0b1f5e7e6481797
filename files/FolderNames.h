#pragma once

// The rule every listing applies to the names of one folder (the library
// listing and the card scan alike). A name is accepted as text only when it
// is valid UTF-8 and no other name of the same folder has the same composed
// (NFC) form: two such names would be one relative path, and whatever was
// keyed by that path (a match, a check, a copy) would stand for both. Of two
// such twins the first in byte order is accepted and the later ones are
// refused, whatever order the file system lists them in. A refused name is
// a problem of the listing, never dropped silently.

#include "files/Posix.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvast::FolderNames {

/// What the rule says of one name.
struct Verdict {
    /// The name as text when it is accepted.
    std::optional<QString> name;
    /// The name to show (bytes that are not UTF-8 as U+FFFD).
    QString shown;
    /// Why it is refused, in German ("Der Name ist kein gültiger
    /// UTF-8-Text und wurde nicht gelesen." or "Der Name gleicht „<twin>“ bis
    /// auf die Unicode-Form und wurde nicht gelesen."); empty when accepted.
    QString problem;

    bool isAccepted() const { return name.has_value(); }
    bool operator==(const Verdict&) const = default;
};

/// One verdict per entry of a folder, in the order of `entries`.
std::vector<Verdict> check(const std::vector<posix::DirEntry>& entries);

} // namespace kelvast::FolderNames
