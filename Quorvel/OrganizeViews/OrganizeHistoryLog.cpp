/*
 * Fills a table card from the history and refills it whenever setHistory() is called. The
 * constructor builds the lasting frame, the card and m_body, and then uses setHistory() for the
 * first filling. Each filling empties m_body's layout and puts in either the empty text or a
 * header with one row per entry from shown(). The static helpers derive symbol and texts from an
 * entry alone. rows() and showsEmptyText() keep no state of their own but search m_body's direct
 * children, so what they report follows from what the last filling put there.
 */
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/Surfaces/Panels.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

using Entry = kelvast::OrganizeHistory::Entry;

// Both parts are formatted in the same zone, so day and time cannot disagree around midnight.
QString organizeDateText(const QDateTime& date, const QTimeZone& timeZone)
{
    return kelvast::GermanFormat::dayMonth(date, timeZone) + QStringLiteral(", ")
        + kelvast::GermanFormat::time(date, timeZone) + QStringLiteral(" Uhr");
}

QList<DataColumn> OrganizeHistoryLog::defaultColumns()
{
    // The order is fixed by setHistory(), which fills the columns by index. The middle one has no
    // width of its own and takes what the other two leave.
    return {
        DataColumn{QStringLiteral("Wann"), QStringLiteral("Wann"), 190, Qt::AlignLeft | Qt::AlignVCenter},
        DataColumn{QStringLiteral("Was"), QStringLiteral("Was"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
        DataColumn{QStringLiteral("Wert"), QStringLiteral("Wert"), 44, Qt::AlignRight | Qt::AlignVCenter},
    };
}

// The size is tested before the list is moved, and the move happens only in the branch that keeps
// it. A list of two columns is replaced as a whole, not topped up.
OrganizeHistoryLog::OrganizeHistoryLog(const kelvast::OrganizeHistory& history, QList<DataColumn> columns,
                                       QWidget* parent)
    : QWidget(parent), m_columns(columns.size() >= 3 ? std::move(columns) : defaultColumns())
{
    setObjectName(QStringLiteral("organizeHistoryLog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    frame->addWidget(
        new PanelCard(QStringLiteral("Letzte Prüfungen und Durchläufe"), std::nullopt, m_body, nullptr, this));
    // Comes last because it needs m_columns, m_body and m_bodyColumn.
    setHistory(history);
}

QList<Entry> OrganizeHistoryLog::shown(const kelvast::OrganizeHistory& history)
{
    // With 11 entries this starts at 11 - 8 = 3 and shows indexes 3 to 10. With 3 entries the
    // difference is -5, which the signed type can hold, and the maximum lifts it to 0, so all
    // three are shown.
    const qsizetype from = std::max<qsizetype>(0, history.entries.size() - shownEntries);
    return history.entries.mid(from);
}

QString OrganizeHistoryLog::symbol(const Entry& entry)
{
    return entry.kind == Entry::Kind::run ? QStringLiteral("sparkles") : QStringLiteral("checkmark.circle");
}

QString OrganizeHistoryLog::whatText(const Entry& entry)
{
    // Whether the entry was automatic matters only for checks; a run reads the same either way.
    QString lead;
    if (entry.kind == Entry::Kind::run)
        lead = QStringLiteral("Aufgeräumt");
    else
        lead = entry.automatic ? QStringLiteral("Von selbst geprüft") : QStringLiteral("Geprüft");
    return lead + QStringLiteral(": ") + entry.summary();
}

QString OrganizeHistoryLog::valueText(const Entry& entry)
{
    // Tests for a check rather than for a score above zero, so a check that scored 0 still shows
    // "0".
    return entry.kind == Entry::Kind::check ? QString::number(entry.score) : QString();
}

void OrganizeHistoryLog::setHistory(const kelvast::OrganizeHistory& history)
{
    // The old widgets must go, not just leave the layout: as children of m_body they would still
    // be found by rows() and showsEmptyText().
    emptyLayout(m_bodyColumn, HeldWidgets::deleted);
    const QList<Entry> entries = shown(history);
    if (entries.isEmpty()) {
        QLabel* none = makeLabel(QStringLiteral("Noch keine."), Font::text(12), Palette::inkMuted(), m_body);
        // showsEmptyText() finds the label by this name, so the two have to change together.
        none->setObjectName(QStringLiteral("organizeHistoryNone"));
        m_bodyColumn->addWidget(none);
        return;
    }
    // Header and rows take the same m_columns, which keeps titles and cells under one another.
    m_bodyColumn->addWidget(new DataTableHeader(m_columns, m_body));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const bool run = entry.kind == Entry::Kind::run;

        // The mark and the date share one cell, so the symbol sits inside the first column and
        // needs none of its own.
        auto* when = new QWidget;
        auto* whenRow = new QHBoxLayout(when);
        whenRow->setContentsMargins(0, 0, 0, 0);
        whenRow->setSpacing(8);
        auto* mark = new SymbolGlyph(symbol(entry), 11, run ? Palette::accent() : Palette::ok(), QSize(14, 14), when);
        whenRow->addWidget(mark, 0, Qt::AlignVCenter);
        // The text face: in the figures face, whose every letter has the
        // width of a digit, a date in a long month ("30. September, 23:59
        // Uhr") needs more than the column's 190 leave it. The month names
        // differ in length, so equal digits would line up no times anyway.
        QLabel* date = makeLabel(organizeDateText(entry.date), Font::text(13), Palette::ink(), when);
        date->setObjectName(QStringLiteral("organizeHistoryDate"));
        date->setWordWrap(false);
        whenRow->addWidget(date, 1, Qt::AlignVCenter);

        auto* what = new ClampedText(whatText(entry), Font::text(13), Palette::inkMuted(), 1);
        what->setObjectName(QStringLiteral("organizeHistoryWhat"));

        QLabel* value = makeLabel(valueText(entry), Font::figures(13, Font::Weight::semibold), Palette::ink());
        value->setObjectName(QStringLiteral("organizeHistoryValue"));
        value->setWordWrap(false);

        // Indexing up to 2 relies on the constructor, which never leaves m_columns with fewer than
        // three.
        QList<std::pair<QWidget*, DataColumn>> cells{{when, m_columns[0]}, {what, m_columns[1]}, {value, m_columns[2]}};
        // The empty braces stand for the click callback: a log row has nothing to run.
        auto* row = new DataTableRow(int(i), {}, cells, m_body);
        // A run has an empty value text, so its part is left out together with the comma that
        // would otherwise end the name.
        row->setAccessibleName(organizeDateText(entry.date) + QStringLiteral(", ") + whatText(entry)
                               + (run ? QString() : QStringLiteral(", ") + valueText(entry)));
        m_bodyColumn->addWidget(row);
    }
}

QList<DataTableRow*> OrganizeHistoryLog::rows() const
{
    // Limited to direct children, since the rows sit directly in m_body and nothing nested deeper
    // should count.
    return m_body->findChildren<DataTableRow*>(QString(), Qt::FindDirectChildrenOnly);
}

bool OrganizeHistoryLog::showsEmptyText() const
{
    return m_body->findChild<QLabel*>(QStringLiteral("organizeHistoryNone"), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace quorvel
