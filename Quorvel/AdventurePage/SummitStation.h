#pragma once

// The summit station: what the adventure page shows in place of a stage
// once the user has chosen the summit step. It says that the adventure is
// done (with assignments) or safe (without), counts its recordings and its
// posted assignments, and shows the first posted material.

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace quorvel {

class SummitStation : public QWidget {
    Q_OBJECT
public:
    SummitStation(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent = nullptr);
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    /// Whether assignments count in the model's usage mode.
    static bool assignmentsCount(const AdventureFaces& faces);
    /// "<title> ist fertig." with assignments, else "<title> ist sicher.".
    static QString title(const kelvast::Trip& trip, bool assignmentsCount);
    /// The counts and the status, joined with " · ".
    static QString line(const AdventureFaces& faces, const kelvast::Trip& trip);
    /// The material of the adventure's posted assignments, assignment after
    /// assignment, duplicates kept; none when assignments do not count.
    static QList<MediaItem> shownMaterial(const AdventureFaces& faces, const kelvast::Trip& trip);

    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    /// The row of thumbnails (hidden when there are none).
    QWidget* thumbnails() const { return m_thumbnails; }
    /// The items the thumbnails show, at most eight.
    const QList<MediaItem>& shownItems() const { return m_shown; }

    static constexpr int maximumThumbnails = 8;

private:
    void rebuild();

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    QLabel* m_title;
    QLabel* m_line;
    QWidget* m_thumbnails;
    QHBoxLayout* m_thumbnailRow;
    QList<MediaItem> m_shown;
};

} // namespace quorvel
