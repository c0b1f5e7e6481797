/*
 * Shows the questions about how someone works and keeps the controls in step with a setup stored
 * elsewhere. A press reads the bound setup, changes one answer in that copy and passes it to
 * write(), which hands it on and calls refresh(). refresh() reads the setup back and sets the
 * selection of cards, chips and quiet card; the quiet card then animates towards its new look and
 * never selects itself on a click. The settings row builds a new chooser on the same model each
 * time its popover opens, and both listen to the model's changes.
 */
#include "Quorvel/SetupSteps/WorkSetupChoice.h"

#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/HeadingLabel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_worksetupchoice {

// The quiet card's measures: padding, symbol frame, gaps and the check mark.
constexpr double quietPadX = 18;
constexpr double quietPadY = 14;
constexpr double quietSymbolFrame = 28;
constexpr double quietGap = 14;
constexpr double quietSpacer = 8;
constexpr double quietCheckSide = 18;
constexpr double quietRadius = 16;

QFont quietTitleFont()
{
    return Font::text(15, Font::Weight::semibold);
}

QFont quietDetailFont()
{
    return Font::text(13);
}

} // namespace detail_worksetupchoice

using namespace detail_worksetupchoice;

// ---- QuietModeCard ----------------------------------------------------------------

QuietModeCard::QuietModeCard(kelvast::UsageMode mode, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), m_mode(mode), m_selected(isSelected), m_check(isSelected ? 1 : 0)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kelvast::title(mode) + QStringLiteral(", ") + kelvast::detail(mode));
    setAccessibleDescription(isSelected ? QStringLiteral("ausgewählt") : QString());
    m_shownFill = fillColour();
    m_toFill = m_shownFill;
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_shownFill = Palette::blend(m_fromFill, m_toFill, t);
        // The check mark only moves towards its goal. Hovering over a selected card runs the same
        // animation, yet m_check stays at 1 because max(1, 0.2) is 1. If a card is deselected
        // while the mark is at 0.6, it holds 0.6 until t passes 0.4 and then fades as 1 - t.
        m_check = m_selected ? std::max(m_check, t) : std::min(m_check, 1.0 - t);
        update();
    });
}

QColor QuietModeCard::fillColour() const
{
    if (m_selected)
        return Palette::accentTint();
    return m_hovering ? Palette::well() : Palette::paper();
}

// Read directly while painting, so the border switches at the next repaint whereas the fill
// glides.
QColor QuietModeCard::borderColour() const
{
    return m_selected ? Palette::accent() : Palette::hairline();
}

// The early return keeps a refresh() with an unchanged answer from restarting the animation.
// m_selected has to change before follow(), which derives the new goal from it.
void QuietModeCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
    follow();
}

// Called after m_selected or m_hovering has changed. It starts from the fill as last drawn, not
// from the previous goal, so a change in mid-animation causes no jump in colour.
void QuietModeCard::follow()
{
    m_fromFill = m_shownFill;
    m_toFill = fillColour();
    // A hidden card takes its end state at once. Stopping first keeps a running animation from
    // writing an older blend over it.
    if (!isVisible()) {
        m_animation.stop();
        m_shownFill = m_toFill;
        m_check = m_selected ? 1 : 0;
        update();
        return;
    }
    Motion::run(m_animation, Motion::pick(Motion::quick));
}

// Paddings, symbol, gaps and check mark take 104 (36 + 28 + 14 + 8 + 18), so a card 200 wide
// leaves 96 for text. The check mark's share is taken off even while unselected, so selecting
// doesn't rewrap the text. Below a width of 144 the floor of 40 holds.
double QuietModeCard::textWidth(double width) const
{
    return std::max(40.0, width - 2 * quietPadX - quietSymbolFrame - quietGap - quietSpacer - quietCheckSide);
}

// Wraps both texts in the column from textWidth(), with 10000 as ample height, and stacks them
// with a gap of 2. paintEvent() measures the same way, so a change to fonts, flags or gap belongs
// in both. The symbol frame sets a floor: text lower than 28 still gives 28 + 28 = 56.
int QuietModeCard::heightForWidth(int width) const
{
    const double room = textWidth(width);
    const QRectF title = QFontMetricsF(quietTitleFont())
                             .boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap, kelvast::title(m_mode));
    const QRectF detail = QFontMetricsF(quietDetailFont())
                              .boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap, kelvast::detail(m_mode));
    const double column = title.height() + 2 + detail.height();
    return int(std::ceil(std::max(column, quietSymbolFrame) + 2 * quietPadY));
}

// Wide enough for the detail on one line. The title isn't measured here, so a longer title wraps,
// which heightForWidth() takes into account.
QSize QuietModeCard::sizeHint() const
{
    const double natural = QFontMetricsF(quietDetailFont()).horizontalAdvance(kelvast::detail(m_mode));
    const int width =
        int(std::ceil(natural + 2 * quietPadX + quietSymbolFrame + quietGap + quietSpacer + quietCheckSide));
    return {width, heightForWidth(width)};
}

