#pragma once

// The night run on the today page and the parts its sheet is made of: the
// status card that follows a running night, the row that reports the last
// night or offers one, and the sheet's header, body, framed rows and event
// list. Nothing here keeps state of its own: every widget reads the night
// run's surface when it is built or refreshed, and every button is a call
// into that surface or the model.

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Surfaces/Panels.h"
#include "sync/NightLog.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class NightRunModel;
class OneDriveModel;
class PanelCard;
class ProgressTrack;
class TodayWindowModel;

/// The clock the night views read: the system's time and zone, unless a
/// test sets its own.
namespace NightViewClock {
QDateTime now();
QTimeZone zone();
/// Replaces the clock; empty functions bring the system's back.
void set(std::function<QDateTime()> now, std::function<QTimeZone()> zone);
} // namespace NightViewClock

/// What the night views compute from the night run, without widgets.
namespace NightViews {

/// The header's status pill.
struct Pill {
    QString text;
    StatusPill::Style style = StatusPill::Style::neutral;
    std::optional<QString> symbol;
    bool operator==(const Pill&) const = default;
};

/// The pill for a run log: "vorher prüfen" without one, "Lädt · 50 %" while
/// running, "Pausiert bis …" while paused, then by the outcome.
Pill pill(const std::optional<kelvast::NightLog>& log, double fraction, const std::optional<QDateTime>& pausedUntil,
          const QDateTime& now, const QTimeZone& zone);
/// The end of a pause as the clock time within 20 hours, else weekday and time.
QString pauseTime(const QDateTime& until, const QDateTime& now, const QTimeZone& zone);
/// The finish figure of an estimate ("fertig gegen 05:30", "fertig etwa Fr., 14:05").
std::optional<KPI> finishFigure(const std::optional<QString>& estimate);
/// "Noch offen": planned minus uploaded bytes, never below 0.
qint64 openBytes(qint64 plannedBytes, qint64 uploadedBytes);
/// What the progress track says to assistive technology: "<n> Prozent", the fraction dropped.
QString progressValue(double fraction);

/// The content of the today page's night row.
struct RowContent {
    QString title;
    std::optional<QString> detail;
    QString button;
    bool operator==(const RowContent&) const = default;
};
/// Open bytes from which the row offers the night run.
constexpr qint64 offerFromBytes = 2000000000;
/// The report of a finished log; without a log the offer when OneDrive is
/// connected and at least `offerFromBytes` wait; else nothing (also while a
/// run goes).
std::optional<RowContent> rowContent(const std::optional<kelvast::NightLog>& log, qint64 openUploadBytes,
                                     bool oneDriveConnected, const QDateTime& now);
/// The same from the night run and OneDrive now.
std::optional<RowContent> rowContent(NightRunModel& night, OneDriveModel* oneDrive);

} // namespace NightViews

/// The sheet's header: the moon, "Über Nacht hochladen" and the pill right after it.
class NightSheetHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    explicit NightSheetHeader(const NightViews::Pill& pill, QWidget* parent = nullptr);
    /// Shows another pill (built anew only when its look changes).
    void setPill(const NightViews::Pill& pill);
    StatusPill* pill() const { return m_pill; }
    QLabel* title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    QLabel* m_title;
    StatusPill* m_pill = nullptr;
};

/// A face's body: the content column above a footer bar with controls at
/// the left and at the right.
class NightSheetBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int footerHeight = 68;
    explicit NightSheetBody(QWidget* parent = nullptr);
    /// The column the content goes into (16 apart).
    QVBoxLayout* content() const { return m_content; }
    /// Adds a control to the footer's left or right group.
    void addLeading(QWidget* control);
    void addTrailing(QWidget* control);
    QWidget* footer() const { return m_footer; }

private:
    QVBoxLayout* m_content;
    QWidget* m_footer;
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
};

/// A framed list of rows: a paper card with radius 12 and hairlines between the rows.
class NightRows : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 12;
    NightRows(int count, const std::function<QWidget*(int index, QWidget* parent)>& row, QWidget* parent = nullptr);
    /// The row widgets, top to bottom.
    const QList<QWidget*>& rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> m_rows;
};

/// The last 8 events of a run log, oldest first, each with its time.
class NightEvents : public NightRows {
    Q_OBJECT
public:
    static constexpr qsizetype shown = 8;
    explicit NightEvents(const kelvast::NightLog& log, QWidget* parent = nullptr);
    /// "HH:mm" and text of each row shown.
    QList<std::pair<QString, QString>> lines() const;
};

/// The night run's card on the today page while a run goes: its figures,
/// its progress and what it does, with "Pause bis 20:00" or "Jetzt weiter".
class NightStatusCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 960;
    explicit NightStatusCard(NightRunModel* night, QWidget* parent = nullptr);
    /// Reads the night run again: the figures move in place; the pause state
    /// builds the card anew.
    void refresh();

    PanelCard* card() const { return m_card; }
    StatusPill* pill() const { return m_pill; }
    QAbstractButton* pauseButton() const { return m_pause; }
    KPIStrip* figures() const { return m_figures; }
    ProgressTrack* track() const { return m_track; }
    /// The activity line; hidden while paused or without an activity.
    QLabel* activity() const { return m_activity; }
    /// "Bei OneDrive anmelden"; shown while the run waits for a new sign-in.
    QAbstractButton* signInButton() const { return m_signIn; }
    bool isPaused() const { return m_paused; }

private:
    void build();
    NightRunModel* m_night;
    /// Bounds the life of `m_night`.
    QPointer<QObject> m_nightObject;
    QVBoxLayout* m_column;
    PanelCard* m_card = nullptr;
    StatusPill* m_pill = nullptr;
    QAbstractButton* m_pause = nullptr;
    KPIStrip* m_figures = nullptr;
    ProgressTrack* m_track = nullptr;
    QLabel* m_activity = nullptr;
    QAbstractButton* m_signIn = nullptr;
    bool m_paused = false;
    bool m_built = false;
};

/// The today page's row of the night run: the last report or the offer.
/// Empty (and hidden) when neither applies.
class NightUploadRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 960;
    /// Reads the night run and OneDrive; the button opens the night sheet in `window`.
    NightUploadRow(NightRunModel* night, OneDriveModel* oneDrive, TodayWindowModel* window, QWidget* parent = nullptr);
    const std::optional<NightViews::RowContent>& content() const { return m_content; }
    QAbstractButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<NightViews::RowContent> m_content;
    QAbstractButton* m_button = nullptr;
};

} // namespace quorvel
