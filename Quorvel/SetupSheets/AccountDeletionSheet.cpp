/*
 * Leads the user through deleting an account: pages of points about what goes and what stays, then
 * a summary whose card must be chosen before the request can be sent. The stepper frame asks
 * page() for its widgets and reports moves, finish and cancel back to the sheet. finish() sends
 * the request, and setOutcome() takes the answer, either replacing the summary's content with the
 * result or putting a message under the card. follow() copies the sheet's state to the frame and
 * the card, so a change to the trail, the confirmation or the outcome has to be followed by a call
 * to it.
 */
#include "Quorvel/SetupSheets/AccountDeletionSheet.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/RunDetached.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QThread>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::AccountDeletion;
using kelvast::AccountDeletionOutcome;
using kelvast::StepTrail;

namespace detail_accountdeletionsheet {

// Q_ASSERT expands to nothing in builds without debug checks, so this states the thread rule and
// enforces it only where asserts are on.
void onGuiThread()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

constexpr int panelRadius = 16;

} // namespace detail_accountdeletionsheet

// ---- The points ----------------------------------------------------------------

DeletionPoints::DeletionPoints(QList<AccountDeletion::Point> points, QWidget* parent)
    : QWidget(parent), m_points(std::move(points))
{
    setObjectName(QStringLiteral("DeletionPoints"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 4);
    column->setSpacing(0);
    // std::as_const keeps the loop from detaching the shared list, which would copy it.
    for (const AccountDeletion::Point& point : std::as_const(m_points)) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("point:") + point.title);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 14, 0, 14);
        line->setSpacing(14);

        // The symbol sits one point lower than the title's line.
        auto* symbolBox = new QWidget(row);
        auto* symbolColumn = new QVBoxLayout(symbolBox);
        symbolColumn->setContentsMargins(0, 1, 0, 0);
        symbolColumn->setSpacing(0);
        auto* symbol = new SymbolGlyph(point.symbol, 18, Palette::ink(), QSize(26, 22), symbolBox);
        symbolColumn->addWidget(symbol);
        // The fixed width lines the titles up whatever the glyph's shape: margin 20, symbol 26 and
        // spacing 14 start every text 60 pixels from the panel's edge.
        symbolBox->setFixedWidth(26);
        hideFromAccessibility(symbolBox);
        line->addWidget(symbolBox, 0, Qt::AlignTop);

        auto* texts = new QWidget(row);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(3);
        QLabel* title = makeLabel(point.title, Font::text(17, Font::Weight::semibold), Palette::ink(), texts);
        title->setObjectName(QStringLiteral("title"));
        title->setWordWrap(true);
        textColumn->addWidget(title);
        QLabel* detail = makeLabel(point.detail, Font::text(14), Palette::inkMuted(), texts);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setWordWrap(true);
        textColumn->addWidget(detail);
        // The stretch gives the texts all the width the symbol leaves, which is the width their
        // labels wrap to.
        line->addWidget(texts, 1, Qt::AlignTop);

        // One element for the screen reader: title and detail together.
        hideFromAccessibility(texts);
        // A title "A" with detail "B" reads "A, B"; without a detail the comma is dropped too.
        row->setAccessibleName(point.detail.isEmpty() ? point.title
                                                      : point.title + QStringLiteral(", ") + point.detail);
        column->addWidget(row);
        // Kept in display order, since paintEvent() draws its dividers from the rows' positions.
        m_rows.append(row);
    }
}

// A parent paints before its children, so the panel and the dividers lie beneath the rows.
void DeletionPoints::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), detail_accountdeletionsheet::panelRadius,
                         detail_accountdeletionsheet::panelRadius);
    painter.fillPath(panel, Palette::well());
    // Without antialiasing the one-pixel dividers stay sharp; only the rounded corners need it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Starts at the second row, so dividers appear only between rows: three rows get two, and one
    // or none gets none. The rows are direct children, so their geometry is already in this
    // widget's coordinates.
    for (qsizetype i = 1; i < m_rows.size(); ++i) {
        const QRect row = m_rows.at(i)->geometry();
        painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), Palette::hairline());
    }
}

// ---- The sheet -----------------------------------------------------------------

