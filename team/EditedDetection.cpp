#include "team/EditedDetection.h"

#include "core/Unicode.h"

#include <QSet>

#include <algorithm>

namespace kelvast::team::EditedDetection {

namespace detail_edited_detection {

/// Built on first use, shared afterwards.
const QSet<QString>& mediaExtensions()
{
    static const QSet<QString> extensions{// photos
                                          QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                          QStringLiteral("heif"), QStringLiteral("png"), QStringLiteral("tif"),
                                          QStringLiteral("tiff"), QStringLiteral("dng"), QStringLiteral("webp"),
                                          // videos
                                          QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                          QStringLiteral("avi"), QStringLiteral("mxf")};
    return extensions;
}

/// Whether the extension of the last path component (the text after its last
/// "."; none for "Foto" and "Foto.") is a photo or video extension.
bool isMediaName(const QString& name)
{
    const QStringView component = QStringView(name).sliced(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return mediaExtensions().contains(unicode::lowercase(component.sliced(dot + 1).toString()));
}

} // namespace detail_edited_detection

QStringList newFiles(const QStringList& listed, const QStringList& known)
{
    QSet<QString> knownNames;
    knownNames.reserve(known.size());
    for (const QString& name : known)
        knownNames.insert(unicode::lowercase(name));
    QStringList taken;
    for (const QString& name : listed) {
        if (name.startsWith(u'.') || name.startsWith(u'~'))
            continue;
        if (knownNames.contains(unicode::lowercase(name)) || !detail_edited_detection::isMediaName(name))
            continue;
        taken << name;
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const QString& a, const QString& b) { return unicode::compareFinderOrder(a, b) < 0; });
    return taken;
}

} // namespace kelvast::team::EditedDetection
