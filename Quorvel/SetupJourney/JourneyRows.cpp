/*
 * Provides the visual rows of the setup journey: a clickable summary row with a state pill, a row
 * with title, optional detail and trailing widget, and a wrapped line of muted text. The summary
 * row is a QAbstractButton that paints no button face; its child labels show the content while the
 * button handles clicks, keyboard focus and hover. Both row types reserve one extra pixel in their
 * bottom margin, where paintEvent draws the hairline.
 */
#include "Quorvel/SetupJourney/JourneyRows.h"

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

// ---- JourneySummaryRow --------------------------------------------------------

QString JourneySummaryRow::pillText(kelvast::SetupJourney::State state)
{
    // The switch has no default, so a compiler can warn when a new state is added. The open state
    // breaks out to the final return, which also covers a value outside the enum.
    switch (state) {
    case kelvast::SetupJourney::State::done:
        return QStringLiteral("Erledigt");
    case kelvast::SetupJourney::State::skipped:
        return QStringLiteral("Übersprungen");
    case kelvast::SetupJourney::State::open:
        break;
    }
    return QStringLiteral("Offen");
}

std::optional<QString> JourneySummaryRow::pillSymbol(kelvast::SetupJourney::State state)
{
    // Only the finished state carries a symbol; skipped and open are told apart by their text
    // alone.
    if (state == kelvast::SetupJourney::State::done)
        return QStringLiteral("checkmark");
    return std::nullopt;
}

JourneySummaryRow::JourneySummaryRow(const QString& title, kelvast::SetupJourney::State state,
                                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_state(state), m_action(std::move(action)),
      m_title(makeLabel(title, Font::text(15, Font::Weight::medium), Palette::ink(), this)),
      m_pill(new StatusPill(pillText(state),
                            state == kelvast::SetupJourney::State::done ? StatusPill::Style::ok
                                                                        : StatusPill::Style::neutral,
                            pillSymbol(state), false, this))
{
    setObjectName(QStringLiteral("journeySummaryRow"));
    // paintEvent does not draw this text; the title label shows it. The accessible name adds the
    // state, for example "Konto, Erledigt", so the pill's meaning is not visual only.
    setText(title);
    setAccessibleName(title + QStringLiteral(", ") + pillText(state));
    setAccessibleDescription(QStringLiteral("Springt zu diesem Schritt"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    // Mouse events pass through the title and the pill to the button beneath, so the whole row
    // acts as one click target.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pill->setObjectName(QStringLiteral("pill"));
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);

    // 10 of space above and below the label, the hairline under it.
    auto* row = new QHBoxLayout(this);
    // A label 20 high gives a row of 10 + 20 + 11 = 41, with the hairline on the last pixel row, y
    // = 40.
    row->setContentsMargins(0, 10, 0, 11);
    row->setSpacing(16);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QSize JourneySummaryRow::sizeHint() const
{
    // The vertical size policy is Fixed, so the height returned here is the height the row gets.
    // It must come from the layout, which knows the labels and margins.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize JourneySummaryRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void JourneySummaryRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void JourneySummaryRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void JourneySummaryRow::setHovering(bool hovering)
{
    // Repeated events with the same state stop here, so the label's colour is set only on a real
    // change.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    setLabelColour(m_title, hovering ? Palette::accent() : Palette::ink());
}

void JourneySummaryRow::paintEvent(QPaintEvent*)
{
    // A plain button: no face of its own, only the hairline along the bottom.
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
    if (hasFocus()) {
        QPen pen(Palette::withOpacity(Palette::accent(), 0.5));
        pen.setWidth(1);
        painter.setPen(pen);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. For a row of 300 by 41 the adjusted 299 by 39 rectangle paints x 0 to 299 and y
        // 0 to 39, leaving the hairline at y = 40 uncovered.
        painter.drawRect(rect().adjusted(0, 0, -1, -2));
    }
}

// ---- JourneyRow ---------------------------------------------------------------

JourneyRow::JourneyRow(const QString& title, const std::optional<QString>& detail, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(makeLabel(title, Font::text(15, Font::Weight::semibold), Palette::ink(), this)),
      m_trailing(trailing)
{
    setObjectName(QStringLiteral("journeyRow"));
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setWordWrap(true);

    // 12 of space above and below, the hairline under the row.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 13);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    // Only an absent detail skips the label; an empty string still creates one and takes up its
    // spacing.
    if (detail) {
        m_detail = makeLabel(*detail, Font::text(13), Palette::inkMuted(), this);
        m_detail->setObjectName(QStringLiteral("detail"));
        // As many lines as it needs, never cut.
        m_detail->setWordWrap(true);
        texts->addWidget(m_detail);
    }
    // The stretch gives spare width to the texts, so they wrap as late as possible while the
    // trailing widget gets no stretch of its own.
    row->addLayout(texts, 1);
    if (m_trailing) {
        // Reparenting makes the row the owner, so the trailing widget is deleted along with it.
        m_trailing->setParent(this);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

void JourneyRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
}

// ---- JourneyLine --------------------------------------------------------------

JourneyLine::JourneyLine(const QString& text, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("journeyLine"));
    setText(text);
    // Plain text format shows characters such as "<" literally instead of letting QLabel detect
    // rich text.
    setTextFormat(Qt::PlainText);
    setFont(Font::text(15));
    setLabelColour(this, Palette::inkMuted());
    setWordWrap(true);
    setMaximumWidth(maximumLineWidth);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The Minimum policy makes the height hint a lower bound, so a layout may give the line more
    // height but should not squeeze it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

} // namespace quorvel
