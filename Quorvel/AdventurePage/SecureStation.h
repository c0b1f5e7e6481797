#pragma once

// The back-up station of an adventure: the panel of the stage "Sichern". It
// says whether every photo and video of the adventure lies in two places
// (the status pill), what the protection is doing about it now (the waiting
// band), where the recordings lie (one coverage row per place) and, per
// recording device, how much lies twice (`SecureDevices`). It offers one
// next step: compare, secure, set up a second place or go on to the next
// stage. Everything it shows is derived anew from the model on every change
// of what it observes; it keeps nothing but the stored open state of the
// device list.

#include "Quorvel/AppModel/AdventurePageFaces.h"
#include "Quorvel/Protection/Protection.h"
#include "core/PlaceCoverage.h"
#include "library/TripCatalog.h"
#include "sync/SyncScope.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class LinkButton;
class NumberRoll;
class PrimaryButton;
class ProgressTrack;
class SecureDevices;

/// One line of text whose number changes roll; it may be cut at the end or
/// in the middle to fit its width.
class StationText : public QWidget {
    Q_OBJECT
public:
    StationText(const QFont& font, const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft,
                Qt::TextElideMode elide = Qt::ElideNone, QWidget* parent = nullptr);
    /// Shows `text`; it rolls in when `number` differs from the last one.
    void setText(const QString& text, std::optional<double> number = std::nullopt);
    QString text() const { return m_text; }
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    QFont font() const { return m_font; }
    /// The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void roll();
    QFont m_font;
    QColor m_colour;
    Qt::Alignment m_alignment;
    Qt::TextElideMode m_elide;
    QString m_text;
    std::optional<double> m_number;
    NumberRoll* m_roll;
};

/// A 6 px capsule track (`rule` at 70 %) with a green fill of the fraction,
/// at least 4 px wide once the fraction is above 0. A changed fraction moves
/// with the gentle spring (at once under reduce motion). Hidden from
/// assistive technologies: the row's texts carry the numbers.
class CoverageBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownFraction READ shownFraction WRITE setShownFraction)
public:
    explicit CoverageBar(double fraction = 0, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    /// The fraction drawn now (on its way to `fraction` while it moves).
    double shownFraction() const { return m_shown; }
    void setShownFraction(double fraction);
    /// The width of the fill in a bar `width` wide: 0 for a fraction at or
    /// below 0, else the larger of 4 and width × min(fraction, 1).
    static double fillWidth(double fraction, double width);
    QSize sizeHint() const override { return {80, 6}; }
    QSize minimumSizeHint() const override { return {80, 6}; }

    static constexpr double barHeight = 6;
    static constexpr double minimumFill = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    double m_shown;
};

/// One row of a place or a device: the label in a column 176 px wide (in a
/// row too narrow for that, as narrow as the label allows); with a coverage
/// the bar, the percent (green once complete) and the count; without one
/// the missing part. One element to assistive technologies.
class CoverageRow : public QWidget {
    Q_OBJECT
public:
    /// Takes over `label` and `missing`.
    CoverageRow(QWidget* label, QWidget* missing, QWidget* parent = nullptr);
    void setCoverage(const std::optional<kelvast::PlaceCoverage>& coverage);
    const std::optional<kelvast::PlaceCoverage>& coverage() const { return m_coverage; }
    QWidget* label() const { return m_label; }
    QWidget* missingPart() const { return m_missing; }
    CoverageBar* bar() const { return m_bar; }
    StationText* percentLabel() const { return m_percent; }
    StationText* countLabel() const { return m_count; }

    static constexpr int labelWidth = 176;
    static constexpr int percentWidth = 48;
    static constexpr int countWidth = 112;

private:
    QWidget* m_label;
    QWidget* m_missing;
    QWidget* m_spacer;
    CoverageBar* m_bar;
    StationText* m_percent;
    StationText* m_count;
    std::optional<kelvast::PlaceCoverage> m_coverage;
};

/// The capsule with the status: a 7 px dot and the label, green when
/// everything lies twice, grey before the first compare, red otherwise.
class SecurePill : public QWidget {
    Q_OBJECT
public:
    explicit SecurePill(QWidget* parent = nullptr);
    void setStatus(const kelvast::SecureStatus& status);
    const kelvast::SecureStatus& status() const { return m_status; }
    QString text() const;
    /// The dot's colour (the capsule is it at 10 %) and the label's colour.
    static QColor dotColour(const kelvast::SecureStatus& status);
    static QColor textColour(const kelvast::SecureStatus& status);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::SecureStatus m_status;
    NumberRoll* m_roll;
};

