/*
 * Builds the closing step once from the run model and then keeps its score, texts and take-back
 * button in step with that model's signals. The constructor lays out the done parts and the header
 * of the left-over group from the model's state at that moment, and leaves the step unrevealed.
 * The first show event starts a short wait, after which settle() counts the ring up and fades the
 * header in through setReveal(). Later score changes pass through followScore(), which either
 * redirects the waiting count-up or moves the settled ring. A take-back goes through undo() to the
 * model and comes back as undoneChanged, which refreshes the texts and calls the owner's callback.
 * The model is held by reference, so it has to outlive the widget.
 */
#include "Quorvel/OrganizePage/OrganizeWizardDone.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeGuideView.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/OrganizeViews/OrganizeStateMark.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "core/PlatformWords.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using Part = OrganizeWizardDone::Part;

// ---- texts ---------------------------------------------------------------------------------

QString OrganizeWizardDone::title(bool undone, qsizetype skipped)
{
    // A take-back outranks the count: with undone set, left-over entries no longer affect the
    // title.
    if (undone)
        return QStringLiteral("Zurückgenommen.");
    return skipped > 0 ? QStringLiteral("Fast sauber.") : QStringLiteral("Sauber.");
}

QString OrganizeWizardDone::line(qsizetype skipped)
{
    // Zero takes the all-clear sentence here, so the code below deals with one or more. Only 1
    // needs the singular: 1 gives "1 Eintrag blieb liegen, …", 3 gives "3 Einträge blieben liegen,
    // …".
    if (skipped <= 0)
        return QStringLiteral("Alles liegt an seinem Platz. Ab jetzt prüft Ordnen von selbst.");
    const QString count = skipped == 1 ? QStringLiteral("1 Eintrag blieb")
                                       : QString::number(skipped) + QStringLiteral(" Einträge blieben");
    return count + QStringLiteral(" liegen, der Grund steht unten.");
}

QString OrganizeWizardDone::groupTitle(qsizetype skipped)
{
    return skipped == 1 ? QStringLiteral("1 Eintrag blieb liegen")
                        : QString::number(skipped) + QStringLiteral(" Einträge blieben liegen");
}

QString OrganizeWizardDone::shownPath(const kelvast::OrganizeCleanup::Action& action,
                                      const QList<kelvast::OrganizePlace>& places)
{
    // The first place whose root equals the action's place decides, so the order of the list
    // matters if two places share a root.
    for (const kelvast::OrganizePlace& place : places)
        if (place.root == action.place)
            return place.display(action.path);
    return action.path;
}

QString OrganizeWizardDone::undoTip()
{
    return QStringLiteral("Holt aus dem Papierkorb zurück, verschiebt zurück und legt Kopien vom ")
        + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" in den Papierkorb.");
}

// ---- the step -------------------------------------------------------------------------------

