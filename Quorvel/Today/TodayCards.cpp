/*
 * Builds the table of camera cards on the Today page and keeps it current while the figures move.
 * TodayCards asks the CardRoadModel for one TodayCardLine per session and hands the lines, with
 * two callbacks, to TodayCardTable, which turns them into rows and cells. Clicks come back with
 * only a line's id, and the session is looked up again at that moment. Progress takes a shorter
 * path: updateProgress reads fresh lines and updateLines writes them into the standing cells, as
 * long as ids, statuses and button titles are unchanged. Crossing the width limit builds the body
 * anew from the stored lines.
 */
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/Today/TodayView.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_todaycards {

/// From this width on the table shows all six columns.
constexpr int wideWidth = 760;

} // namespace detail_todaycards

using namespace detail_todaycards;

// Keeps the lines, because each later build, such as the one after a change of width, reads them
// from m_lines. The table starts out wide, and a resize event below wideWidth switches it to the
// narrow form.
TodayCardTable::TodayCardTable(QList<TodayCardLine> lines, QString secondName, std::function<void(const QString&)> open,
                               std::function<void(const QString&)> perform, QWidget* parent)
    : QWidget(parent), m_lines(std::move(lines)), m_secondName(std::move(secondName)), m_open(std::move(open)),
      m_perform(std::move(perform))
{
    setObjectName(QStringLiteral("TodayCardTable"));
    setMaximumWidth(960);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The header lies outside m_body and is made once. Its singular or plural stays right because
    // updateLines refuses a list of another length.
    auto* header = new SectionHeader(m_lines.size() == 1 ? QStringLiteral("Karte") : QStringLiteral("Karten"),
                                     std::nullopt, nullptr, this);
    header->setObjectName(QStringLiteral("cardsHeader"));
    column->addWidget(header);
    build(true);
}

// The titles are also keys: build picks a column's width by them and cell picks its widget.
// m_secondName matches none of the fixed titles and so takes the last branch in both places; a new
// column needs a branch in each.
QList<QString> TodayCardTable::columns(bool wide) const
{
    if (wide)
        return {QStringLiteral("Gerät"),
                QStringLiteral("Karte"),
                QStringLiteral("Aufnahmen"),
                QStringLiteral("Bibliothek"),
                m_secondName,
                QStringLiteral("Stand")};
    return {QStringLiteral("Gerät"), QStringLiteral("Bibliothek"), m_secondName, QStringLiteral("Stand")};
}

void TodayCardTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 760 is wide, 759 is narrow. The body is built again only when that answer
    // changes, since a build makes every row and cell anew.
    const bool wide = event->size().width() >= wideWidth;
    if (wide != m_wide)
        build(wide);
}

// Writes new figures into the standing cells, or returns false with nothing touched when the rows
// themselves would have to change. All lines are compared before the first cell is written, so a
// refused list leaves no half-updated table.
bool TodayCardTable::updateLines(const QList<TodayCardLine>& lines)
{
    if (lines.size() != m_lines.size())
        return false;
    // Lines are compared by position, so the same cards in another order are refused too: row i
    // keeps the id it was built with in its click handler.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].id != m_lines[i].id || lines[i].status != m_lines[i].status
            || lines[i].actionTitle != m_lines[i].actionTitle)
            return false;
    // Only the figures moved: the card texts and the counts.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (QLabel* card = m_body->findChild<QLabel*>(QStringLiteral("card-") + QString::number(i)))
            card->setText(lines[i].card);
        // The name is the one build gave the cell of line i. The narrow table has no "Aufnahmen"
        // column, so there the lookup finds no counter.
        if (auto* shots = m_body->findChild<CountingNumber*>(QStringLiteral("shots-") + QString::number(i)))
            shots->setValue(lines[i].shots);
    }
    // Stored so that the next change of width builds from the newest figures and not from those of
    // the construction.
    m_lines = lines;
    return true;
}

void TodayCardTable::build(bool wide)
{
    m_wide = wide;
    // The old body goes when control is back in the event loop, so for a moment two bodies exist;
    // m_body already means the new one, and updateLines searches only that.
    if (m_body)
        m_body->deleteLater();
    m_body = new QWidget(this);
    m_body->setObjectName(wide ? QStringLiteral("wideTable") : QStringLiteral("narrowTable"));
    auto* rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The fixed widths add up to 568 in the wide table (120 + 78 + 110 + 110 + 150) and to 370 in
    // the narrow one (110 + 110 + 150). "Gerät" carries no width of its own.
    const auto dataColumn = [](const QString& title) {
        if (title == QStringLiteral("Gerät"))
            return DataColumn{title, title, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter};
        if (title == QStringLiteral("Karte"))
            return DataColumn{title, title, 120.0, Qt::AlignLeft | Qt::AlignVCenter};
        if (title == QStringLiteral("Aufnahmen"))
            return DataColumn{title, title, 78.0, Qt::AlignRight | Qt::AlignVCenter};
        if (title == QStringLiteral("Stand"))
            return DataColumn{title, title, 150.0, Qt::AlignRight | Qt::AlignVCenter};
        return DataColumn{title, title, 110.0, Qt::AlignLeft | Qt::AlignVCenter};
    };
    QList<DataColumn> shown;
    for (const QString& title : columns(wide))
        shown.append(dataColumn(title));
    rows->addWidget(new DataTableHeader(shown, m_body));
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const TodayCardLine& line = m_lines[i];
        QList<std::pair<QWidget*, DataColumn>> cells;
        for (const DataColumn& column : shown) {
            QWidget* made = cell(line, column.title, wide);
            if (column.title == QStringLiteral("Karte"))
                made->setObjectName(QStringLiteral("card-") + QString::number(i));
            if (column.title == QStringLiteral("Aufnahmen"))
                made->setObjectName(QStringLiteral("shots-") + QString::number(i));
            cells.append({made, column});
        }
        // Copied, because `line` refers into m_lines, which updateLines replaces while the row and
        // its handler live on.
        const QString id = line.id;
        auto* row = new DataTableRow(
            int(i),
            [this, id] {
                if (m_open)
                    m_open(id);
            },
            cells, m_body);
        row->setObjectName(QStringLiteral("cardRow"));
        row->setToolTip(QStringLiteral("„SD-Karte“ öffnen"));
        rows->addWidget(row);
    }
    layout()->addWidget(m_body);
}

