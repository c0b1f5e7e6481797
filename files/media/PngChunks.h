#pragma once

// libpng takes the length a chunk states as the size of the buffer it reads
// that chunk into, before it finds out the file has fewer bytes: a 3 KB file
// whose text chunk claims 1.9 GB had it ask for 1.9 GB on every read of the
// pixel size or the picture. The readers that hand a file to Qt's image
// readers look at its chunks first.

#include <QString>

namespace kelvast::pngchunks {

/// False for a PNG in which a chunk before the image data states a length
/// past the end of the file (libpng would fail on it after the allocation);
/// true for every other file, PNG or not.
bool lengthsFitFile(const QString& path);

} // namespace kelvast::pngchunks
