#pragma once

// The facts row under an adventure's title: its period with the number of
// days, its photos, its videos and its devices, each item a muted symbol
// and a secondary text, present only when it has something to say. The row
// reads as one element to a screen reader; a changing count rolls. The facts
// of a large adventure are gathered on the pool (its days need a calendar
// pass over every file); until they are back the row keeps what it showed.

#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "core/Calendar.h"
#include "library/TripCatalog.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

/// One item of the facts row.
struct TripFact {
    QString symbol;
    QString text;
    /// The hover help; empty when none.
    QString help;
    /// The count a change of which rolls; none for the period.
    std::optional<int> number;
    bool operator==(const TripFact&) const = default;
};

/// The adventure's facts as a row of page facts, each in the muted ink.
class TripFactsRow : public PageFactRow {
    Q_OBJECT
public:
    /// The largest adventure whose facts are gathered on the GUI thread.
    static constexpr qsizetype inlineFiles = 2'000;

    explicit TripFactsRow(kelvast::Trip trip, QWidget* parent = nullptr);
    ~TripFactsRow() override;
    /// Shows another state of the adventure (counts that change roll).
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }
    /// Whether the items shown are those of `trip()` (false while the facts
    /// of a large adventure are being gathered).
    bool isCurrent() const { return m_current; }

    /// The items for an adventure in `calendar`, in their order.
    static QList<TripFact> facts(const kelvast::Trip& trip, const kelvast::Calendar& calendar);
    /// A file's device name: its camera, else its maker's label, else none.
    static std::optional<QString> deviceName(const kelvast::Trip& trip, const kelvast::RelativePath& path);
    const QList<TripFact>& items() const { return m_items; }
    /// Where item `index` is drawn.
    QRectF itemRect(qsizetype index) const { return factRect(index); }

    static constexpr double innerSpacing = symbolSpacing;

signals:
    /// The items shown changed.
    void itemsChanged();

private:
    void rebuild();
    void present(const QList<TripFact>& items);

    kelvast::Trip m_trip;
    QList<TripFact> m_items;
    bool m_current = false;
    int m_request = 0;
    QFuture<QList<TripFact>> m_working;
};

} // namespace quorvel