// Makes the widget for one column of one line. It comes back without a parent, and build passes it
// on to the row.
QWidget* TodayCardTable::cell(const TodayCardLine& line, const QString& column, bool wide)
{
    using Status = TodayCardLine::Status;
    if (column == QStringLiteral("Gerät")) {
        auto* box = new QWidget;
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        stack->addWidget(makeLabel(line.device, Font::text(13, Font::Weight::semibold), Palette::ink(), box));
        // The narrow table drops the "Karte" column, so the card's text moves below the device
        // name.
        if (!wide) {
            QLabel* card = makeLabel(line.card, Font::text(12), Palette::inkMuted(), box);
            card->setObjectName(QStringLiteral("narrowCard"));
            stack->addWidget(card);
        }
        return box;
    }
    if (column == QStringLiteral("Karte"))
        return makeLabel(line.card, Font::text(12), Palette::inkMuted(), nullptr);
    if (column == QStringLiteral("Aufnahmen")) {
        auto* number = new CountingNumber;
        number->setFont(Font::figures(13));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A new counter has no earlier value, so it shows this one at once instead of counting up
        // to it.
        number->setValue(line.shots);
        return number;
    }
    if (column == QStringLiteral("Stand")) {
        switch (line.status) {
        case Status::free:
            return new StatusPill(QStringLiteral("frei"), StatusPill::Style::ok, QStringLiteral("checkmark"));
        case Status::working:
            return new StatusPill(QStringLiteral("sichert"), StatusPill::Style::running);
        case Status::night:
            return new StatusPill(QStringLiteral("kommt mit der Nacht"), StatusPill::Style::neutral,
                                  QStringLiteral("moon.fill"));
        case Status::notFree:
            return new StatusPill(QStringLiteral("noch nicht frei"), StatusPill::Style::neutral);
        case Status::action: {
            auto* button = new SecondaryButton(line.actionTitle);
            const QString id = line.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                if (m_perform)
                    m_perform(id);
            });
            return button;
        }
        }
    }
    // The library and the second-place columns.
    const TodayCardLine::Place& place = column == QStringLiteral("Bibliothek") ? line.library : line.second;
    // A missing name means the comparison is not done, which differs from a fraction of 0: that
    // would draw an empty bar for a known place.
    if (!place.name)
        return makeLabel(QStringLiteral("wird verglichen …"), Font::text(12), Palette::inkFaint(), nullptr);
    auto* bar = new PlaceBar(place.fraction, std::nullopt, 56.0);
    bar->setToolTip(*place.name);
    return bar;
}

// ---- TodayCards ------------------------------------------------------------------

TodayCards::TodayCards(CardRoadModel* model, QList<CardSession*> cards, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("TodayCards"));
    QList<TodayCardLine> lines;
    for (CardSession* session : cards) {
        lines.append(model->todayCardLine(session));
        // Remembers which cards the table was made with, so that updateProgress can leave out
        // cards that came later.
        m_ids.append(lines.last().id);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A line's card is the road's session on its volume now.
    const auto sessionOf = [this](const QString& id) -> CardSession* {
        // Finds the session by comparing ids afresh on each click, so no session pointer is kept
        // in a handler. A card that is gone gives null, and the click then does nothing. It uses
        // m_model unchecked, so both callers test m_model first.
        for (CardSession* session : m_model->todayCards())
            if (m_model->todayCardLine(session).id == id)
                return session;
        return nullptr;
    };
    m_table = new TodayCardTable(
        lines, secondName(),
        [this, sessionOf](const QString& id) {
            if (m_model)
                if (CardSession* session = sessionOf(id))
                    m_model->showCardSheet(session);
        },
        [this, sessionOf](const QString& id) {
            if (m_model)
                if (CardSession* session = sessionOf(id))
                    m_model->performCardLine(session);
        },
        this);
    column->addWidget(m_table);
}

QString TodayCards::secondName() const
{
    return m_model ? CardSheetWords::secondName(m_model->cardSecondPlace()) : QStringLiteral("Zweite Kopie");
}

// With a table of cards A and B, a model that now lists A, B and C still yields the lines A and B,
// which are written. If only A is left, one line meets two rows, updateLines refuses, and the
// cells stay as they are until the page makes a new TodayCards.
void TodayCards::updateProgress()
{
    if (!m_model)
        return;
    // The cards the table was made with that are still there.
    QList<TodayCardLine> lines;
    for (CardSession* session : m_model->todayCards()) {
        TodayCardLine line = m_model->todayCardLine(session);
        if (m_ids.contains(line.id))
            lines.append(std::move(line));
    }
    m_table->updateLines(lines);
}

} // namespace quorvel