OrganizeWizardDone::OrganizeWizardDone(OrganizeRunModel& model, QList<kelvast::OrganizePlace> places,
                                       OrganizeRunModel::Access access, kelvast::OrganizeGuide guide,
                                       std::function<void()> onUndone, QWidget* parent)
    : QWidget(parent), m_model(model), m_places(std::move(places)), m_access(std::move(access)),
      m_onUndone(std::move(onUndone))
{
    setObjectName(QStringLiteral("organizeWizardDone"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets the word-wrapped labels break to it;
    // with the horizontal bar off, nothing wider could be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there all the time keeps the content width the same when opening the group
    // makes the content taller, so the text above does not wrap anew.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(m_scroll);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(6, 6, 12, 0);
    stack->setSpacing(18);

    // Header: the ring and the title with its line.
    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    // The ring is made with the score before the run, so that it stands
    // there without moving when the step appears.
    m_ring = new ScoreRing(m_model.startScore(), 96, content);
    // The same scale that setReveal(0) gives, so the ring has its unsettled size from the start.
    m_ring->setDrawScale(unsettledScale);
    m_header->addWidget(m_ring, 0, Qt::AlignVCenter);
    m_headerText = new QWidget(content);
    auto* texts = new QVBoxLayout(m_headerText);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    // Title and line start empty; refreshTexts() at the end of the constructor fills them.
    m_title = makeLabel(QString(), kerned(Font::text(30, 650.0), -1), Palette::ink(), m_headerText);
    m_title->setObjectName(QStringLiteral("organizeDoneTitle"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    texts->addWidget(m_title);
    m_line = makeLabel(QString(), Font::text(15), Palette::inkMuted(), m_headerText);
    m_line->setObjectName(QStringLiteral("organizeDoneLine"));
    m_line->setWordWrap(true);
    texts->addWidget(m_line);
    m_header->addWidget(m_headerText, 1, Qt::AlignVCenter);
    stack->addLayout(m_header);

    // The parts that were done, with their sentences.
    auto* parts = new QVBoxLayout;
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(10);
    // Rows are built here and not again: a part that is done later gets no row, and the detail
    // sentence is the one the model gives now. statesChanged leads to followScore() alone.
    for (const Part part : kelvast::OrganizeRun::allParts()) {
        // A part can have no state at all, so the optional is tested before its kind is read.
        // Parts in any other state than done are left out.
        const std::optional<OrganizeRunModel::State> state = m_model.state(part);
        if (!state || state->kind != OrganizeRunModel::State::Kind::done)
            continue;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new OrganizeStateMark(state, content), 0, Qt::AlignTop);
        QLabel* name = makeLabel(kelvast::OrganizeRun::title(part), Font::text(13, Font::Weight::semibold),
                                 Palette::ink(), content);
        name->setFixedWidth(210);
        name->setWordWrap(true);
        row->addWidget(name, 0, Qt::AlignTop);
        QLabel* detail = makeLabel(m_model.detail(part), Font::text(12), Palette::inkMuted(), content);
        detail->setWordWrap(true);
        row->addWidget(detail, 1, Qt::AlignTop);
        parts->addLayout(row);
        // m_listed and m_details are filled together, which keeps both in the order of the rows.
        m_listed.append(part);
        m_details.append({part, detail});
    }
    if (!m_listed.isEmpty())
        stack->addLayout(parts);
    else
        delete parts;

    // The entries that stayed where they were.
    const QList<Skipped> left = skipped();
    // Without left-over entries at this moment there is no group: m_groupHeader and m_groupBody
    // stay null, and setGroupOpen() relies on the header's null to return early.
    if (!left.isEmpty()) {
        auto* group = new QVBoxLayout;
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(8);
        auto* header = new OrganizeDisclosureHeader(groupTitle(left.size()), {}, content);
        header->setObjectName(QStringLiteral("organizeSkippedHeader"));
        m_groupHeader = header;
        connect(header, &QAbstractButton::clicked, this, [this] { setGroupOpen(!m_groupOpen); });
        group->addWidget(header, 0, Qt::AlignLeft);
        // The body starts hidden and without a layout; buildGroup() fills it at the first opening,
        // so up to skippedLimit rows cost nothing until someone asks for them.
        m_groupBody = new QWidget(content);
        m_groupBody->setObjectName(QStringLiteral("organizeSkippedEntries"));
        m_groupBody->hide();
        group->addWidget(m_groupBody);
        stack->addLayout(group);
    }

    m_guide = new OrganizeGuideView(std::move(guide), true, content);
    stack->addWidget(m_guide);
    stack->addStretch(1);
    // Set after the content has its layout, as QScrollArea expects; the scroll area owns the
    // content from here on.
    m_scroll->setWidget(content);
    // An opaque viewport: while the step fades in, a see-through one shows
    // what the step before left in the window's backing store.
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    Palette::fillWithPaper(m_scroll->viewport());
    column->addWidget(m_scroll, 1);

    // Below the scroll area: the take-back and its sentence.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(16);
    // A child of the step and not of the content, so the take-back stays in view however far the
    // content is scrolled.
    m_undo = new LinkButton(QStringLiteral("Alles rückgängig"), false, this);
    m_undo->setObjectName(QStringLiteral("organizeUndoAll"));
    m_undo->setToolTip(undoTip());
    connect(m_undo, &QAbstractButton::clicked, this, &OrganizeWizardDone::undo);
    actions->addWidget(m_undo, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_undone = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::ok(), this);
    m_undone->setObjectName(QStringLiteral("organizeUndone"));
    actions->addWidget(m_undone, 0, Qt::AlignLeft | Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);

    // settle() runs this animation from the current reveal to 1, and its values drive the ring's
    // scale, the header's spacing and the text's opacity together.
    connect(&m_settle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setReveal(value.toDouble()); });
    m_entryTimer.setSingleShot(true);
    // Texts and buttons are brought up to date before the owner's callback runs. m_undoAsked
    // limits the callback to a take-back asked for through undo(), and it is cleared first, so one
    // request leads to one call at most.
    connect(&m_model, &OrganizeRunModel::undoneChanged, this, [this] {
        refreshTexts();
        refreshActions();
        if (m_undoAsked && m_model.undone()) {
            m_undoAsked = false;
            if (m_onUndone)
                m_onUndone();
        }
    });
    connect(&m_model, &OrganizeRunModel::resultChanged, this, [this] {
        refreshTexts();
        refreshActions();
        followScore();
    });
    // One loop can connect all three because the signals share one member-pointer type; a signal
    // with other parameters would need its own connect.
    for (auto signal :
         {&OrganizeRunModel::startScoreChanged, &OrganizeRunModel::statesChanged, &OrganizeRunModel::isRunningChanged})
        connect(&m_model, signal, this, &OrganizeWizardDone::followScore);
    // The baseline for followScore(): signals that leave the live score at this value are ignored.
    m_followed = m_model.liveScore();
    // Needs the ring, the header layout and the header text, so it comes after they are built. It
    // puts the step into its hidden starting look: scale 0.92, spacing 12, opacity 0.
    setReveal(0);
    refreshTexts();
    refreshActions();
}

OrganizeWizardDone::~OrganizeWizardDone() = default;

QList<OrganizeWizardDone::Skipped> OrganizeWizardDone::skipped() const
{
    // Without a result the list is empty, which the texts read as nothing left over. Callers get
    // their own list and can keep references into it while they hold it.
    return m_model.result() ? m_model.result()->outcome.skipped : QList<Skipped>();
}

void OrganizeWizardDone::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the step is hidden and shown; the entry plays at the first
    // one only.
    if (!m_entered)
        enter();
}

void OrganizeWizardDone::enter()
{
    m_entered = true;
    const int target = m_model.liveScore();
    m_followed = target;
    // With reduced motion the step goes straight to its end state, without timer or spring.
    // m_settled has to be set here as well, since followScore() would otherwise leave the ring
    // alone from then on.
    if (ReduceMotion::isOn()) {
        m_score = target;
        m_ring->setScore(target);
        m_settled = true;
        m_ring->setDrawScale(1.0);
        setReveal(1.0);
        return;
    }
    // The ring stands at the score before the run (it was made with it);
    // the count-up follows.
    m_score = m_model.startScore();
    m_ring->setScore(m_score);
    // Each timeout connection carries its own target, so an earlier one must go before the next is
    // made; two would call settle() twice.
    disconnect(&m_entryTimer, nullptr, this, nullptr);
    connect(&m_entryTimer, &QTimer::timeout, this, [this, target] { settle(target); });
    m_entryTimer.start(entryDelayMs);
}

void OrganizeWizardDone::settle(int target)
{
    m_score = target;
    // Set as the count-up begins, not when it ends, so a score that changes during the spring
    // already moves the ring directly.
    m_settled = true;
    m_ring->setScore(target, entrySpring);
    // The entry's spring is the step's own; it ignores a reduce-motion
    // switch made after the step appeared.
    Motion::run(m_settle, Curve{entrySpring.durationMs(), entrySpring.curve()}, m_reveal, 1.0);
}

// Takes the ring to a changed live score. Several signals can report one change, and the
// comparison with m_followed lets it through once. What happens then depends on the entry: before
// it, only the baseline moves, as enter() reads the live score itself; during the wait, the target
// is exchanged; after it, the ring moves at once.
void OrganizeWizardDone::followScore()
{
    const int live = m_model.liveScore();
    if (live == m_followed)
        return;
    m_followed = live;
    if (!m_entered)
        return;
    m_score = live;
    if (m_settled || m_entryTimer.isActive()) {
        if (m_entryTimer.isActive()) {
            // The count-up goes to the newest score.
            disconnect(&m_entryTimer, nullptr, this, nullptr);
            // The timer is not restarted, so the wait does not grow. With a start score of 40 and
            // a target of 72, a change to 80 during the wait makes the ring count from 40 straight
            // to 80.
            connect(&m_entryTimer, &QTimer::timeout, this, [this, live] { settle(live); });
            return;
        }
        m_ring->setScore(live, Motion::smooth);
    }
}

// Puts one reveal value on screen. At 0.5 the ring is drawn at 0.92 + 0.08 * 0.5 = 0.96, the
// header spacing is 20 - 8 * 0.5 = 16 and the text has half its opacity. The clamps hold these at
// their end values if a spring runs past 1, while m_reveal keeps the raw value.
void OrganizeWizardDone::setReveal(double reveal)
{
    m_reveal = reveal;
    m_ring->setDrawScale(unsettledScale + (1.0 - unsettledScale) * std::clamp(reveal, 0.0, 1.0));
    // The text comes in from 8 to the left while it fades in.
    m_header->setSpacing(int(std::lround(20 - 8 * (1.0 - std::clamp(reveal, 0.0, 1.0)))));
    if (reveal >= 1.0) {
        // Fully revealed text needs no effect, and Qt deletes the old one here. Should a later
        // value fall below 1 again, the lookup below finds null and makes a new effect.
        m_headerText->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_headerText->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_headerText);
        m_headerText->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(reveal, 0.0, 1.0));
}

