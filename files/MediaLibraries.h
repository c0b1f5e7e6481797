#pragma once

// Process-wide set-up of the media libraries the readers use: FFmpeg and
// exiv2 are told to keep quiet on the console, and exiv2's XMP parser is
// initialised once before any thread reads XMP. Every reader calls this
// before its first library call; it is cheap after the first time.

namespace kelvast {

void prepareMediaLibraries();

} // namespace kelvast
