#pragma once

// Why the library cannot be reached, with the German texts that say so.

#include <QString>

#include <optional>

namespace kelvast {

enum class LibraryReach {
    /// The library SSD is not connected.
    unplugged,
    /// The drive is there, but the program may not yet read the library folder.
    locked,
};

namespace libraryreach {
/// `locked` when the program needs access first, else `unplugged`.
LibraryReach fromNeedsAccess(bool needsAccess);
} // namespace libraryreach

QString sentence(LibraryReach reach);
/// The caption of the button that asks for folder access; only for `locked`.
std::optional<QString> allowTitle(LibraryReach reach);
QString previewNote(LibraryReach reach);
QString missingFiles(LibraryReach reach);
QString fetchHint(LibraryReach reach);

} // namespace kelvast
