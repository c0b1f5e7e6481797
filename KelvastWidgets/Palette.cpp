/*
 * Supplies the widgets' fixed colours and a made-up snapshot to fill them with. The colours are
 * functions returning shared constants, and the snapshot places its times relative to the moment
 * passed in, so it looks equally fresh whenever it is built.
 */
#include "KelvastWidgets/Palette.h"

#include <algorithm>

namespace kelvast::WidgetPalette {

// Each function creates its colour on the first call and returns the same object from then on.
// That makes it usable from other static initialisers, and callers may keep the reference.
#define KELVAST_WIDGET_COLOUR(name, r, g, b)                                                                           \
    const QColor& name()                                                                                               \
    {                                                                                                                  \
        static const QColor colour(r, g, b);                                                                           \
        return colour;                                                                                                 \
    }

KELVAST_WIDGET_COLOUR(paper, 252, 255, 255)
KELVAST_WIDGET_COLOUR(mist, 227, 243, 250)
KELVAST_WIDGET_COLOUR(ink, 17, 18, 19)
KELVAST_WIDGET_COLOUR(inkSoft, 94, 97, 99)
KELVAST_WIDGET_COLOUR(hairline, 225, 232, 235)
KELVAST_WIDGET_COLOUR(stone, 213, 222, 226)
KELVAST_WIDGET_COLOUR(safeGreen, 46, 107, 71)
KELVAST_WIDGET_COLOUR(accentInk, 17, 18, 19)
KELVAST_WIDGET_COLOUR(singleRed, 229, 72, 77)
KELVAST_WIDGET_COLOUR(alertRed, 179, 38, 30)

#undef KELVAST_WIDGET_COLOUR

QColor withOpacity(const QColor& colour, double opacity)
{
    QColor result = colour;
    // Scales the alpha the colour already has instead of replacing it: 0.45 on a half transparent
    // colour gives 0.225. The clamp keeps an opacity outside 0 to 1 from producing an invalid
    // alpha.
    result.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return result;
}

} // namespace kelvast::WidgetPalette

namespace kelvast {

GlanceSnapshot sampleSnapshot(const QDateTime& now)
{
    GlanceSnapshot snapshot(now);
    snapshot.backup = {GlanceSafety::safe, QStringLiteral("Alles liegt mindestens zweimal."),
                       QStringLiteral("In der Bibliothek und in OneDrive.")};
    // The release lies 5400 seconds, or 90 minutes, before `now`.
    snapshot.release = GlanceRelease{QStringLiteral("A7IV-2"), 1284, now.addSecs(-5400)};
    // `due` is an offset in seconds from `now`, negative for the past. A null `person` leaves the
    // field unset, so the row is shown without initials.
    const auto assignment = [&](const char* id, const char* title, const char* format, qint64 due, const char* status,
                                const char* person, GlanceStage stage) {
        GlanceAssignment a;
        a.id = QString::fromUtf8(id);
        a.title = QString::fromUtf8(title);
        a.format = QString::fromUtf8(format);
        a.due = now.addSecs(due);
        a.status = QString::fromUtf8(status);
        a.isBlocked = false;
        if (person)
            a.person = QString::fromUtf8(person);
        a.stage = stage;
        return a;
    };
    // The first is due 12 hours ago, the others in one, two and three days.
    snapshot.assignments = {
        assignment("1", "Wetterhorn im Morgenlicht", "Foto", -43200, "Zur Abnahme", "C", GlanceStage::review),
        assignment("2", "Grindelwald zur blauen Stunde", "Reel", 86400, "In Arbeit", nullptr, GlanceStage::inProgress),
        assignment("3", "Eiger Karussell", "Karussell", 172800, "Geplant", "C", GlanceStage::planned),
        assignment("4", "Kundenabgabe Hotel", "Kundenabgabe", 259200, "Idee", nullptr, GlanceStage::idea),
    };
    GlancePost post;
    post.id = QStringLiteral("p");
    post.title = QStringLiteral("Story Passstraße");
    post.format = QStringLiteral("Story");
    // 90000 seconds are 25 hours, so the post falls on a later calendar day than `now`.
    post.scheduled = now.addSecs(90000);
    post.adventure = QStringLiteral("Alpen");
    post.stage = GlanceStage::ready;
    snapshot.posts = {post};
    return snapshot;
}

} // namespace kelvast
