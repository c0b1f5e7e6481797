#include "files/ContentComparer.h"

#include "files/FileFingerprinter.h"

namespace kelvast::ContentComparer {

bool isIdentical(const QString& first, const QString& second)
{
    // The QuickXorHash cannot see blocks swapped at a distance that is a
    // multiple of 160 bytes; the XXH3-128 of the same read can.
    const FileFingerprinter::Reading a = FileFingerprinter::readBack(first);
    const FileFingerprinter::Reading b = FileFingerprinter::readBack(second);
    return a.fingerprint.size == b.fingerprint.size && a.fingerprint.digest == b.fingerprint.digest
        && a.strongHash == b.strongHash;
}

} // namespace kelvast::ContentComparer
