/*
 * Leads the user through a trail of steps to a summary, with one body at a time between a header
 * and a footer. Buttons, keys and clicks on the trail end in move(), which changes a copy of the
 * trail and either gives it to the owner's setter or takes it over through setTrail(). The setters
 * store their value and call refresh(), which derives the whole visible state from the fields.
 * refresh() calls replaceBody() only when the position differs from the one the body was built
 * for, so other changes leave the user's input alone.
 */
#include "Quorvel/StepperSheet/StepperSheet.h"

#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

using kelvast::StepTrail;

namespace detail_steppersheet {
// Draws a one pixel rule along its top edge to set the buttons off from the body.
class Footer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
    }
};

/// The footer's problem column is at most this wide.
constexpr int problemWidth = 220;

} // namespace detail_steppersheet

StepperSheet::StepperSheet(const QString& kicker, StepTrail trail, const QString& finishTitle,
                           const QString& summaryQuestion, double width, double height, ContentFactory content,
                           QWidget* parent)
    : QWidget(parent), m_trail(std::move(trail)), m_finishTitle(finishTitle), m_summaryQuestion(summaryQuestion),
      m_content(std::move(content))
{
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    setFocusPolicy(Qt::StrongFocus);
    Palette::fillWithPaper(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header: kicker and trail.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(28, 22, 28, 0);
    header->setSpacing(22);
    header->addWidget(makeLabel(kicker, Font::text(13, Font::Weight::semibold), Palette::inkMuted(), this));
    m_trailBox = new QWidget(this);
    auto* trailRow = new QHBoxLayout(m_trailBox);
    trailRow->setContentsMargins(0, 0, 0, 0);
    m_trailView = new TrailView(
        m_trail.trail(), TrailView::Size::medium, m_trail.position, [this](qsizetype index) { jump(index); },
        m_trailBox);
    trailRow->addWidget(m_trailView, 0, Qt::AlignHCenter);
    header->addWidget(m_trailBox);
    stack->addLayout(header);

    // Body.
    auto* scroll = new QScrollArea(this);
    // The body's controls take the focus, never the area around them: an
    // area with the focus would take the arrows and hide where Tab stands.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_bodyHolder = new QWidget(scroll);
    m_bodyLayout = new QVBoxLayout(m_bodyHolder);
    m_bodyLayout->setContentsMargins(56, 24, 56, 16);
    m_bodyLayout->setSpacing(22);
    m_heading = makeLabel(QString(), kerned(Font::text(30, 650.0), -0.8), Palette::ink(), m_bodyHolder);
    m_heading->setWordWrap(true);
    m_bodyLayout->addWidget(m_heading);
    // A problem longer than the footer's two lines is said whole here,
    // under the step.
    m_problemNote = makeLabel(QString(), Font::text(13), Palette::alert(), m_bodyHolder);
    m_problemNote->setObjectName(QStringLiteral("problemNote"));
    m_problemNote->setWordWrap(true);
    m_problemNote->hide();
    m_bodyLayout->addWidget(m_problemNote);
    m_bodyLayout->addStretch();
    scroll->setWidget(m_bodyHolder);
    stack->addWidget(scroll, 1);

    // Footer.
    auto* footer = new detail_steppersheet::Footer(this);
    footer->setFixedHeight(76);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(28, 0, 28, 0);
    row->setSpacing(16);
    m_back = new SecondaryButton(QStringLiteral("Zurück"), footer);
    m_back->setObjectName(QStringLiteral("back"));
    m_cancel = new SecondaryButton(QStringLiteral("Abbrechen"), footer);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(m_back);
    row->addWidget(m_cancel);
    row->addStretch();
    m_progress = makeLabel(QString(), Font::text(12, Font::Weight::semibold), Palette::inkMuted(), footer);
    row->addWidget(m_progress);
    row->addStretch();
    m_problemBox = new QWidget(footer);
    auto* problemColumn = new QVBoxLayout(m_problemBox);
    problemColumn->setContentsMargins(0, 0, 0, 0);
    problemColumn->setSpacing(2);
    m_problem = makeLabel(QString(), Font::text(12), Palette::alert(), m_problemBox);
    m_problem->setWordWrap(true);
    m_problem->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_problem->setMaximumWidth(detail_steppersheet::problemWidth);
    // Room for two lines, rounded up: a line spacing of 15.2 gives 31. updateProblemNote()
    // measures against this height to tell whether the text is cut.
    m_problem->setMaximumHeight(int(std::ceil(QFontMetricsF(m_problem->font()).lineSpacing() * 2)));
    problemColumn->addWidget(m_problem, 0, Qt::AlignRight);
    // A narrower footer breaks the problem into more lines.
    m_problem->installEventFilter(this);
    m_problemLink = new LinkButton(QString(), false, m_problemBox);
    problemColumn->addWidget(m_problemLink, 0, Qt::AlignRight);
    m_problemBox->setMaximumWidth(detail_steppersheet::problemWidth);
    row->addWidget(m_problemBox);
    m_spinner = new QProgressBar(footer);
    // An empty range makes QProgressBar show a running busy indicator instead of a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(40, 6);
    row->addWidget(m_spinner);
    m_finish = new PrimaryButton(finishTitle, footer);
    m_finish->setObjectName(QStringLiteral("finish"));
    m_advance = new PrimaryButton(QStringLiteral("Weiter"), footer);
    m_advance->setObjectName(QStringLiteral("advance"));
    row->addWidget(m_finish);
    row->addWidget(m_advance);
    stack->addWidget(footer);

    connect(m_back, &QAbstractButton::clicked, this, &StepperSheet::goBack);
    connect(m_cancel, &QAbstractButton::clicked, this, &StepperSheet::cancelRequested);
    connect(m_finish, &QAbstractButton::clicked, this, &StepperSheet::finishRequested);
    connect(m_advance, &QAbstractButton::clicked, this, &StepperSheet::advance);
    connect(m_problemLink, &QAbstractButton::clicked, this, [this] {
        if (m_problemAction && m_problemAction->action)
            m_problemAction->action();
    });
    // Runs the opacity from 0 to 1 and the slide from 40 pixels to 0. At t = 0.25 the shift is 30,
    // so going forward the side margins are 86 and 26, going back 26 and 86. Their sum stays 112,
    // so the body moves without changing its width and its text does not wrap anew.
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (!m_body)
            return;
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_body->graphicsEffect()))
            effect->setOpacity(t);
        if (!ReduceMotion::isOn()) {
            const int shift = int(std::lround((1.0 - t) * 40)) * (m_forward ? 1 : -1);
            m_bodyLayout->setContentsMargins(56 + shift, 24, 56 - shift, 16);
        }
    });
    // Removing the effect also deletes it, so the settled body is painted directly again.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        m_bodyLayout->setContentsMargins(56, 24, 56, 16);
        if (m_body)
            m_body->setGraphicsEffect(nullptr);
    });
    // Comes last because refresh() touches nearly every widget created above and builds the first
    // body.
    refresh();
}

