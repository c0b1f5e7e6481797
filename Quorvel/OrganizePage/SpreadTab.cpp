/*
 * Builds the tab that shows where each kind of content lies and, below that, the target picture,
 * in one pass over a strategy. SpreadTab makes a SpreadCard per spread; the card works out one bar
 * scale for its locations and hands it to each row, whose SpreadBar turns count and scale into
 * pixels through SpreadCard::barWidth() when it paints. The widgets are made in the constructors
 * and not updated afterwards, so another strategy needs another tab. Qt's parents own the widgets;
 * the lists of cards and rows only point at them.
 */
#include "Quorvel/OrganizePage/SpreadTab.h"

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_spreadtab {

/// One location: name, count, size, and the bar under them.
QWidget* locationRow(const kelvast::OrganizeStrategy::Location& location, int scale, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("spreadLocation"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* name = makeLabel(location.placeName, Font::text(13), Palette::ink(), row);
    name->setObjectName(QStringLiteral("spreadPlaceName"));
    // Ignored takes the text's own width out of the layout, so a long place name gives way instead
    // of widening the card; the stretch of 1 hands it what the count and size leave over.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1, Qt::AlignBaseline);
    QLabel* count = makeLabel(kelvast::GermanFormat::number(location.count), Font::figures(12, Font::Weight::semibold),
                              Palette::ink(), row);
    count->setObjectName(QStringLiteral("spreadCount"));
    line->addWidget(count, 0, Qt::AlignBaseline);
    // A size below 1 gets no label rather than a zero.
    if (location.bytes >= 1) {
        QLabel* bytes = makeLabel(kelvast::GermanFormat::bytes(location.bytes), Font::figures(11, Font::Weight::medium),
                                  Palette::inkMuted(), row);
        bytes->setObjectName(QStringLiteral("spreadBytes"));
        // The same width in each row that shows a size keeps the counts to its left in one column.
        bytes->setFixedWidth(76);
        bytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(bytes, 0, Qt::AlignBaseline);
    }
    column->addLayout(line);
    column->addWidget(new SpreadBar(location.count, scale, row));
    return row;
}

} // namespace detail_spreadtab

// Count and scale stay as given for the bar's life; only its width follows the layout.
SpreadBar::SpreadBar(int count, int scale, QWidget* parent) : QWidget(parent), m_count(count), m_scale(scale)
{
    setObjectName(QStringLiteral("spreadBar"));
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Computed from the current width on each call, so a resize leaves no stored value to bring up to
// date.
double SpreadBar::filledWidth() const
{
    return SpreadCard::barWidth(m_count, m_scale, width());
}

// The track goes first over the full width and the share on top of it. A count of zero or less
// gives width 0 and leaves the bare track.
void SpreadBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::rule());
    painter.drawPath(capsuleShape(QRectF(rect())));
    const double filled = filledWidth();
    if (filled > 0) {
        painter.setBrush(Palette::accent());
        painter.drawPath(capsuleShape(QRectF(0, 0, filled, height())));
    }
}

