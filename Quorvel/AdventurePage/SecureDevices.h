#pragma once

// The lowest block of the back-up station: per recording device, how much
// of what it recorded for the adventure already lies twice. A folding list
// under the header "Nach Gerät" with the number of named devices; whether it
// is open is one stored setting for every adventure ("adventureDevicesOpen").
// Without any named device the block shows nothing.

#include "Quorvel/Protection/CopyCountsModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/PlaceCoverage.h"
#include "library/TripCatalog.h"
#include "library/TripDevices.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class CoverageRow;
class FadeShiftEffect;

/// The header of the device list: the chevron (turned down while open),
/// "Nach Gerät" and the number of devices, all in the muted ink.
class DevicesHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit DevicesHeader(QWidget* parent = nullptr);
    void setCount(const QString& count);
    QString count() const { return m_count; }
    /// Turns the chevron; the hover help follows.
    void setOpen(bool open);
    bool isOpen() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_count;
};

class SecureDevices : public QWidget {
    Q_OBJECT
public:
    static inline const QString openKey = ViewChoices::key(ViewChoices::Choice::devicesOpen);

    SecureDevices(CopyCountsModel* copies, kelvast::Trip trip, QWidget* parent = nullptr);
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    /// The adventure's device rows with the copy counts of the last compare:
    /// named devices first (more recordings first, then by name), the row of
    /// recordings without a device last.
    static QList<kelvast::TripDevices::Row> rows(CopyCountsModel& copies, const kelvast::Trip& trip);
    /// How many rows name a device (the row without one does not count).
    static int namedCount(const QList<kelvast::TripDevices::Row>& rows);
    /// "1 Gerät", else the number and " Geräte".
    static QString countLabel(int named);
    /// "Ohne Gerät" for the row without a name.
    static QString name(const kelvast::TripDevices::Row& row);
    /// "video" when a device recorded more videos than photos, else "camera".
    static QString symbol(const kelvast::TripDevices::Row& row);
    /// How much of the device's recordings lies twice; none before the first compare.
    static std::optional<kelvast::PlaceCoverage> coverage(const kelvast::TripDevices::Row& row, bool compared);

    /// The stored setting (closed when never set).
    static bool isOpen();
    /// Stores the setting at once; every station follows.
    static void setOpen(bool open);

    DevicesHeader* header() const { return m_header; }
    /// The list under the header (hidden while closed).
    QWidget* list() const { return m_list; }
    const QList<kelvast::TripDevices::Row>& shownRows() const { return m_rows; }
    QList<CoverageRow*> rowWidgets() const { return m_widgets; }

private:
    void refresh();
    /// Shows or hides the list, moving and fading unless `atOnce`.
    void showList(bool open, bool atOnce);

    CopyCountsPointer m_copies;
    kelvast::Trip m_trip;
    DevicesHeader* m_header;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    QList<kelvast::TripDevices::Row> m_rows;
    bool m_compared = false;
    QList<CoverageRow*> m_widgets;
    std::optional<bool> m_shownOpen;
};

} // namespace quorvel
