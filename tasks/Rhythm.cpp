#include "tasks/Rhythm.h"

namespace kelvast::tasks {

QString Rhythm::noun(const std::optional<AssignmentFormat>& format, qint64 count)
{
    const bool one = count == 1;
    if (!format)
        return one ? QStringLiteral("Post") : QStringLiteral("Posts");
    switch (*format) {
    case AssignmentFormat::photo:
        return one ? QStringLiteral("Foto") : QStringLiteral("Fotos");
    case AssignmentFormat::carousel:
        return one ? QStringLiteral("Karussell") : QStringLiteral("Karussells");
    case AssignmentFormat::reel:
        return one ? QStringLiteral("Reel") : QStringLiteral("Reels");
    case AssignmentFormat::story:
        return one ? QStringLiteral("Story") : QStringLiteral("Storys");
    case AssignmentFormat::youtube:
        return one ? QStringLiteral("Video") : QStringLiteral("Videos");
    case AssignmentFormat::podcast:
        return one ? QStringLiteral("Folge") : QStringLiteral("Folgen");
    case AssignmentFormat::stock:
        return one ? QStringLiteral("Stock-Foto") : QStringLiteral("Stock-Fotos");
    case AssignmentFormat::delivery:
        return one ? QStringLiteral("Abgabe") : QStringLiteral("Abgaben");
    }
    return {};
}

} // namespace kelvast::tasks