// Takes the spread by value and moves it into m_spread; the body has to read m_spread, because the
// parameter is left moved-from. m_pill and m_empty stay null when their branch is not taken, and
// the accessors pass that null on.
SpreadCard::SpreadCard(kelvast::OrganizeStrategy::Spread spread, QWidget* parent)
    : QWidget(parent), m_spread(std::move(spread))
{
    setObjectName(QStringLiteral("spreadCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    QLabel* title = makeLabel(kelvast::organizestrategy::title(m_spread.content),
                              Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    title->setObjectName(QStringLiteral("spreadTitle"));
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch();
    // Scattered wins over the count. Otherwise a count of at least 1 earns the ok pill, and a
    // count of 0 leaves the header without one.
    if (m_spread.isScattered)
        m_pill = new StatusPill(QStringLiteral("Verstreut"), StatusPill::Style::warn, std::nullopt, false, this);
    else if (m_spread.count() >= 1)
        m_pill = new StatusPill(QStringLiteral("An einem Ort"), StatusPill::Style::ok, QStringLiteral("checkmark"),
                                false, this);
    if (m_pill)
        header->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addLayout(header);
    if (m_spread.locations.isEmpty()) {
        m_empty = makeLabel(QStringLiteral("Keine gefunden."), Font::text(13), Palette::inkMuted(), this);
        m_empty->setObjectName(QStringLiteral("spreadEmpty"));
        column->addWidget(m_empty);
    } else {
        // One scale for the whole card: bar lengths can be compared between its rows, but not
        // between cards.
        const int barScale = scale(m_spread);
        for (const kelvast::OrganizeStrategy::Location& location : m_spread.locations) {
            QWidget* row = detail_spreadtab::locationRow(location, barScale, this);
            m_rows.append(row);
            column->addWidget(row);
        }
    }
    if (!m_spread.note.isEmpty()) {
        QLabel* note = makeLabel(m_spread.note, Font::text(12), Palette::inkMuted(), this);
        note->setObjectName(QStringLiteral("spreadNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // Takes up spare height, so the content stays at the top when the card is taller than it
    // needs.
    column->addStretch();
}

// The largest count becomes the full bar: counts of 3, 12 and 6 give 12. The floor of 1 covers a
// spread without locations or with zeros only, so barWidth() gets a divisor it accepts.
int SpreadCard::scale(const kelvast::OrganizeStrategy::Spread& spread)
{
    int largest = 0;
    for (const kelvast::OrganizeStrategy::Location& location : spread.locations)
        largest = std::max(largest, location.count);
    return largest < 2 ? 1 : largest;
}

// The bar takes count / scale of the row: 3 at scale 12 in a row 300 wide gives 3 * 300 / 12 = 75.
// A count above the scale is capped at the full width, and a zero or negative input returns 0
// before the division.
double SpreadCard::barWidth(int count, int scale, double available)
{
    if (scale < 1 || count <= 0 || available <= 0)
        return 0;
    return std::min(available, double(count) * available / double(scale));
}

void SpreadCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

// Reads the strategy only while building; each card keeps its own spread, so the reference need
// not outlive the constructor.
SpreadTab::SpreadTab(const kelvast::OrganizeStrategy& strategy, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spreadTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    auto* cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("spreadCards"));
    auto* grid = new ChoiceGrid(400, cards, 16);
    for (const kelvast::OrganizeStrategy::Spread& spread : strategy.spread) {
        auto* card = new SpreadCard(spread, cards);
        m_cards.append(card);
        grid->addWidget(card);
    }
    column->addWidget(cards);

    auto* picture = new QWidget(this);
    picture->setObjectName(QStringLiteral("targetPicture"));
    auto* pictureColumn = new QVBoxLayout(picture);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    pictureColumn->setSpacing(14);
    QLabel* heading =
        makeLabel(QStringLiteral("Zielbild"), Font::text(13, Font::Weight::semibold), Palette::ink(), picture);
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    pictureColumn->addWidget(heading);
    QLabel* lead = makeLabel(QStringLiteral("So liegt es, wenn es sauber ist. Die Vorlage wählst du unter „Ordner“."),
                             Font::text(13), Palette::inkMuted(), picture);
    lead->setWordWrap(true);
    pictureColumn->addWidget(lead);

    auto* table = new QWidget(picture);
    table->setObjectName(QStringLiteral("targetTable"));
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new HairlineRule(table));
    // last() must not be called on an empty list, hence the check; the loop below then does not
    // run and the title goes unused.
    const QString lastTitle = strategy.targets.isEmpty() ? QString() : strategy.targets.last().title;
    for (const kelvast::OrganizeStrategy::Target& target : strategy.targets) {
        auto* row = new QWidget(table);
        row->setObjectName(QStringLiteral("targetRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 11, 0, 11);
        line->setSpacing(16);
        QLabel* title = makeLabel(target.title, Font::text(13, Font::Weight::semibold), Palette::ink(), row);
        // A fixed title width lets the paths start at the same place in each row.
        title->setFixedWidth(170);
        title->setWordWrap(true);
        line->addWidget(title, 0, Qt::AlignTop);
        QLabel* path = makeLabel(target.path, Font::figures(12, Font::Weight::semibold), Palette::accent(), row);
        path->setObjectName(QStringLiteral("targetPath"));
        path->setMinimumWidth(260);
        path->setWordWrap(true);
        line->addWidget(path, 0, Qt::AlignTop);
        QLabel* why = makeLabel(target.why, Font::text(12), Palette::inkMuted(), row);
        why->setWordWrap(true);
        line->addWidget(why, 1, Qt::AlignTop);
        rows->addWidget(row);
        m_targetRows.append(row);
        const bool divider = target.title != lastTitle;
        // Appended for each row, divider or not, so that an index into m_dividers means the same
        // row as in m_targetRows.
        m_dividers.append(divider);
        if (divider)
            rows->addWidget(new HairlineRule(table));
    }
    pictureColumn->addWidget(table);
    column->addWidget(picture);
}

} // namespace quorvel
