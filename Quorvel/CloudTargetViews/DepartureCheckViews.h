#pragma once

// Before a trip: the departure check ("Abreise") says how much of the
// library still exists in one place only, asks when the user leaves, and
// tells whether uploading that remainder finishes in time at the measured
// upload speed (or at an assumed hotel Wi-Fi speed). From there the user
// can start the comparison, the upload or the Wi-Fi speed test.
//
// `DepartureCheckSheet` is the sheet with the panel and "Fertig";
// `DepartureCheckPanel` the content, in a full and a compact form;
// `DepartureChips` the departure as quick choices with a date picker;
// `NextUploadsList` a numbered list of upload priority groups. The only
// state of their own that outlives them is the chosen departure, kept in
// the user defaults under "departureAt" (seconds since 1970) and written
// only when the user picks a time.

#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Design/Popover.h"
#include "core/Calendar.h"
#include "sync/DepartureCheck.h"
#include "sync/UploadPriority.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCalendarWidget;
class QLabel;
class QTimeEdit;

namespace quorvel {

class QuickChip;
class SymbolGlyph;

/// The first `limit` groups, numbered: the tier and the size of each, a
/// hairline under every row but the last shown.
class NextUploadsList : public QWidget {
    Q_OBJECT
public:
    using Group = kelvast::UploadPriority::Group;

    NextUploadsList(const QList<Group>& groups, int limit, QWidget* parent = nullptr);
    /// "Für Aufträge mit nahem Termin", "Bearbeitet", "1 Stern" / "n Sterne", "Rest", "Ausschuss, zuletzt".
    static QString tierLabel(const Group& group);
    /// "eine Datei · 1,5 MB", "3 Dateien · 12 MB".
    static QString sizeText(const Group& group);
    /// Per row shown: the tier label, " · " and the size.
    QStringList lines() const;
    int rowCount() const { return int(m_rows.size()); }
    /// Per row shown, whether a hairline lies under it.
    QList<bool> hairlines() const;
    /// The rows, first to last.
    const QList<QWidget*>& rows() const { return m_rows; }

private:
    QStringList m_lines;
    QList<QWidget*> m_rows;
};

/// The departure as quick choices ("Heute Abend", "Morgen früh",
/// "Übermorgen") and a last chip with a date and time picker. The chips hold
/// no departure of their own: they show the one they are given and report a
/// new one through the setter.
class DepartureChips : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        QDateTime date;
        bool operator==(const Choice&) const = default;
    };
    using Setter = std::function<void(const QDateTime&)>;

    DepartureChips(const QDateTime& departure, bool compact, Setter set, QWidget* parent = nullptr);

    /// The choices of the moment, at the local wall times (a skipped hour
    /// gives the next valid time, a repeated one its first occurrence).
    static QList<Choice> choices(const QDateTime& now, const kelvast::Calendar& calendar);
    /// Both instants lie in the same hour of the calendar.
    static bool sameHour(const QDateTime& a, const QDateTime& b, const kelvast::Calendar& calendar);

    /// The clock and the calendar; default: now and the system's.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);
    void setDeparture(const QDateTime& departure);
    const QDateTime& departure() const { return m_departure; }
    bool isCompact() const { return m_compact; }

    const QList<QuickChip*>& choiceChips() const { return m_choiceChips; }
    /// The last chip: "Datum …" or the departure's weekday and time.
    QuickChip* dateChip() const { return m_dateChip; }

    /// Opens the date picker at the last chip.
    void openPicker();
    bool isPicking() const { return m_popover && m_popover->isVisible(); }
    Popover* popover() const { return m_popover; }
    QCalendarWidget* calendarWidget() const { return m_calendarWidget; }
    QTimeEdit* timeEdit() const { return m_timeEdit; }
    /// The picker's day and time as the departure, not before now.
    void pick(const QDate& day, const QTime& time);

private:
    void refresh();
    kelvast::Calendar calendar() const;
    QDateTime now() const;

    QDateTime m_departure;
    bool m_compact;
    Setter m_set;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QList<QString> m_shownLabels;
    QList<Choice> m_choices;
    QList<QuickChip*> m_choiceChips;
    QuickChip* m_dateChip = nullptr;
    QPointer<Popover> m_popover;
    QCalendarWidget* m_calendarWidget = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
};

/// The check, the departure and the verdict, with the actions in the full
/// form. It re-reads whenever the protection controller, OneDrive or the
/// library change.
class DepartureCheckPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int fullWidth = 380;

    DepartureCheckPanel(const TodayFaces& faces, bool compact,
                        std::optional<kelvast::DepartureCheck> preview = std::nullopt, QWidget* parent = nullptr);

    /// "departureAt".
    static QString defaultsKey();
    /// The stored departure (seconds since 1970), 0 when none is stored.
    static double storedDeparture();
    /// Tomorrow at 09:00 in the calendar.
    static QDateTime defaultDeparture(const QDateTime& now, const kelvast::Calendar& calendar);
    /// The stored departure when it lies after now, else the default.
    static QDateTime departure(double stored, const QDateTime& now, const kelvast::Calendar& calendar);
    /// "Eine Datei", "1.234 Dateien".
    static QString countText(qint64 files);
    /// The line under the headline of a check with single files.
    static QString detailLine(const kelvast::DepartureCheck& check);
    /// The verdict's text.
    static QString verdictText(bool fits);

    /// The clock and the calendar; default: now and the system's.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);
    /// Shown instead of the live check; none: the live check.
    void setPreview(const std::optional<kelvast::DepartureCheck>& preview);
    /// The check shown.
    std::optional<kelvast::DepartureCheck> check() const;
    /// The departure as the chips show it (never in the past).
    QDateTime departure() const;
    /// Stores the departure the user picked.
    void setDeparture(const QDateTime& departure);
    bool isCompact() const { return m_compact; }

    QLabel* headline() const { return m_headline; }
    QLabel* explanation() const { return m_explanation; }
    QAbstractButton* compareButton() const { return m_compare; }
    QLabel* detail() const { return m_detail; }
    DepartureChips* chips() const { return m_chips; }
    QWidget* verdict() const { return m_verdict; }
    QLabel* verdictLabel() const { return m_verdictLabel; }
    SymbolGlyph* verdictSymbol() const { return m_verdictSymbol; }
    QWidget* actions() const { return m_actions; }
    QAbstractButton* uploadButton() const { return m_upload; }
    QAbstractButton* testButton() const { return m_test; }

    void refresh();

private:
    kelvast::Calendar calendar() const;
    QDateTime now() const;
    QString libraryLabel() const;

    TodayFacesPointer m_model;
    bool m_compact;
    std::optional<kelvast::DepartureCheck> m_preview;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;

    QLabel* m_headline;
    QLabel* m_explanation;
    QAbstractButton* m_compare;
    QLabel* m_detail;
    DepartureChips* m_chips;
    QWidget* m_verdict;
    SymbolGlyph* m_verdictSymbol;
    QLabel* m_verdictLabel;
    QWidget* m_actions;
    QAbstractButton* m_upload;
    QAbstractButton* m_test;
};

/// The sheet: the full panel and "Fertig", 420 wide on paper.
class DepartureCheckSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    explicit DepartureCheckSheet(const TodayFaces& faces, QWidget* parent = nullptr);
    DepartureCheckPanel* panel() const { return m_panel; }
    QAbstractButton* doneButton() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToPanel();

    DepartureCheckPanel* m_panel;
    QAbstractButton* m_done;
};

} // namespace quorvel