// Asks isHidden() rather than isVisible(), so the answer also holds before the sheet itself is on
// screen. refresh() never shows both buttons: back needs a position above 0, cancel needs position
// 0.
SecondaryButton* StepperSheet::leadingButton() const
{
    if (!m_back->isHidden())
        return m_back;
    if (!m_cancel->isHidden())
        return m_cancel;
    return nullptr;
}

PrimaryButton* StepperSheet::trailingButton() const
{
    if (!m_finish->isHidden())
        return m_finish;
    if (!m_advance->isHidden())
        return m_advance;
    return nullptr;
}

bool StepperSheet::isBusySpinnerShown() const
{
    return !m_spinner->isHidden();
}

// Takes over a trail from the owner or from move(). A changed position is announced to screen
// readers once the sheet has been shown; the accessible name is set before the alert so that a
// reader asking for it gets the new step.
void StepperSheet::setTrail(const StepTrail& trail)
{
    const bool moved = trail.position != m_trail.position;
    m_trail = trail;
    if (moved && m_shown) {
        m_announcement = m_trail.accessibilityLabel();
        setAccessibleName(m_announcement);
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    refresh();
}

// Like the setters below, it stores the value and lets refresh() work out the consequences.
// Calling it often does not rebuild the body, as the position stays the same.
void StepperSheet::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}
void StepperSheet::setHidesAdvance(bool hides)
{
    m_hidesAdvance = hides;
    refresh();
}
void StepperSheet::setCanCancel(bool canCancel)
{
    m_canCancel = canCancel;
    refresh();
}
void StepperSheet::setFinishDisabled(bool disabled)
{
    m_finishDisabled = disabled;
    refresh();
}
void StepperSheet::setDone(bool done)
{
    m_done = done;
    refresh();
}
void StepperSheet::setSummaryLabel(const std::optional<QString>& label)
{
    m_summaryLabel = label;
    refresh();
}

