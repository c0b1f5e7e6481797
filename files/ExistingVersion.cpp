#include "files/ExistingVersion.h"

#include "files/Posix.h"

#include <QFile>
#include <QUuid>

namespace kelvast::ExistingVersion {

namespace detail_existingversion {

struct NameParts {
    QString folder; // with its trailing "/", or empty
    QString stem;
    QString extension;
};

NameParts split(const QString& preferred)
{
    NameParts parts;
    QString name = preferred;
    const qsizetype slash = preferred.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        parts.folder = preferred.left(slash + 1);
        name = preferred.mid(slash + 1);
    }
    // The extension is the text after the last dot, unless that dot begins
    // the name (".hidden" has none).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        parts.stem = name.left(dot);
        parts.extension = name.mid(dot + 1);
    } else {
        parts.stem = name;
    }
    return parts;
}

QString withTag(const NameParts& parts, const QString& tag)
{
    QString name = parts.stem + QStringLiteral(" (") + tag + QLatin1Char(')');
    if (!parts.extension.isEmpty())
        name += QLatin1Char('.') + parts.extension;
    return parts.folder + name;
}

bool exists(const QString& path)
{
    struct stat info {};
    return posix::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace detail_existingversion

Decision destination(const Fingerprint& fingerprint, const QString& preferred, const FingerprintOf& fingerprintOf)
{
    using namespace detail_existingversion;
    const NameParts parts = split(preferred);
    const QString shortDigest = fingerprint.shortText();

    QStringList candidates;
    candidates.reserve(51);
    candidates << preferred << withTag(parts, shortDigest);
    for (int n = 2; n <= 50; ++n)
        candidates << withTag(parts, shortDigest + QLatin1Char('-') + QString::number(n));

    for (const QString& candidate : candidates) {
        if (!exists(candidate))
            return Decision::copyTo(candidate);
        try {
            const Fingerprint there = fingerprintOf(candidate);
            if (there.size == fingerprint.size && there.digest == fingerprint.digest)
                return Decision::useExisting(candidate);
        } catch (...) {
            // unreadable: counts as other content
        }
    }
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    return Decision::copyTo(withTag(parts, shortDigest + QLatin1Char('-') + random));
}

} // namespace kelvast::ExistingVersion