QSize QuietModeCard::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

void QuietModeCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    follow();
    QAbstractButton::enterEvent(event);
}

void QuietModeCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    follow();
    QAbstractButton::leaveEvent(event);
}

// Uses the same outline that paintEvent() fills, so a press in the cut-off corners of the
// rectangle doesn't count.
bool QuietModeCard::hitButton(const QPoint& position) const
{
    return roundedShape(QRectF(rect()), quietRadius).contains(QPointF(position));
}

void QuietModeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_shownFill);
    painter.drawPath(roundedShape(r, quietRadius));
    strokeInside(painter, r, quietRadius, borderColour(), borderWidth());

    const double room = textWidth(r.width());
    const QString title = kelvast::title(m_mode);
    const QString detail = kelvast::detail(m_mode);
    const QRectF titleBox =
        QFontMetricsF(quietTitleFont()).boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap, title);
    const QRectF detailBox =
        QFontMetricsF(quietDetailFont()).boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap, detail);
    const double column = titleBox.height() + 2 + detailBox.height();
    const double centreY = r.center().y();

    Symbols::paintAt(painter, QPointF(r.left() + quietPadX + quietSymbolFrame / 2, centreY), 20,
                     kelvast::symbol(m_mode), Palette::inkMuted());
    const double x = r.left() + quietPadX + quietSymbolFrame + quietGap;
    double y = centreY - column / 2;
    painter.setFont(quietTitleFont());
    painter.setPen(Palette::ink());
    painter.drawText(QRectF(x, y, room, titleBox.height()), Qt::TextWordWrap | Qt::AlignLeft, title);
    y += titleBox.height() + 2;
    painter.setFont(quietDetailFont());
    painter.setPen(Palette::inkMuted());
    painter.drawText(QRectF(x, y, room, detailBox.height()), Qt::TextWordWrap | Qt::AlignLeft, detail);
    // Drawn last because the opacity applies to everything the painter draws afterwards.
    if (m_check > 0) {
        painter.setOpacity(m_check);
        Symbols::paintAt(painter, QPointF(r.right() - quietPadX - quietCheckSide / 2, centreY), quietCheckSide,
                         QStringLiteral("checkmark.circle.fill"), Palette::accent());
    }
}

// ---- WorkSetupChoice --------------------------------------------------------------

WorkSetupChoice::Binding WorkSetupChoice::bound(WorkingModeModel* model)
{
    // Both functions hold their own copy of the guarded pointer, so the binding can outlive the
    // model: reading then gives the standard setup and writing does nothing. A null model behaves
    // the same way.
    WorkingModePointer guarded(model);
    return {[guarded] { return guarded ? guarded->workSetup() : kelvast::WorkSetup::standard(); },
            [guarded](const kelvast::WorkSetup& setup) {
                if (guarded)
                    guarded->setWorkSetup(setup);
            }};
}

WorkSetupChoice::WorkSetupChoice(WorkingModeModel* model, double minimum, QWidget* parent)
    : WorkSetupChoice(bound(model), minimum, parent)
{
    if (model)
        model->connectWorkSetupChanges(this, [this] { refresh(); });
}