QList<AccountDeletion::Point> AccountDeletionSheet::resultPoints(const QString& email)
{
    return {{QStringLiteral("checkmark.circle.fill"), email, QStringLiteral("Gelöscht.")},
            {QStringLiteral("photo.on.rectangle"), QStringLiteral("Alles andere"), AccountDeletion::doneDetail()}};
}

// A null account is accepted: the sheet can still be paged through, but finish() then sends
// nothing.
AccountDeletionSheet::AccountDeletionSheet(MakerAccountModel* account, AccountDeletion deletion,
                                           std::function<void()> signIn, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_account(account), m_deletion(std::move(deletion)), m_signIn(std::move(signIn)),
      m_dismiss(std::move(dismiss)), m_trail(AccountDeletion::trail())
{
    detail_accountdeletionsheet::onGuiThread();
    setObjectName(QStringLiteral("AccountDeletionSheet"));
    setWindowTitle(QStringLiteral("Konto löschen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stepper = new StepperSheet(
        QStringLiteral("Konto löschen"), m_trail, AccountDeletion::confirmTitle(), m_deletion.question(), sheetWidth,
        sheetHeight, [this](const std::optional<StepTrail::Step>& step) { return page(step); }, this);
    m_stepper->setHidesAdvance(false);
    m_stepper->setCanCancel(true);
    // The frame's wish to change step goes through move(), which can turn it down.
    m_stepper->setTrailSetter([this](const StepTrail& next) { move(next); });
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::finishRequested, this, &AccountDeletionSheet::finish);
    connect(m_stepper, &StepperSheet::cancelRequested, this, [this] {
        // Calling an empty std::function throws, so each callback is tested before use.
        if (m_dismiss)
            m_dismiss();
    });
    if (account)
        account->connectBusyChanges(this, [this] { follow(); });
    // A call made while the frame was being built returned early, so the first state reaches the
    // frame here.
    follow();
}

// Read from the account each time instead of being remembered, so it cannot drift from the
// account's own state. Without an account it is false.
bool AccountDeletionSheet::isBusy() const
{
    return m_account && m_account->accountReading().busy;
}

ChoiceCard* AccountDeletionSheet::confirmCard() const
{
    return m_card;
}

QLabel* AccountDeletionSheet::messageLabel() const
{
    return m_message;
}

QAbstractButton* AccountDeletionSheet::signInButton() const
{
    return m_signInButton;
}

QPropertyAnimation* AccountDeletionSheet::outcomeAnimation() const
{
    return m_outcomeAnimation;
}

// On a step's page the list is the body itself; on the result page it sits deeper inside the
// summary. Null while the card is shown.
DeletionPoints* AccountDeletionSheet::shownPoints() const
{
    QWidget* body = m_stepper->body();
    if (auto* points = qobject_cast<DeletionPoints*>(body))
        return points;
    return body ? body->findChild<DeletionPoints*>() : nullptr;
}

// Each call makes a new widget without a parent, so the caller has to take it over. No step means
// the summary, and a step with any other id ends up there as well.
QWidget* AccountDeletionSheet::page(const std::optional<StepTrail::Step>& step)
{
    if (step) {
        if (step->id == QLatin1String("removed"))
            return new DeletionPoints(m_deletion.removed);
        if (step->id == QLatin1String("kept"))
            return new DeletionPoints(m_deletion.kept);
    }
    // A summary page shown before is on its way out with its parts.
    m_summaryContent.clear();
    m_card.clear();
    m_messageBlock.clear();
    m_message.clear();
    m_signInButton.clear();
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("deletionSummary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Set before fillSummary(), which fills the widget this points to and does nothing without
    // one.
    m_summary = summary;
    fillSummary();
    return summary;
}

// Rebuilds only the inner content; the outer summary widget, which the frame was given, stays in
// place.
void AccountDeletionSheet::fillSummary()
{
    if (!m_summary)
        return;
    if (m_summaryContent) {
        // deleteLater() leaves the old content alive until the event loop runs again, so it is
        // taken out of the layout and hidden first. Otherwise it would show next to its
        // replacement until then.
        m_summary->layout()->removeWidget(m_summaryContent);
        m_summaryContent->hide();
        m_summaryContent->deleteLater();
    }
    auto* content = new QWidget(m_summary);
    m_summaryContent = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    if (isDeleted()) {
        column->addWidget(new DeletionPoints(resultPoints(m_deletion.email), content));
    } else {
        // The card starts from m_confirmed, so a choice made earlier survives leaving the summary
        // and coming back.
        auto* card = new ChoiceCard(AccountDeletion::confirmChoice(), AccountDeletion::confirmDetail(),
                                    QStringLiteral("trash"), m_confirmed, 96, nullptr, content);
        card->setObjectName(QStringLiteral("confirmDeletion"));
        card->setMaximumWidth(380);
        connect(card, &QAbstractButton::clicked, this, &AccountDeletionSheet::toggleConfirmed);
        m_card = card;
        // Up to 380 wide, on the leading edge.
        column->addWidget(card);
        // Built from the stored outcome, so a failure's message is there again when the summary is
        // reopened.
        if (QWidget* block = messageBlock(content))
            column->addWidget(block);
    }
    column->addStretch();
    m_summary->layout()->addWidget(content);
    // Qt keeps a child added to a visible parent hidden until it is shown. A summary fresh from
    // page() is not visible yet and brings its content along when it is shown.
    if (m_summary->isVisible())
        content->show();
    follow();
}

// The pointers are cleared first, so a null result leaves none of them on an earlier block. Null
// means there is no outcome yet or the outcome has no text; placing the block is up to the caller.
QWidget* AccountDeletionSheet::messageBlock(QWidget* parent)
{
    m_messageBlock.clear();
    m_message.clear();
    m_signInButton.clear();
    if (!m_outcome)
        return nullptr;
    const std::optional<QString> text = kelvast::accountDeletionOutcome::message(*m_outcome);
    if (!text)
        return nullptr;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("deletionMessage"));
    block->setAccessibleName(*text);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* message = makeLabel(*text, Font::text(15), Palette::alert(), block);
    message->setWordWrap(true);
    column->addWidget(message);
    if (*m_outcome == AccountDeletionOutcome::needsSignIn) {
        auto* again = new SecondaryButton(QStringLiteral("Neu anmelden …"), block);
        again->setObjectName(QStringLiteral("signInAgain"));
        connect(again, &QAbstractButton::clicked, this, &AccountDeletionSheet::signInAgain);
        column->addWidget(again, 0, Qt::AlignLeft);
        m_signInButton = again;
    }
    m_messageBlock = block;
    m_message = message;
    return block;
}

void AccountDeletionSheet::move(const StepTrail& next)
{
    detail_accountdeletionsheet::onGuiThread();
    // The request is seen to its end where it was started.
    if (isBusy())
        return;
    // Compared before m_trail is replaced, as afterwards the two would always be equal. A trail at
    // the same position is taken over without being marked read.
    const bool moved = next.position != m_trail.position;
    m_trail = next;
    // Reading a page is all its step asks.
    if (moved)
        m_trail.markRead();
    m_stepper->setTrail(m_trail);
    follow();
}

// A second click takes the confirmation back, and follow() then disables the finish button again.
void AccountDeletionSheet::toggleConfirmed()
{
    if (isBusy() || isDeleted())
        return;
    m_confirmed = !m_confirmed;
    follow();
}

void AccountDeletionSheet::finish()
{
    detail_accountdeletionsheet::onGuiThread();
    // The same button closes the sheet once the account is deleted and sends the request before
    // that.
    if (isDeleted()) {
        if (m_dismiss)
            m_dismiss();
        return;
    }
    // follow() already disables the button without a confirmation, but the conditions are tested
    // here too, so a finish signal arriving by another way sends no request.
    if (!m_account || isBusy() || !m_confirmed)
        return;
    // Nothing is reset before the request: a failure's message stays until
    // the new outcome replaces it.
    QPointer<AccountDeletionSheet> self(this);
    kelvast::whenFinished(m_account.object(), m_account->deleteAccount(),
                          [self](const QFuture<AccountDeletionOutcome>& future) {
                              // result() needs a result to be present, so a cancelled or empty
                              // future leaves the sheet as it was.
                              if (self && !future.isCanceled() && future.resultCount() > 0)
                                  self->setOutcome(future.result());
                          });
}

void AccountDeletionSheet::setOutcome(AccountDeletionOutcome outcome)
{
    // Stored first, because messageBlock() reads the outcome from here.
    m_outcome = outcome;
    QWidget* arrived = nullptr;
    if (m_summary) {
        if (outcome == AccountDeletionOutcome::deleted || !m_summaryContent) {
            fillSummary();
            arrived = m_summaryContent;
        } else {
            // The cast holds because fillSummary() gives the content a QVBoxLayout.
            auto* column = static_cast<QVBoxLayout*>(m_summaryContent->layout());
            if (m_messageBlock) {
                column->removeWidget(m_messageBlock);
                m_messageBlock->hide();
                m_messageBlock->deleteLater();
            }
            if (QWidget* block = messageBlock(m_summaryContent)) {
                // The card is at index 0 and, with the old message removed, the stretch is at 1.
                // Inserting at 1 puts the block between them; appended, it would land below the
                // stretch at the bottom.
                column->insertWidget(1, block);
                if (m_summaryContent->isVisible())
                    block->show();
                arrived = block;
            }
        }
    }
    follow();
    // Stays null when no summary exists or the outcome brought no block, and then nothing fades.
    if (arrived)
        fadeIn(arrived);
    // Spoken even if the summary is not there to show it; the sheet itself then stands in for the
    // missing block.
    if (const std::optional<QString> text = kelvast::accountDeletionOutcome::message(outcome))
        Announce::text(m_messageBlock ? m_messageBlock.data() : static_cast<QWidget*>(this), *text);
}

void AccountDeletionSheet::fadeIn(QWidget* widget)
{
    // The widget owns the effect once it is set. Starting at opacity 0 keeps the new content from
    // flashing up before the fade.
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    QPropertyAnimation* animation = motionAnimation(effect, "opacity", 1.0, Motion::smooth);
    m_outcomeAnimation = animation;
    QPointer<QWidget> target(widget);
    // The effect is removed at the end so the widget paints directly again. The comparison leaves
    // alone any effect that was set in the meantime.
    connect(animation, &QPropertyAnimation::finished, widget, [target, effect] {
        if (target && target->graphicsEffect() == effect)
            target->setGraphicsEffect(nullptr);
    });
}

void AccountDeletionSheet::signInAgain()
{
    detail_accountdeletionsheet::onGuiThread();
    if (!m_account) {
        if (m_signIn)
            m_signIn();
        return;
    }
    QPointer<AccountDeletionSheet> self(this);
    // Signing in is requested only after signing out has finished. The future is not examined, so
    // the callback does not depend on how signing out went.
    kelvast::whenFinished(m_account.object(), m_account->signOut(), [self](const QFuture<void>&) {
        if (self && self->m_signIn)
            self->m_signIn();
    });
}

void AccountDeletionSheet::follow()
{
    // The frame asks for its first page while it is being built.
    if (!m_stepper)
        return;
    const bool busy = isBusy();
    const bool deleted = isDeleted();
    m_stepper->setBusy(busy);
    m_stepper->setFinishTitle(deleted ? QStringLiteral("Fertig") : AccountDeletion::confirmTitle());
    m_stepper->setSummaryQuestion(deleted ? AccountDeletion::doneSentence() : m_deletion.question());
    // Before deletion the button needs the confirmation; afterwards it is enabled regardless, as
    // it then closes the sheet.
    m_stepper->setFinishDisabled(!deleted && !m_confirmed);
    m_stepper->setDone(deleted);
    m_stepper->setSummaryLabel(deleted ? QStringLiteral("Gelöscht") : QStringLiteral("Bestätigung"));
    // There is no card until a summary has been built. While the request runs the card is
    // disabled, so the choice cannot change under it.
    if (m_card) {
        m_card->setSelected(m_confirmed);
        m_card->setEnabled(!busy);
    }
    // Escape and the window's close wait for the request.
    setProperty(SetupSheetDialog::dismissDisabledProperty, busy);
}

} // namespace quorvel
