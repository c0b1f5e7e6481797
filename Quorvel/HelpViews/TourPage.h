#pragma once

// The five pages of the feature tour, one per area of the application, in
// their fixed order.

#include <QList>
#include <QString>

namespace quorvel {

struct TourPage {
    /// What the page's drawing shows.
    enum class Kind { secure, select, assignments, organize, handoff };

    Kind kind = Kind::secure;
    /// The short name of the area ("Sichern").
    QString area;
    QString title;
    QString text;

    bool operator==(const TourPage&) const = default;

    /// The tour's pages, always five, in order. Texts that name a shortcut
    /// write it as the desktop does, from the key-command table.
    static QList<TourPage> pages();
};

} // namespace quorvel