void StepperSheet::setFinishTitle(const QString& title)
{
    m_finishTitle = title;
    refresh();
}
void StepperSheet::setSummaryQuestion(const QString& question)
{
    m_summaryQuestion = question;
    refresh();
}

// Shows the problem in full under the step when the footer cannot hold it. With a limit of 31, a
// text that needs 46 at the current width is cut and repeated in the note; one that needs 31 is
// not.
void StepperSheet::updateProblemNote()
{
    // The lines the footer's column breaks the problem into: at the width
    // it has once laid out, at its greatest before.
    const int width =
        m_problem->isVisible() && m_problem->width() > 0 ? m_problem->width() : detail_steppersheet::problemWidth;
    const bool cut = m_problemText && m_problem->heightForWidth(width) > m_problem->maximumHeight();
    m_problemNote->setText(cut ? *m_problemText : QString());
    m_problemNote->setVisible(cut);
}

bool StepperSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_problem && event->type() == QEvent::Resize)
        updateProblemNote();
    return QWidget::eventFilter(watched, event);
}

// Passing no problem hides the whole footer box, including the link, so an action is seen only
// together with a problem.
void StepperSheet::setProblem(const std::optional<QString>& problem, const std::optional<StepperProblemAction>& action)
{
    m_problemText = problem;
    m_problemAction = action;
    refresh();
}

// Applies the change to a copy, so an unchanged trail ends here without a refresh or a signal, and
// a curve waiting for this move is dropped instead of reaching a later one. With a setter the
// sheet leaves its own trail alone and the owner answers through setTrail(). Without one,
// trailChanged goes out after the new body is in place. The direction is stored first because the
// slide reads it.
void StepperSheet::move(bool forward, const std::function<void(StepTrail&)>& change)
{
    m_forward = forward;
    StepTrail next = m_trail;
    change(next);
    if (next == m_trail) {
        m_nextTransition.reset();
        return;
    }
    if (m_trailSetter) {
        m_trailSetter(next);
        return;
    }
    setTrail(next);
    emit trailChanged(m_trail);
}

void StepperSheet::advance()
{
    move(true, [](StepTrail& t) {
        if (t.canAdvance())
            t.position += 1;
    });
}

void StepperSheet::goBack()
{
    move(false, [](StepTrail& t) {
        if (t.position > 0)
            t.position -= 1;
    });
}

// Clicks on the trail do nothing once the sheet is done. From position 2, index 0 slides backwards
// and index 3 forwards; where go() leaves the trail as it is, move() stops without effect.
void StepperSheet::jump(qsizetype index)
{
    if (m_done)
        return;
    move(index >= m_trail.position, [index](StepTrail& t) { t.go(index); });
}

void StepperSheet::leadingClicked()
{
    if (auto* button = leadingButton())
        button->click();
}

void StepperSheet::trailingClicked()
{
    if (auto* button = trailingButton(); button && button->isEnabled())
        button->click();
}

// Return and Escape press whatever button the footer shows, and are accepted even if there is
// none, so they do not travel on to the parent. An arrow that cannot move a step is ignored and
// may travel on.
void StepperSheet::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        trailingClicked();
        event->accept();
        return;
    case Qt::Key_Escape:
        leadingClicked();
        event->accept();
        return;
    case Qt::Key_Right:
        if (m_trail.canAdvance() && !m_trail.isSummary()) {
            advance();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
        // goBack() does not look at m_done itself; the back button is hidden then, and this test
        // covers the key.
        if (m_trail.position > 0 && !m_done) {
            goBack();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
    QWidget::keyPressEvent(event);
}

void StepperSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    setFocus(Qt::OtherFocusReason);
}