void OrganizeWizardDone::refreshTexts()
{
    const qsizetype left = skipped().size();
    m_title->setText(title(m_model.undone().has_value(), left));
    m_line->setText(line(left));
}

void OrganizeWizardDone::refreshActions()
{
    // The take-back is offered while there is a result with at least one done action that has not
    // been taken back.
    const bool offered = m_model.result() && !m_model.result()->outcome.done.isEmpty() && !m_model.undone();
    m_undo->setVisible(offered);
    m_undone->setText(m_model.undone().value_or(QString()));
    m_undone->setVisible(m_model.undone().has_value());
}

void OrganizeWizardDone::undo()
{
    if (!m_model.result() || m_model.undone())
        return;
    // Set before the call, so that an undoneChanged arriving while undoAll() still runs already
    // finds the request marked.
    m_undoAsked = true;
    m_model.undoAll(m_access);
    // A refused access answers at once and leaves everything as it was.
    if (!m_model.undone())
        refreshActions();
}

void OrganizeWizardDone::setGroupOpen(bool open)
{
    // Without a group there is nothing to open, and a repeated state would only run the header's
    // change again.
    if (!m_groupHeader || open == m_groupOpen)
        return;
    m_groupOpen = open;
    // The cast holds because the constructor assigns nothing but an OrganizeDisclosureHeader to
    // m_groupHeader.
    static_cast<OrganizeDisclosureHeader*>(m_groupHeader)->setOpen(open, true);
    // Filled m_entries mark the body as built, so closing and reopening shows the same rows.
    // buildGroup() installs a layout on the body, and a widget takes just one.
    if (open && m_entries.isEmpty())
        buildGroup();
    m_groupBody->setVisible(open);
}

