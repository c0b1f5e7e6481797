#pragma once

// The log of the last organize checks and cleanup runs, as a table card
// "Letzte Prüfungen und Durchläufe": the last eight entries of the history
// in their stored order (the newest at the bottom), each with its mark and
// date ("Wann"), what it did or found ("Was") and, for a check, its score
// ("Wert"). "Noch keine." while the history is empty. Also the date text of
// the organize screens.

#include "Quorvel/Surfaces/DataTable.h"
#include "library/OrganizeHistory.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

/// "3. Mai, 08:00 Uhr": day and full month name, the short time and " Uhr",
/// in `timeZone` (the system's zone by default).
QString organizeDateText(const QDateTime& date, const QTimeZone& timeZone = QTimeZone::systemTimeZone());

class OrganizeHistoryLog : public QWidget {
    Q_OBJECT
public:
    /// How many entries the log shows at most.
    static constexpr int shownEntries = 8;

    /// "Wann" (190, leading), "Was" (the remaining width, leading) and
    /// "Wert" (44, trailing).
    static QList<DataColumn> defaultColumns();

    /// With fewer than three columns the default columns are used: every
    /// row fills three.
    explicit OrganizeHistoryLog(const kelvast::OrganizeHistory& history, QList<DataColumn> columns = defaultColumns(),
                                QWidget* parent = nullptr);

    void setHistory(const kelvast::OrganizeHistory& history);
    const QList<DataColumn>& columns() const { return m_columns; }

    /// The entries shown: the last eight, oldest first.
    static QList<kelvast::OrganizeHistory::Entry> shown(const kelvast::OrganizeHistory& history);
    /// "sparkles" for a run, "checkmark.circle" for a check.
    static QString symbol(const kelvast::OrganizeHistory::Entry& entry);
    /// "Aufgeräumt: …", "Geprüft: …" or "Von selbst geprüft: …".
    static QString whatText(const kelvast::OrganizeHistory::Entry& entry);
    /// The score of a check; empty for a run.
    static QString valueText(const kelvast::OrganizeHistory::Entry& entry);

    /// The rows shown now (none while the history is empty).
    QList<DataTableRow*> rows() const;
    /// Whether "Noch keine." is shown.
    bool showsEmptyText() const;

private:
    QList<DataColumn> m_columns;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
};

} // namespace quorvel
