/*
 * Draws a collapsible card with a numbered guide: a header with a turning chevron, a copy button
 * and one block of steps per section. The constructor builds the widgets for all sections once,
 * even when the card starts closed; after that, opening and closing only changes what is visible.
 * A click on the header runs through toggle() to refresh(), which passes the open state on to the
 * header, the copy button and the sections. The header does not flip itself on a click, it only
 * shows the state it is given. The list accessors at the end answer for what is currently
 * unfolded, so they are empty while the card is closed.
 */
#include "Quorvel/OrganizePage/OrganizeGuideView.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "platform/Clipboard.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace quorvel {

namespace detail_organizeguideview {

const QString guideTitle = QStringLiteral("So arbeitest du ab jetzt");
const QString guideSubtitle = QStringLiteral("Lightroom, DaVinci, neue Karten");

} // namespace detail_organizeguideview

using namespace detail_organizeguideview;

// ---- the header ---------------------------------------------------------------------

OrganizeDisclosureHeader::OrganizeDisclosureHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each animation value is an angle in degrees, kept in m_shown so that paintEvent can draw the
    // chevron at that turn.
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
    // Sets the accessible description and the resting angle without an animation.
    setOpen(false, false);
}

// Takes the new state for the accessible description at once, while the chevron may still be
// turning. With a subtitle the description reads "Lightroom, DaVinci, neue Karten, offen"; without
// one it is just "offen" or "zu".
void OrganizeDisclosureHeader::setOpen(bool open, bool animated)
{
    m_open = open;
    const QString state = open ? QStringLiteral("offen") : QStringLiteral("zu");
    setAccessibleDescription(m_subtitle.isEmpty() ? state : m_subtitle + QStringLiteral(", ") + state);
    const double to = open ? 90.0 : 0.0;
    if (!animated || ReduceMotion::isOn()) {
        // A turn still running has to stop first, or its next value would overwrite the final
        // angle set below.
        m_turn.stop();
        m_shown = to;
        update();
        return;
    }
    // Starts from the angle now on screen, not from the opposite end: closing at 40 degrees during
    // an opening turn runs from 40 back to 0, without a jump.
    Motion::run(m_turn, Motion::pick(Motion::gentle), m_shown, to);
}

// Shared by sizeHint and paintEvent, so the title is measured in the same font it is drawn in.
QFont OrganizeDisclosureHeader::titleFont()
{
    return Font::text(13, Font::Weight::semibold);
}

// Adds up the same gaps that paintEvent uses, so a spacing changed there must change here too; the
// size policy is fixed and leaves no spare room. If chevron, title and subtitle took 10, 150.3 and
// 170.4, the sum with both gaps would be 346.7, rounded up to 347, plus 2 gives a width of 349.
QSize OrganizeDisclosureHeader::sizeHint() const
{
    double width = chevron + 8 + QFontMetricsF(titleFont()).horizontalAdvance(text());
    if (!m_subtitle.isEmpty())
        width += 8 + QFontMetricsF(Font::text(12)).horizontalAdvance(m_subtitle);
    return {int(std::ceil(width)) + 2, 22};
}

void OrganizeDisclosureHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(chevron / 2, height() / 2.0);
    // Moving the origin to the chevron's centre makes it turn in place: at 0 degrees it points
    // right, at 90 down. The restore keeps the texts below unrotated.
    painter.save();
    painter.translate(centre);
    painter.rotate(m_shown);
    painter.translate(-centre);
    Symbols::paintAt(painter, centre, 10, QStringLiteral("chevron.right"), Palette::ink());
    painter.restore();
    double x = chevron + 8;
    painter.setFont(titleFont());
    painter.setPen(Palette::ink());
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!m_subtitle.isEmpty()) {
        x += titleWidth + 8;
        painter.setFont(Font::text(12));
        painter.setPen(Palette::inkMuted());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
    }
    if (hasFocus()) {
        // The inset of half a pixel keeps the one pixel wide focus ring fully inside the widget,
        // where its outer edge is not clipped.
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// ---- the card --------------------------------------------------------------------------

OrganizeGuideView::OrganizeGuideView(kelvast::OrganizeGuide guide, bool startsOpen, QWidget* parent, Copy copy)
    : QWidget(parent), m_guide(std::move(guide)), m_startsOpen(startsOpen), m_copy(std::move(copy))
{
    setObjectName(QStringLiteral("organizeGuideView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* header = new OrganizeDisclosureHeader(guideTitle, guideSubtitle, this);
    header->setObjectName(QStringLiteral("organizeGuideHeader"));
    m_header = header;
    connect(header, &QAbstractButton::clicked, this, &OrganizeGuideView::toggle);
    headerRow->addWidget(header, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    m_copyButton = new LinkButton(QStringLiteral("Kopieren"), false, this);
    m_copyButton->setObjectName(QStringLiteral("organizeGuideCopy"));
    m_copyButton->setToolTip(QStringLiteral("Den Guide als Text, zum Ablegen in Notizen"));
    connect(m_copyButton, &QAbstractButton::clicked, this, &OrganizeGuideView::copy);
    headerRow->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    column->addLayout(headerRow);
    m_sections = new QWidget(this);
    m_sections->setObjectName(QStringLiteral("organizeGuideSections"));
    m_sectionColumn = new QVBoxLayout(m_sections);
    m_sectionColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionColumn->setSpacing(12);
    column->addWidget(m_sections);
    buildSections();
    // Runs last because it reads the blocks and touches the header, copy button and sections
    // created above. Without animation the card appears directly in its starting state.
    refresh(false);
}

// Appends to m_blocks, m_numbers and m_stepTexts without clearing them, so a second call would
// double the content. m_blocks and m_numbers stay parallel, one entry per section, even for a
// section without steps; m_stepTexts is one flat list across all sections.
void OrganizeGuideView::buildSections()
{
    for (const kelvast::OrganizeGuide::Section& section : m_guide.sections) {
        auto* block = new QWidget(m_sections);
        block->setObjectName(QStringLiteral("organizeGuideSection"));
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(8);
        QLabel* title = makeLabel(section.title, Font::text(12, Font::Weight::semibold), Palette::inkMuted(), block);
        title->setAccessibleDescription(QStringLiteral("Überschrift"));
        blockColumn->addWidget(title);
        QStringList numbers;
        // Counting restarts in each section: sections with three and two steps give the numbers 1,
        // 2, 3 and 1, 2.
        qsizetype number = 0;
        for (const kelvast::OrganizeGuide::Step& step : section.steps) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
            const QString digits = QString::number(++number);
            numbers.append(digits);
            // Equal-width digits come from the figures face.
            QLabel* count = makeLabel(digits, Font::figures(12, Font::Weight::semibold), Palette::inkMuted(), block);
            // A fixed, right-aligned number column lets all step titles start at the same x,
            // whatever the digit.
            count->setFixedWidth(16);
            count->setAlignment(Qt::AlignRight | Qt::AlignTop);
            row->addWidget(count, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setContentsMargins(0, 0, 0, 0);
            texts->setSpacing(2);
            QLabel* stepTitle = makeLabel(step.title, Font::text(13, Font::Weight::semibold), Palette::ink(), block);
            stepTitle->setWordWrap(true);
            texts->addWidget(stepTitle);
            QLabel* text = makeLabel(step.text, Font::text(13), Palette::inkMuted(), block);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            text->setCursor(Qt::IBeamCursor);
            texts->addWidget(text);
            m_stepTexts.append(text);
            row->addLayout(texts, 1);
            blockColumn->addLayout(row);
        }
        m_sectionColumn->addWidget(block);
        m_blocks.append(block);
        m_numbers.append(numbers);
    }
    m_sections->setVisible(!m_blocks.isEmpty());
}

void OrganizeGuideView::toggle()
{
    m_isOpen = !isOpen();
    refresh(true);
}

// Builds the text of the whole guide at the click. A callback given to the constructor replaces
// the direct clipboard write, so only one of the two happens.
void OrganizeGuideView::copy()
{
    const QString text = m_guide.text();
    if (m_copy)
        m_copy(text);
    else
        kelvast::platform::Clipboard::setText(text);
}

// Brings all parts in line with isOpen(), so it must run after each change of that state.
void OrganizeGuideView::refresh(bool animated)
{
    const bool open = isOpen();
    m_header->setOpen(open, animated);
    m_copyButton->setVisible(open);
    // A guide without sections still opens its header and shows the copy button, but the empty
    // container stays hidden and nothing fades.
    const bool showSections = open && !m_blocks.isEmpty();
    m_sections->setVisible(showSections);
    if (showSections && animated) {
        auto* effect = new QGraphicsOpacityEffect(m_sections);
        // Set before the effect is installed, so the sections are not painted at full opacity
        // before the fade begins.
        effect->setOpacity(0);
        m_sections->setGraphicsEffect(effect);
        // The effect owns the animation. Removing or replacing the effect deletes both, so a fade
        // cut short by closing cannot act on a later one.
        auto* fade = new QVariantAnimation(effect);
        connect(fade, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
        // Once in, the sections draw directly again.
        connect(fade, &QVariantAnimation::finished, m_sections, [this] { m_sections->setGraphicsEffect(nullptr); });
        Motion::run(*fade, Motion::pick(Motion::gentle), 0.0, 1.0);
    } else {
        // Also ends a fade still in progress when the card closes.
        m_sections->setGraphicsEffect(nullptr);
    }
    updateGeometry();
}

// Null while the card is closed. isHidden() looks only at the button's own explicit state, so the
// answer is already right before the window is shown, when isVisible() would still be false.
QAbstractButton* OrganizeGuideView::copyButton() const
{
    return m_copyButton->isHidden() ? nullptr : m_copyButton;
}

QList<QWidget*> OrganizeGuideView::sectionBlocks() const
{
    return m_sections->isHidden() ? QList<QWidget*>() : m_blocks;
}

QList<QStringList> OrganizeGuideView::shownNumbers() const
{
    return m_sections->isHidden() ? QList<QStringList>() : m_numbers;
}

// Step texts of all sections in reading order, without section boundaries.
QList<QLabel*> OrganizeGuideView::stepTexts() const
{
    return m_sections->isHidden() ? QList<QLabel*>() : m_stepTexts;
}

double OrganizeGuideView::chevronTurn() const
{
    return m_header->turn();
}

void OrganizeGuideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

} // namespace quorvel
