#include "files/ContentComparer.h"

#include "files/FileFingerprinter.h"

namespace kelvast::ContentComparer {

bool isIdentical(const QString& first, const QString& second)
{
    const Fingerprint a = FileFingerprinter::fingerprint(first);
    const Fingerprint b = FileFingerprinter::fingerprint(second);
    return a.size == b.size && a.digest == b.digest;
}

} // namespace kelvast::ContentComparer
