#include "workflow/RatingFeedback.h"

#include "core/GermanFormat.h"

namespace kelvast::RatingFeedback {

QString message(std::optional<qint64> rating, qint64 count, const std::optional<QString>& name)
{
    QString text;
    if (!rating || *rating == 0)
        text = QStringLiteral("Ohne Bewertung");
    else if (*rating == -1)
        text = QStringLiteral("Ausschuss");
    else if (*rating == 1)
        text = QStringLiteral("1 Stern");
    else
        text = QString::number(*rating) + QStringLiteral(" Sterne");
    text += QStringLiteral(" · ");
    if (count == 1)
        text += name ? *name : QStringLiteral("1 Aufnahme");
    else
        text += GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
    return text;
}

QString actionName(std::optional<qint64> rating)
{
    if (rating == -1)
        return QStringLiteral("Als Ausschuss markieren");
    if (!rating || *rating == 0)
        return QStringLiteral("Bewertung entfernen");
    return QStringLiteral("Bewertung");
}

} // namespace kelvast::RatingFeedback
