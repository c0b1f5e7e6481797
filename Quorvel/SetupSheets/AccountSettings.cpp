/*
 * Signs a user in through an address page, a code page and a summary, while the account model
 * holds the state and runs the requests. AccountSetupSheet owns the trail and the typed texts;
 * page() builds the page the StepperSheet frame asks for and hands it those texts, and the pages
 * report edits back by signal. A request that succeeds runs the page's callback, which ends in
 * answerAndAdvance(). Model changes arrive through follow() or rebuild(), which read the account
 * again. A request can outlast the page that started it, so its continuation holds a QPointer.
 */
#include "Quorvel/SetupSheets/AccountSettings.h"

#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/RunDetached.h"
#include "library/SetupFlow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::StepTrail;

namespace detail_accountsettings {

void onGuiThread()
{
    // Q_ASSERT is compiled out of release builds, so this documents and checks the rule in debug
    // builds and does not reroute a call from another thread.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

// Both ids have to match the step ids of SetupFlow::account(): page() picks the page by them and
// the trail records its answers under them.
const QString emailID = QStringLiteral("email");
const QString codeID = QStringLiteral("code");

bool succeeded(const QFuture<bool>& future)
{
    // The order matters: a cancelled or failed future may hold no result, and result() must not be
    // asked for one then. A finished future with the value false also counts as not succeeded.
    return !future.isCanceled() && future.resultCount() > 0 && future.result();
}

} // namespace detail_accountsettings

// ---- The address step ----------------------------------------------------------

AccountEmailStep::AccountEmailStep(MakerAccountModel* account, const QString& email, bool isPrimary,
                                   std::function<void()> sent, QWidget* parent)
    : QWidget(parent), m_account(account), m_email(email), m_sent(std::move(sent))
{
    setObjectName(QStringLiteral("AccountEmailStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    m_field = new BigTextField(
        QStringLiteral("name@beispiel.de"), m_email, 28, [this] { send(); }, this);
    m_field->setAccessibleName(QStringLiteral("E-Mail"));
    m_field->field()->setAccessibleName(QStringLiteral("E-Mail"));
    m_field->field()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(m_field);
    // The signal lets the sheet keep its own copy of the address, so a page built again later
    // starts with what was typed before.
    connect(m_field, &BigTextField::textEdited, this, [this](const QString& typed) {
        m_email = typed;
        follow();
        emit emailChanged(typed);
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    const QString title = QStringLiteral("Code schicken");
    if (isPrimary)
        m_send = new PrimaryButton(title, this);
    else
        m_send = new SecondaryButton(title, this);
    m_send->setObjectName(QStringLiteral("sendCode"));
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    m_hint = makeLabel(QStringLiteral("Kein Passwort. Neu hier? Das Konto entsteht beim ersten Code."), Font::text(13),
                       Palette::inkMuted(), this);
    m_hint->setWordWrap(true);
    row->addWidget(m_hint, 1, Qt::AlignVCenter);
    column->addLayout(row);
    column->addStretch();
    connect(m_send, &QAbstractButton::clicked, this, &AccountEmailStep::send);

    if (account)
        account->connectBusyChanges(this, [this] { follow(); });
    // Sets the button's first state; later changes come from typing, setEmail() and the model's
    // busy signal.
    follow();
}

// The owner's way to set the address. It emits no emailChanged itself, since the owner already
// knows the text; the button is brought in line by hand.
void AccountEmailStep::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    m_field->setText(email);
    follow();
}

void AccountEmailStep::follow()
{
    // Without a model the button stays disabled for good, so the page can be shown but sends
    // nothing. Any non-empty text enables it; whether it is an address is left to the model.
    m_send->setEnabled(m_account && !m_email.isEmpty() && !m_account->accountReading().busy);
}

void AccountEmailStep::send()
{
    detail_accountsettings::onGuiThread();
    // Return sends only what the button would.
    if (!m_account || !m_send->isEnabled())
        return;
    // The page may be replaced or the sheet closed before the request ends. The continuation
    // therefore checks the pointer before it touches the step.
    QPointer<AccountEmailStep> self(this);
    // The address as typed: the model trims, lowercases and judges it.
    kelvast::whenFinished(m_account.object(), m_account->requestCode(m_email), [self](const QFuture<bool>& future) {
        // A refused or cancelled request leaves the page as it is; m_sent, which moves the sheet
        // on to the code, runs after a success alone.
        if (self && detail_accountsettings::succeeded(future) && self->m_sent)
            self->m_sent();
    });
}

// ---- The code step -------------------------------------------------------------

QString AccountCodeStep::sentLine(const std::optional<QString>& pendingEmail)
{
    return QStringLiteral("Wir haben ihn an ") + pendingEmail.value_or(QStringLiteral("deine Adresse"))
        + QStringLiteral(" geschickt.");
}

AccountCodeStep::AccountCodeStep(MakerAccountModel* account, const QString& code, std::function<void()> signedIn,
                                 QWidget* parent)
    : QWidget(parent), m_account(account), m_code(code), m_signedIn(std::move(signedIn))
{
    setObjectName(QStringLiteral("AccountCodeStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // rebuild() casts layout() to the column made above, so the column has to be installed first.
    rebuild();
    if (account)
        account->connectAccountChanges(this, [this] { follow(); });
}

// Replaces the whole content by one of two forms: the card for a signed-in account, or the line,
// the boxes and the resend link. The unused form's pointers stay null, which is why follow() and
// confirm() test them.
void AccountCodeStep::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (m_content) {
        column->removeWidget(m_content);
        m_content->hide();
        // Deleted later, not at once: a rebuild can be reached from a signal of a widget inside
        // this content, which must survive until its handler returns.
        m_content->deleteLater();
    }
    m_line = nullptr;
    m_boxes = nullptr;
    m_resend = nullptr;
    m_card = nullptr;
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(22);
    column->addWidget(m_content);

    const std::optional<QString> email = m_account ? m_account->accountReading().email : std::nullopt;
    // Has to be stored before follow() runs at the end. follow() calls rebuild() when this flag
    // and the model disagree, so a stale flag would make the two call each other without end.
    m_showsSignedIn = email.has_value();
    if (email) {
        // Signed in meanwhile: nothing is left to type.
        m_card = new ChoiceCard(QStringLiteral("Angemeldet"), *email, QStringLiteral("checkmark.circle.fill"), true, 96,
                                nullptr, m_content);
        m_card->setMaximumWidth(360);
        // Up to 360 wide, on the leading edge.
        content->addWidget(m_card);
    } else {
        m_line = makeLabel(sentLine(m_account ? m_account->accountReading().pendingEmail : std::nullopt),
                           Font::text(15), Palette::inkMuted(), m_content);
        m_line->setWordWrap(true);
        m_line->setObjectName(QStringLiteral("sentLine"));
        content->addWidget(m_line);
        m_boxes = new CodeBoxes(m_code, m_content);
        content->addWidget(m_boxes, 0, Qt::AlignLeft);
        connect(m_boxes, &CodeBoxes::codeChanged, this, [this](const QString& typed) {
            m_code = typed;
            emit codeChanged(typed);
        });
        connect(m_boxes, &CodeBoxes::completed, this, &AccountCodeStep::confirm);
        auto* resend = new LinkButton(QStringLiteral("Neuen Code schicken"), false, m_content);
        resend->setObjectName(QStringLiteral("resendCode"));
        m_resend = resend;
        content->addWidget(resend, 0, Qt::AlignLeft);
        connect(resend, &QAbstractButton::clicked, this, &AccountCodeStep::resend);
    }
    content->addStretch();
    // Qt does not show a child by itself when it is added to a parent that is already visible. On
    // the first build the parent is still hidden and shows its children along with itself.
    if (isVisible())
        m_content->show();
    follow();
}

void AccountCodeStep::follow()
{
    const std::optional<QString> email = m_account ? m_account->accountReading().email : std::nullopt;
    // The form changes only when the signed-in state flips. Example: built while signed out the
    // flag is false; once the model has an address, true != false rebuilds, and the follow()
    // inside that rebuild finds both true and carries on.
    if (email.has_value() != m_showsSignedIn) {
        rebuild();
        return;
    }
    // No model counts as busy, which keeps the boxes and the link disabled.
    const bool busy = !m_account || m_account->accountReading().busy;
    const std::optional<QString> pending = m_account ? m_account->accountReading().pendingEmail : std::nullopt;
    if (m_line)
        m_line->setText(sentLine(pending));
    if (m_boxes)
        m_boxes->setEnabled(!busy);
    // A new code goes to the pending address, so without one there is nowhere to send it.
    if (m_resend)
        m_resend->setEnabled(!busy && pending.has_value());
}

void AccountCodeStep::setCode(const QString& code)
{
    m_code = code;
    // Skips boxes that already show this code, so an echo of what the user just typed does not set
    // them again.
    if (m_boxes && m_boxes->code() != code)
        m_boxes->setCode(code);
}

// For changes the step makes itself. The signal carries the new code to the sheet's copy, which a
// plain setCode() would leave holding the old digits.
void AccountCodeStep::changeCode(const QString& code)
{
    setCode(code);
    emit codeChanged(code);
}

void AccountCodeStep::confirm(const QString& code)
{
    detail_accountsettings::onGuiThread();
    // A code completed while another request runs is ignored, so two sign-ins are not started side
    // by side.
    if (!m_account || m_account->accountReading().busy)
        return;
    QPointer<AccountCodeStep> self(this);
    kelvast::whenFinished(m_account.object(), m_account->confirm(code), [self](const QFuture<bool>& future) {
        if (!self)
            return;
        if (detail_accountsettings::succeeded(future)) {
            if (self->m_signedIn)
                self->m_signedIn();
            return;
        }
        // Empty boxes for the next try, ready to type into.
        self->changeCode(QString());
        // The boxes are gone if the account got signed in by another way and the card took their
        // place.
        if (self->m_boxes)
            self->m_boxes->setFocused(true);
    });
}

void AccountCodeStep::resend()
{
    detail_accountsettings::onGuiThread();
    if (!m_account || m_account->accountReading().busy || !m_account->accountReading().pendingEmail)
        return;
    // Empties the boxes before the request goes out, so digits from the earlier mail are not mixed
    // with the new code.
    changeCode(QString());
    // A failure is the model's problem line; the step stays where it is.
    m_account->requestCode(m_account->accountReading().pendingEmail.value_or(QString()));
}

// ---- The summary ---------------------------------------------------------------

AccountSummary::AccountSummary(MakerAccountModel* account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("AccountSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    if (account)
        account->connectSignInChanges(this, [this] { rebuild(); });
}

QString AccountSummary::title() const
{
    return m_title;
}

void AccountSummary::rebuild()
{
    const QString title =
        (m_account ? m_account->accountReading().email : std::nullopt).value_or(QStringLiteral("Quorvel-Konto"));
    // A sign-in change that leaves the title alone keeps the card. The test for m_card lets the
    // first call through, when there is no card to keep.
    if (m_card && title == m_title)
        return;
    m_title = title;
    if (m_card) {
        layout()->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new SummaryCard(m_title, std::nullopt, QStringLiteral("person.crop.circle.badge.checkmark"), {}, {},
                             std::nullopt, this);
    layout()->addWidget(m_card);
    if (isVisible())
        m_card->show();
}

// ---- The sheet -----------------------------------------------------------------

AccountSetupSheet::AccountSetupSheet(MakerAccountModel* account, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_account(account), m_dismiss(std::move(dismiss)),
      m_trail(kelvast::SetupFlow::account(), QStringLiteral("Fertig"))
{
    detail_accountsettings::onGuiThread();
    setObjectName(QStringLiteral("AccountSetupSheet"));
    setWindowTitle(QStringLiteral("Quorvel-Konto"));
    // Signed in already: both steps count as answered and the sheet opens
    // on the summary.
    if (account && account->accountReading().signedIn()) {
        m_trail.answer(detail_accountsettings::emailID, true);
        m_trail.answer(detail_accountsettings::codeID, true);
        // The position after the last step is the summary: with two steps, 0 and 1, this goes to
        // 2.
        m_trail.go(m_trail.steps.size());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame can ask for its first page while it is being constructed, when m_stepper is still
    // null. page() therefore uses the account and the typed texts and leaves the frame alone.
    m_stepper = new StepperSheet(
        QStringLiteral("Quorvel-Konto"), m_trail, QStringLiteral("Fertig"), QStringLiteral("Du bist angemeldet."),
        sheetWidth, sheetHeight, [this](const std::optional<StepTrail::Step>& step) { return page(step); }, this);
    // The pages move on through their own requests, by answerAndAdvance(), so the frame's advance
    // control is not offered.
    m_stepper->setHidesAdvance(true);
    m_stepper->setCanCancel(true);
    m_stepper->setFinishDisabled(false);
    m_stepper->setSummaryLabel(QStringLiteral("Angemeldet"));
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::trailChanged, this, &AccountSetupSheet::moved);
    connect(m_stepper, &StepperSheet::finishRequested, this, &AccountSetupSheet::finish);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &AccountSetupSheet::cancel);
    if (account)
        account->connectAccountChanges(this, [this] { follow(); });
    follow();
}

// Builds a fresh page on every call and fills it from m_email or m_code, which is how typed text
// survives going back and forth. No step means the summary; an id without a page gives null.
QWidget* AccountSetupSheet::page(const std::optional<StepTrail::Step>& step)
{
    if (!step)
        return new AccountSummary(m_account);
    if (step->id == detail_accountsettings::emailID) {
        auto* email = new AccountEmailStep(m_account, m_email, true,
                                           [this] { answerAndAdvance(detail_accountsettings::emailID); });
        connect(email, &AccountEmailStep::emailChanged, this, [this](const QString& typed) { m_email = typed; });
        return email;
    }
    if (step->id == detail_accountsettings::codeID) {
        auto* code =
            new AccountCodeStep(m_account, m_code, [this] { answerAndAdvance(detail_accountsettings::codeID); });
        connect(code, &AccountCodeStep::codeChanged, this, [this](const QString& typed) { m_code = typed; });
        return code;
    }
    return nullptr;
}

AccountEmailStep* AccountSetupSheet::emailStep() const
{
    // The cast yields null while another page is shown, so callers have to test the result;
    // codeStep() and summary() work the same way.
    return qobject_cast<AccountEmailStep*>(m_stepper->body());
}

AccountCodeStep* AccountSetupSheet::codeStep() const
{
    return qobject_cast<AccountCodeStep*>(m_stepper->body());
}

AccountSummary* AccountSetupSheet::summary() const
{
    return qobject_cast<AccountSummary*>(m_stepper->body());
}

void AccountSetupSheet::moved(const StepTrail& trail)
{
    // Compared before m_trail is overwritten below, since the old position is needed. Going from 1
    // to 0 counts as a return to the address; a trail that stays at 0 does not and keeps the
    // model's state.
    const bool toAddress = trail.position != m_trail.position && trail.position == 0;
    m_trail = trail;
    // Back at the address while signed out: the code that was sent no
    // longer counts.
    if (toAddress && !(m_account && m_account->accountReading().signedIn())) {
        if (m_account)
            m_account->startOver();
        m_code.clear();
        // Takes back the address step's answer, so the trail shown next asks for the address
        // again.
        m_trail.answer(detail_accountsettings::emailID, false);
    }
    showTrail(m_trail);
}

void AccountSetupSheet::showTrail(const StepTrail& trail)
{
    m_trail = trail;
    // The frame gets only a trail that differs from its own. One it has just reported is not sent
    // back, unless moved() changed an answer in it.
    if (!(m_stepper->trail() == m_trail))
        m_stepper->setTrail(m_trail);
    follow();
}

void AccountSetupSheet::answerAndAdvance(const QString& id)
{
    detail_accountsettings::onGuiThread();
    // Works on a copy so that the answer and the move reach the frame as one trail. Answering the
    // address at position 0 lands on 1, answering the code at 1 lands on the summary.
    StepTrail next = m_trail;
    next.answer(id, true);
    // The frame slides to the next page with the step-change spring.
    if (next.canAdvance())
        next.position += 1;
    showTrail(next);
}

void AccountSetupSheet::follow()
{
    if (!m_stepper)
        return;
    const bool busy = m_account && m_account->accountReading().busy;
    m_stepper->setBusy(busy);
    m_stepper->setProblem(m_account ? m_account->accountReading().problem : std::nullopt);
    // Done needs both the sign-in and the summary: an account that gets signed in while a step is
    // still shown does not finish the sheet.
    m_stepper->setDone(m_account && m_account->accountReading().signedIn() && m_trail.isSummary());
}

void AccountSetupSheet::finish()
{
    leave();
}

void AccountSetupSheet::cancel()
{
    detail_accountsettings::onGuiThread();
    // Unlike finish(), a cancel also tells the model to start over, before the callback that may
    // close the sheet.
    if (m_account)
        m_account->startOver();
    leave();
}

void AccountSetupSheet::leave() const
{
    if (m_dismiss)
        m_dismiss();
}

} // namespace quorvel
