/*
 * Shows the closing station of an adventure: a title, a status line and a few thumbnails of the
 * material of its posted assignments. One question decides the wording and the content, namely
 * whether the current usage mode shows assignments. If it does not, the texts speak of the backup
 * state and no thumbnails appear. The texts and the material are worked out by static functions
 * from the faces and the trip, and rebuild() puts them into the widgets. It runs at construction,
 * for a changed trip and when the usage mode or the assignment entries change.
 */
#include "Quorvel/AdventurePage/SummitStation.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "core/GermanFormat.h"
#include "core/UsageMode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_summitstation {

/// A thumbnail clipped to a rounded rectangle.
class RoundedThumbnail : public Thumbnail {
public:
    RoundedThumbnail(const QString& path, double side, double radius, QWidget* parent)
        : Thumbnail(path, side, thumbnailLoader(), parent), m_path(path), m_side(side), m_radius(radius)
    {}

protected:
    // The clip has to be set before the painting, so that whatever is drawn, also for a missing
    // image, is cut to the rounded shape.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedShape(QRectF(rect()), m_radius));
        paint(painter, QRectF(rect()), image(), isMissing(), m_path, m_side);
    }

private:
    // Path and side are kept here as well because the paint call needs them again.
    QString m_path;
    double m_side;
    double m_radius;
};

// Gives an empty list when the mode shows no assignments, even if posted ones exist, so the
// thumbnails vanish together with the count.
QList<kelvast::tasks::Assignment> postedAssignments(const AdventureFaces& faces, const kelvast::Trip& trip)
{
    QList<kelvast::tasks::Assignment> posted;
    if (!faces.adventure || !SummitStation::assignmentsCount(faces))
        return posted;
    for (const AssignmentEntry& entry : faces.adventure->tripAssignments(trip.folder))
        if (entry.assignment.status == kelvast::tasks::AssignmentStatus::posted)
            posted.append(entry.assignment);
    return posted;
}

} // namespace detail_summitstation

SummitStation::SummitStation(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("SummitStation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = makeLabel(QString(), kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("summitTitle"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_title);
    m_line = makeLabel(QString(), Font::text(14), Palette::inkMuted(), this);
    m_line->setObjectName(QStringLiteral("summitLine"));
    column->addWidget(m_line);
    m_thumbnails = new QWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("summitThumbnails"));
    m_thumbnailRow = new QHBoxLayout(m_thumbnails);
    m_thumbnailRow->setContentsMargins(0, 0, 0, 0);
    m_thumbnailRow->setSpacing(6);
    column->addWidget(m_thumbnails, 0, Qt::AlignLeft);
    column->addStretch();

    // Besides the trip, which comes in through setTrip, the mode and the entries are what the
    // shown content follows. Without a model nothing is connected and the labels stay empty.
    if (m_model) {
        if (WorkingModeModel* mode = m_model.workingMode())
            mode->connectUsageModeChanges(this, [this] { rebuild(); });
        if (AssignmentReadingsModel* assignments = m_model.assignments())
            assignments->connectEntryChanges(this, [this] { rebuild(); });
    }
    rebuild();
}

void SummitStation::setTrip(const kelvast::Trip& trip)
{
    // An equal trip keeps the present thumbnails instead of building them anew.
    if (trip == m_trip)
        return;
    m_trip = trip;
    rebuild();
}

// A missing working mode counts as no, so a true result also tells callers that the pointer may be
// used.
bool SummitStation::assignmentsCount(const AdventureFaces& faces)
{
    return faces.workingMode
        && kelvast::profile(faces.workingMode->usageMode()).shows(kelvast::ModeProfile::Area::assignments);
}

QString SummitStation::title(const kelvast::Trip& trip, bool assignmentsCount)
{
    return trip.title + (assignmentsCount ? QStringLiteral(" ist fertig.") : QStringLiteral(" ist sicher."));
}

QString SummitStation::line(const AdventureFaces& faces, const kelvast::Trip& trip)
{
    QString status;
    if (assignmentsCount(faces)) {
        // The mode is read without a check because assignmentsCount() was true just before.
        const QString posted = kelvast::profile(faces.workingMode->usageMode()).words.posted.toLower();
        const qsizetype count = detail_summitstation::postedAssignments(faces, trip).size();
        status = count == 1 ? QStringLiteral("ein Auftrag ") + posted
                            : kelvast::GermanFormat::number(count) + QStringLiteral(" Aufträge ") + posted;
    } else {
        status = QStringLiteral("alles mindestens zweimal");
    }
    QStringList parts;
    // Leaves out an empty part, so the line never begins or ends with a lone separator.
    for (const QString& part : {trip.countsText(), status})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" · "));
}

// Joins the material of all posted assignments in their order and sets no limit; rebuild() cuts
// the result.
QList<MediaItem> SummitStation::shownMaterial(const AdventureFaces& faces, const kelvast::Trip& trip)
{
    QList<kelvast::RelativePath> paths;
    for (const kelvast::tasks::Assignment& assignment : detail_summitstation::postedAssignments(faces, trip))
        paths.append(assignment.material);
    return faces.items ? faces.items->mediaItems(paths, trip) : QList<MediaItem>{};
}

void SummitStation::rebuild()
{
    if (!m_model)
        return;
    // Taken once, so that title, line and thumbnails come from the same faces.
    const AdventureFaces faces = m_model.faces();
    m_title->setText(title(m_trip, assignmentsCount(faces)));
    m_line->setText(line(faces, m_trip));
    // The limit counts media items, not paths; a shorter list is kept whole.
    m_shown = shownMaterial(faces, m_trip).mid(0, maximumThumbnails);
    // The old thumbnails must go first, or the new ones would line up behind them.
    emptyLayout(m_thumbnailRow, HeldWidgets::deleted);
    for (const MediaItem& item : std::as_const(m_shown)) {
        auto* thumbnail = new detail_summitstation::RoundedThumbnail(item.url(), 220, 8, m_thumbnails);
        // The side of 220 goes to the thumbnail, while the widget itself is fixed to 96 by 72; the
        // corner radius of 8 applies to this smaller area.
        thumbnail->setFixedSize(96, 72);
        m_thumbnailRow->addWidget(thumbnail, 0, Qt::AlignVCenter);
    }
    // A hidden widget takes no room in the column, so its spacing goes too.
    m_thumbnails->setVisible(!m_shown.isEmpty());
}

} // namespace quorvel
