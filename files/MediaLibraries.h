#pragma once

// Process-wide set-up of the media libraries the readers use: FFmpeg,
// exiv2 and Qt's image readers are told to keep quiet on the console, and
// exiv2's XMP parser is initialised once before any thread reads XMP. Every reader calls this
// before its first library call; it is cheap after the first time.

class LibRaw;

namespace kelvast {

void prepareMediaLibraries();

/// A LibRaw instance that keeps its complaints about damaged files to itself.
void quietLibRaw(LibRaw& raw);

} // namespace kelvast