WorkSetupChoice::WorkSetupChoice(Binding setup, double minimum, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_minimum(minimum)
{
    Q_ASSERT(QThread::currentThread() == thread());
    setObjectName(QStringLiteral("WorkSetupChoice"));
    const kelvast::WorkSetup shown = m_setup.read ? m_setup.read() : kelvast::WorkSetup::standard();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    auto* who = new QVBoxLayout;
    who->setSpacing(8);
    m_whoHeading = new HeadingLabel(whoQuestion(), 13, this);
    who->addWidget(m_whoHeading);
    m_cards = new StepCards(minimum, this);
    for (const kelvast::WorkSetup::Who value : kelvast::allWorkSetupWhos)
        m_cards->add(kelvast::title(value), kelvast::detail(value), kelvast::symbol(value),
                     !shown.backupOnly && shown.who == value, [this, value] { choose(value); });
    who->addWidget(m_cards);
    stack->addLayout(who);

    auto* kinds = new QVBoxLayout;
    kinds->setSpacing(8);
    m_kindHeading = new HeadingLabel(kindQuestion(), 13, this);
    kinds->addWidget(m_kindHeading);
    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips start unselected and get their state from the refresh() at the end. They are appended
    // in the order of allWorkSetupKinds, because refresh() pairs chip and kind by index.
    for (const kelvast::WorkSetup::Kind kind : kelvast::allWorkSetupKinds) {
        auto* chip = new QuickChip(kelvast::title(kind), false, true, chipBox);
        chip->setSymbol(kelvast::symbol(kind));
        chip->setToolTip(kelvast::detail(kind));
        chip->setAccessibleName(kelvast::title(kind));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { toggle(kind); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    kinds->addWidget(chipBox);
    stack->addLayout(kinds);

    m_quiet = new QuietModeCard(kelvast::UsageMode::backupOnly, shown.backupOnly, this);
    connect(m_quiet, &QAbstractButton::clicked, this, &WorkSetupChoice::toggleBackupOnly);
    stack->addWidget(m_quiet);

    m_note = makeLabel(note(), Font::text(13), Palette::inkMuted(), this);
    m_note->setWordWrap(true);
    stack->addWidget(m_note);
    refresh();
}

QList<ChoiceCard*> WorkSetupChoice::whoCards() const
{
    return m_cards->cards();
}

void WorkSetupChoice::refresh()
{
    const kelvast::WorkSetup shown = m_setup.read ? m_setup.read() : kelvast::WorkSetup::standard();
    const QList<ChoiceCard*> cards = m_cards->cards();
    for (qsizetype i = 0; i < cards.size() && i < qsizetype(kelvast::allWorkSetupWhos.size()); ++i)
        cards[i]->setSelected(!shown.backupOnly && shown.who == kelvast::allWorkSetupWhos[size_t(i)]);
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool on = !shown.backupOnly && shown.kinds.count(kelvast::allWorkSetupKinds[size_t(i)]) > 0;
        m_chips[i]->setSelected(on);
        m_chips[i]->setAccessibleDescription(on ? QStringLiteral("ausgewählt") : QString());
    }
    m_quiet->setSelected(shown.backupOnly);
}

// refresh() reads the setup back instead of showing the argument, so if the binding has no write
// function or alters the value, the controls show what is really bound.
void WorkSetupChoice::write(const kelvast::WorkSetup& setup)
{
    if (m_setup.write)
        m_setup.write(setup);
    // A binding that tells nobody still shows the new answer.
    refresh();
}

// Changes a freshly read copy, so an answer changed elsewhere since the last refresh isn't
// overwritten with an old value. toggle() and toggleBackupOnly() work the same way.
void WorkSetupChoice::choose(kelvast::WorkSetup::Who who)
{
    kelvast::WorkSetup setup = m_setup.read ? m_setup.read() : kelvast::WorkSetup::standard();
    setup.choose(who);
    write(setup);
}

void WorkSetupChoice::toggle(kelvast::WorkSetup::Kind kind)
{
    kelvast::WorkSetup setup = m_setup.read ? m_setup.read() : kelvast::WorkSetup::standard();
    setup.toggle(kind);
    write(setup);
}

void WorkSetupChoice::toggleBackupOnly()
{
    kelvast::WorkSetup setup = m_setup.read ? m_setup.read() : kelvast::WorkSetup::standard();
    // Who and kinds stay, so leaving the quiet mode brings the answers back.
    setup.backupOnly = !setup.backupOnly;
    write(setup);
}

// ---- UsageModeRow -----------------------------------------------------------------

UsageModeRow::UsageModeRow(WorkingModeModel* model, QWidget* parent)
    : PlaceRow(QStringLiteral("Wie du arbeitest"),
               model ? model->workSetup().summary() : kelvast::WorkSetup::standard().summary(), std::nullopt,
               new SettingsButton(QStringLiteral("Ändern …")), parent),
      m_model(model)
{
    setObjectName(QStringLiteral("UsageModeRow"));
    // The button was created in the initialiser list and handed to the base class. It is fetched
    // back here because the popover is anchored to it.
    m_change = qobject_cast<QAbstractButton*>(trailing());
    connect(m_change, &QAbstractButton::clicked, this, [this] { setPicking(true); });
    if (model)
        model->connectWorkSetupChanges(this, [this] { refresh(); });
}

void UsageModeRow::refresh()
{
    if (m_model)
        setDetail(m_model->workSetup().summary());
}

// Asking for the state the row is already in does nothing, so a second press while the choice is
// open can't stack another popover.
void UsageModeRow::setPicking(bool picking)
{
    if (picking == m_picking)
        return;
    m_picking = picking;
    if (!picking) {
        if (m_popover) {
            Popover* shown = m_popover;
            // Cleared before finish(), so that a closed signal sent from there no longer matches
            // m_popover and returns early, leaving the cleanup to this branch.
            m_popover.clear();
            shown->finish();
            shown->deleteLater();
        }
        return;
    }
    auto* popover = new Popover(m_change);
    m_popover = popover;
    popover->setObjectName(QStringLiteral("UsageModePopover"));
    auto* box = new QWidget(popover);
    auto* padded = new QVBoxLayout(box);
    padded->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    // Each opening builds a new choice, which reads the model at that moment. m_choice is a
    // QPointer and turns null once the choice is destroyed.
    m_choice = new WorkSetupChoice(m_model, 160, box);
    padded->addWidget(m_choice);
    box->setFixedWidth(popoverWidth);
    popover->contentLayout()->addWidget(box);
    // However it closes, the row is no longer picking.
    connect(popover, &Popover::closed, this, [this, popover] {
        // A popover closed through setPicking(false), or one already replaced by a newer one, must
        // not reset the state of the current one.
        if (popover != m_popover)
            return;
        m_popover.clear();
        m_picking = false;
        popover->deleteLater();
    });
    popover->present();
}

} // namespace quorvel
