/*
 * Builds the caption as a list of lines that `make` joins at the end, so an empty string in the
 * list becomes a blank line. The two helpers turn the same place and trip into the location line
 * and the hashtags.
 */
#include "workflow/CaptionDraft.h"

#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"

namespace kelvast::CaptionDraft {

namespace detail_captiondraft {

QString locationLine(const std::optional<QString>& place, const QString& trip, const std::optional<QDateTime>& date,
                     const QTimeZone& timeZone)
{
    QStringList names;
    if (place) {
        names.append(*place);
        if (RelativePath::identity(trip) != RelativePath::identity(*place))
            names.append(trip);
    } else {
        names.append(trip);
    }
    // Removed before joining, so an empty place with the trip "Rom" gives "📍 Rom" without a stray
    // comma.
    names.removeAll(QString());
    QString line = QStringLiteral("📍 ") + names.join(QStringLiteral(", "));
    if (date) {
        if (!names.isEmpty())
            line += QStringLiteral(" · ");
        line += GermanFormat::dayYear(*date, timeZone);
    }
    return line;
}

QString hashtagLine(const std::optional<QString>& place, const QString& trip)
{
    QStringList words;
    if (place)
        words.append(*place);
    words.append(trip);
    words.append(QStringLiteral("travelphotography"));
    QStringList tags;
    for (const QString& word : words) {
        // Composing comes last, so that tags spelled with different code points compare equal
        // below. "New York" becomes "newyork".
        const QString tag = unicode::nfc(unicode::letterNumberRuns(unicode::lowercase(word)).join(QString()));
        if (!tag.isEmpty() && !tags.contains(QLatin1Char('#') + tag))
            tags.append(QLatin1Char('#') + tag);
    }
    return tags.join(QLatin1Char(' '));
}

} // namespace detail_captiondraft

QString make(const QString& title, const std::optional<QString>& place, const QString& trip,
             const std::optional<QDateTime>& date, const QStringList& devices, const QTimeZone& timeZone)
{
    QStringList lines{title};
    // A trip alone gives no location line; it then appears only among the hashtags.
    if (place || date)
        lines.append(detail_captiondraft::locationLine(place, trip, date, timeZone));
    lines.append(QString());
    if (!devices.isEmpty()) {
        lines.append(QStringLiteral("Fotografiert mit ") + devices.join(QStringLiteral(" & ")));
        lines.append(QString());
    }
    lines.append(detail_captiondraft::hashtagLine(place, trip));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kelvast::CaptionDraft