/// The line of what the protection is doing, with a spinner when no
/// fraction is known and the green track when one is.
class WaitingBand : public QWidget {
    Q_OBJECT
public:
    explicit WaitingBand(QWidget* parent = nullptr);
    void setBand(const QString& line, std::optional<double> fraction, bool settingUp);
    StationText* line() const { return m_line; }
    ActivitySpinner* spinner() const { return m_spinner; }
    ProgressTrack* track() const { return m_track; }

private:
    StationText* m_line;
    ActivitySpinner* m_spinner;
    ProgressTrack* m_track;
};

/// One row per place of the adventure's recordings, in the model's order;
/// the library always counts as holding everything.
class PlaceRows : public QWidget {
    Q_OBJECT
public:
    /// What one row shows.
    struct Row {
        QString name;
        QString detail;
        std::optional<kelvast::PlaceCoverage> coverage;
        /// "Einrichten …", "Verbinden …" or empty for none.
        QString offer;
        bool operator==(const Row&) const = default;
    };
    explicit PlaceRows(const AdventurePageFaces& model, QWidget* parent = nullptr);
    /// The rows of the adventure; the backup row offers its setup only with
    /// `offersSetup` (OneDrive offers to connect whatever it says).
    static QList<Row> rows(const AdventurePageFaces& model, const kelvast::Trip& trip, bool offersSetup);
    void show(const QList<Row>& rows);
    const QList<Row>& shownRows() const { return m_rows; }
    QList<CoverageRow*> rowWidgets() const { return m_widgets; }
    /// The offer button of row `index`, or none.
    LinkButton* offerButton(qsizetype index) const;

private:
    AdventurePageFacesPointer m_model;
    QVBoxLayout* m_column;
    QList<Row> m_rows;
    QList<CoverageRow*> m_widgets;
};

class SecureStation : public QWidget {
    Q_OBJECT
public:
    /// What the station is waiting for, in one line with an optional
    /// progress. Equal when the lines are equal and the fractions both absent
    /// or both present and equal.
    struct Waiting {
        QString line;
        std::optional<double> fraction;
        bool operator==(const Waiting&) const = default;
    };
    /// The one button of the station.
    enum class NextStep { none, compare, secure, nextStage, setUp };
    /// Shows the stage at an index of the usage profile's stages for the trip.
    using ShowStage = std::function<void(int index, const kelvast::Trip& trip)>;

    SecureStation(const AdventurePageFaces& model, kelvast::Trip trip, ShowStage showStage, QWidget* parent = nullptr);
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    static kelvast::SecureStatus status(const AdventurePageFaces& model, const kelvast::Trip& trip);
    /// The running compare pass while the adventure has no count yet; once
    /// it has been compared, a new pass no longer takes over the band.
    static std::optional<Protection::CompareProgress> shownCompare(const AdventurePageFaces& model,
                                                                   const kelvast::Trip& trip);
    static std::optional<Waiting> waiting(const AdventurePageFaces& model, const kelvast::Trip& trip);
    /// "Ich vergleiche …" (or "Quorvel richtet sich ein." on the very first
    /// pass), a blank and the compare line; the library's share hashed.
    static Waiting compareWaiting(const AdventurePageFaces& model, const Protection::CompareProgress& progress);
    /// What securing waits for or does now; none while idle.
    static std::optional<Waiting> securingWaiting(const AdventurePageFaces& model);
    static NextStep nextStep(const AdventurePageFaces& model, const kelvast::Trip& trip);
    /// The button's title; empty for none.
    static QString title(NextStep step, qint64 count);
    /// The button's hover help; empty for none.
    static QString help(NextStep step, qint64 count);
    /// Both scopes of the secure button: uploads of the adventure's folder.
    static kelvast::SyncScope scope(const kelvast::Trip& trip);

    SecurePill* pill() const { return m_pill; }
    /// The next-step button (hidden while there is none or the band shows).
    PrimaryButton* nextButton() const { return m_button; }
    NextStep shownStep() const { return m_step; }
    WaitingBand* band() const { return m_band; }
    const std::optional<Waiting>& shownWaiting() const { return m_waiting; }
    PlaceRows* placeRows() const { return m_places; }
    SecureDevices* devices() const { return m_devices; }

    static constexpr int maximumWidth = 1440;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshPlaces();
    void act();

    AdventurePageFacesPointer m_model;
    kelvast::Trip m_trip;
    ShowStage m_showStage;
    SecurePill* m_pill;
    PrimaryButton* m_button;
    WaitingBand* m_band;
    QWidget* m_bandGap;
    PlaceRows* m_places;
    SecureDevices* m_devices;
    NextStep m_step = NextStep::none;
    std::optional<Waiting> m_waiting;
};

} // namespace quorvel