void OrganizeWizardDone::buildGroup()
{
    auto* rows = new QVBoxLayout(m_groupBody);
    rows->setContentsMargins(20, 0, 0, 0);
    rows->setSpacing(6);
    const QList<Skipped> left = skipped();
    // With 55 left-over entries 40 rows are made, while the header still names 55.
    const qsizetype shown = std::min(left.size(), skippedLimit);
    const QFont reasonFont = Font::text(12);
    // Rounded up so that the second line is not cut: a line spacing of 14.4 gives 28.8, hence 29
    // pixels. Longer reasons are clipped there and can be read in the tooltip.
    const int twoLines = int(std::ceil(2 * QFontMetricsF(reasonFont).lineSpacing()));
    for (qsizetype i = 0; i < shown; ++i) {
        const Skipped& entry = left[i];
        const QString path = shownPath(entry.action, m_places);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* pathText =
            new MiddleElidedText(path, Font::figures(11.5, Font::Weight::medium), Palette::ink(), m_groupBody);
        // Ignoring the width hint keeps a long path from widening the row; path and reason have
        // equal stretch and so share the width evenly.
        pathText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(pathText, 1, Qt::AlignTop);
        QLabel* reason = makeLabel(entry.reason, reasonFont, Palette::inkMuted(), m_groupBody);
        reason->setWordWrap(true);
        reason->setMaximumHeight(twoLines);
        reason->setToolTip(entry.reason);
        reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
        row->addWidget(reason, 1, Qt::AlignTop);
        rows->addLayout(row);
        m_entries.append({path, entry.reason});
    }
}

QLabel* OrganizeWizardDone::partDetail(Part part) const
{
    for (const auto& [listed, label] : m_details)
        if (listed == part)
            return label;
    return nullptr;
}

QList<std::pair<QString, QString>> OrganizeWizardDone::listedEntries() const
{
    // The built rows stay in m_entries when the group is shut, so the open flag decides whether
    // they count as listed.
    return m_groupOpen ? m_entries : QList<std::pair<QString, QString>>();
}

QAbstractButton* OrganizeWizardDone::undoButton() const
{
    // isHidden() reports the button's own state, as set by refreshActions(), and not whether the
    // step is on screen, so the answer holds before the first show too.
    return m_undo->isHidden() ? nullptr : m_undo;
}

QLabel* OrganizeWizardDone::undoneLabel() const
{
    return m_undone->isHidden() ? nullptr : m_undone;
}

} // namespace quorvel
