#pragma once

// Process-wide set-up of the media libraries the readers use: FFmpeg,
// exiv2 and Qt's image readers are told to keep quiet on the console,
// FFmpeg allocates at most 128 MiB at once (whatever a container declares),
// and exiv2's XMP parser is initialised once before any thread reads XMP. Every reader calls this
// before its first library call; it is cheap after the first time.
//
// The libraries live in the media module (files/MediaModule.h), loaded on
// first use; without it there is nothing to prepare and every reader answers
// as for a file it cannot open.

#include <QString>

#include <optional>

class LibRaw;

namespace kelvast {

void prepareMediaLibraries();

/// The sentence to show where a reader failed because the media module could
/// not be loaded; absent while it is loaded or not yet asked for.
std::optional<QString> mediaLibrariesProblem();

/// Inside the media module only: a LibRaw instance that keeps its complaints about damaged files to itself.
void quietLibRaw(LibRaw& raw);

} // namespace kelvast