// With the focus on the sheet itself, Tab enters the body at the selected card, or at its first
// usable control if no card is selected. The focus chain is a ring through the whole window, so
// widgets outside the body are skipped and the walk ends when it is back at the body. Otherwise
// Qt's normal order applies.
bool StepperSheet::focusNextPrevChild(bool next)
{
    if (next && m_body && QApplication::focusWidget() == this) {
        QWidget* first = nullptr;
        for (QWidget* each = m_body->nextInFocusChain(); each && each != m_body; each = each->nextInFocusChain()) {
            if (!m_body->isAncestorOf(each) || !(each->focusPolicy() & Qt::TabFocus) || !each->isVisible()
                || !each->isEnabled())
                continue;
            if (const auto* card = qobject_cast<const ChoiceCard*>(each); card && card->isSelected()) {
                first = each;
                break;
            }
            if (!first)
                first = each;
        }
        if (first) {
            first->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// Brings the widgets in line with the fields and can be called at any time after construction. The
// trail's width limit grows with its steps: four give 4 * 130 + 60 = 580, unless its titles need
// more.
void StepperSheet::refresh()
{
    const bool summary = m_trail.isSummary();
    m_trailView->setTrail(m_trail.trail(), m_trail.position);
    // The trail stays compact on a wide sheet, but never narrower than its
    // titles need.
    m_trailView->setMaximumWidth(
        std::max(m_trailView->minimumSizeHint().width(), int(m_trail.steps.size() * 130 + 60)));
    const auto step = m_trail.current();
    m_heading->setText(step ? step->question : m_summaryQuestion);
    m_heading->setAccessibleName(m_trail.accessibilityLabel());

    m_back->setVisible(!m_done && m_trail.position > 0);
    m_cancel->setVisible(!m_done && m_trail.position == 0 && m_canCancel);

    // A trail of a single step shows no progress until its summary, where the owner's label, if
    // set, replaces the count.
    const bool showsProgress = summary || m_trail.steps.size() > 1;
    m_progress->setVisible(showsProgress);
    m_progress->setText(summary && m_summaryLabel ? *m_summaryLabel : m_trail.progressLabel());

    m_problemBox->setVisible(m_problemText.has_value());
    if (m_problemText) {
        m_problem->setText(*m_problemText);
        m_problem->setToolTip(*m_problemText);
    }
    // Must follow setText() above, since it measures the text the label holds.
    updateProblemNote();
    m_problemLink->setVisible(m_problemAction.has_value());
    if (m_problemAction) {
        m_problemLink->setText(m_problemAction->title);
        m_problemLink->updateGeometry();
    }
    m_spinner->setVisible(m_busy);

    m_finish->setVisible(summary);
    if (m_finish->text() != m_finishTitle) {
        m_finish->setText(m_finishTitle);
        m_finish->updateGeometry();
    }
    // Finishing is blocked while busy, and Return with it, because trailingClicked() leaves a
    // disabled button alone. Being busy does not block moving between steps.
    m_finish->setEnabled(m_trail.canFinish() && !m_busy && !m_finishDisabled);
    m_advance->setVisible(!summary && !m_hidesAdvance);
    m_advance->setText(m_trail.canSkip() ? QStringLiteral("Überspringen") : QStringLiteral("Weiter"));
    m_advance->updateGeometry();
    m_advance->setEnabled(m_trail.canAdvance());

    if (m_bodyPosition != m_trail.position)
        replaceBody();
}

void StepperSheet::replaceBody()
{
    // A negative position means no body has been built before, so the first one appears without a
    // transition.
    const bool animate = m_bodyPosition >= 0;
    m_bodyPosition = m_trail.position;
    // Taken out and cleared at once, so a requested curve serves one change of body even if the
    // code below returns early.
    const std::optional<Curve> asked = std::exchange(m_nextTransition, std::nullopt);
    if (m_body) {
        // The focus on an answer of the step that goes comes back to the
        // sheet, so Return and the arrows go on working and Tab finds the
        // new step's answers; hiding would hand it to whatever comes next.
        if (m_body->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        // Deletion waits for the event loop because the change of step may come from a control
        // inside this body, whose handler is still running.
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_content)
        m_body = m_content(m_trail.current());
    if (!m_body)
        return;
    m_body->setParent(m_bodyHolder);
    // Index 1 puts the body between the heading and the problem note.
    m_bodyLayout->insertWidget(1, m_body);
    // Changing the parent makes a widget invisible, so on a visible sheet the body has to be shown
    // explicitly.
    if (isVisible())
        m_body->show();
    if (!animate)
        return;
    // The new body fades in; it slides in from the side it comes from,
    // or only cross-fades under reduce motion.
    const Curve curve = asked ? *asked : Motion::pick(Motion::smooth);
    m_lastTransitionMs = curve.durationMs;
    // Without a duration no effect is installed, so the new body is fully opaque at once.
    if (curve.durationMs <= 0) {
        m_transition.stop();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(m_body);
    effect->setOpacity(0);
    m_body->setGraphicsEffect(effect);
    // Stops a transition still running from a quick earlier step before its values are set anew,
    // so the fade starts from 0 for this body.
    m_transition.stop();
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(curve.durationMs);
    m_transition.setEasingCurve(curve.curve);
    m_transition.start();
}

} // namespace quorvel
