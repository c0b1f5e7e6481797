/*
 * Shows the sign-in state as one or two rows and swaps them when the model reports another
 * address. follow() compares the model's address with the one shown and calls rebuild() only on a
 * difference; rebuild() discards the frames and builds the form that fits. The sign-out question
 * is a dialog that does not block: its answer goes to the model, and the rows change only through
 * follow().
 */
#include "Quorvel/SettingsView/AccountRow.h"

#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

QString AccountRow::signOutQuestion()
{
    return QStringLiteral("Vom Quorvel-Konto abmelden?");
}

AccountRow::AccountRow(MakerAccountModel* account, std::function<void()> signIn, std::function<void()> deleteAccount,
                       QWidget* parent)
    : QWidget(parent), m_account(account), m_signInAction(std::move(signIn)), m_deleteAction(std::move(deleteAccount))
{
    setObjectName(QStringLiteral("AccountRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without a model there is nothing to follow, and the widget stays in its signed-out form.
    if (account)
        account->connectSignInChanges(this, [this] { follow(); });
    follow();
}

void AccountRow::follow()
{
    const std::optional<QString> email = m_account ? m_account->accountReading().email : std::nullopt;
    // Signed out, both addresses are empty on the first call, so without m_built the constructor
    // would leave the widget without rows. An unchanged address also leaves an open question
    // alone.
    if (m_built && email == m_shownEmail)
        return;
    m_shownEmail = email;
    rebuild();
}

void AccountRow::rebuild()
{
    // A question about an account that is gone or changed answers nothing.
    if (m_question)
        m_question->close();
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (SettingsRowFrame* frame : std::as_const(m_frames)) {
        // Deletion is deferred because this may run inside a click on a button of the frame. Until
        // then the frame still exists, so it has to leave the layout and be hidden right away.
        column->removeWidget(frame);
        frame->hide();
        frame->deleteLater();
    }
    m_frames.clear();
    m_accountRow = nullptr;
    m_deletionRow = nullptr;
    m_signIn = nullptr;
    m_signOut = nullptr;
    m_delete = nullptr;
    m_built = true;

    const auto add = [this, column](PlaceRow* row) {
        auto* frame = new SettingsRowFrame(row, m_frames.isEmpty(), this);
        column->addWidget(frame);
        m_frames.append(frame);
        if (isVisible())
            frame->show();
    };
    if (m_shownEmail) {
        auto* signOut = new SettingsButton(QStringLiteral("Abmelden …"));
        signOut->setObjectName(QStringLiteral("signOut"));
        m_signOut = signOut;
        connect(signOut, &QAbstractButton::clicked, this, &AccountRow::askSignOut);
        m_accountRow = new PlaceRow(QStringLiteral("Quorvel-Konto"), *m_shownEmail,
                                    SettingsStatus{QStringLiteral("Angemeldet"), StatusPill::Style::ok}, signOut);
        add(m_accountRow);

        auto* remove = new SettingsButton(QStringLiteral("Löschen …"), true);
        remove->setObjectName(QStringLiteral("deleteAccount"));
        m_delete = remove;
        connect(remove, &QAbstractButton::clicked, this, [this] {
            // Calling an empty std::function throws, so without an action the button does nothing.
            if (m_deleteAction)
                m_deleteAction();
        });
        m_deletionRow = new PlaceRow(QStringLiteral("Konto löschen"),
                                     QStringLiteral("Fotos, Bibliothek und Sterne bleiben"), std::nullopt, remove);
        add(m_deletionRow);
    } else {
        auto* signIn = new SettingsButton(QStringLiteral("Anmelden …"));
        signIn->setObjectName(QStringLiteral("signIn"));
        m_signIn = signIn;
        connect(signIn, &QAbstractButton::clicked, this, [this] {
            if (m_signInAction)
                m_signInAction();
        });
        m_accountRow =
            new PlaceRow(QStringLiteral("Quorvel-Konto"), QString(),
                         SettingsStatus{QStringLiteral("Nicht angemeldet"), StatusPill::Style::neutral}, signIn);
        add(m_accountRow);
    }
}

// The QPointer empties itself once the closed box is deleted, so nothing resets it by hand.
bool AccountRow::confirmsSignOut() const
{
    return !m_question.isNull();
}

QMessageBox* AccountRow::signOutDialog() const
{
    return m_question;
}

void AccountRow::askSignOut()
{
    if (m_question)
        m_question->close();
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("AccountSignOutConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(signOutQuestion());
    QPushButton* signOut = box->addButton(QStringLiteral("Abmelden"), QMessageBox::DestructiveRole);
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    m_question = box;
    // The answer comes after this method has returned, so the handler keeps its own pointer and
    // tests it then. A box closed by rebuild() ends there too, but with "Abmelden" not clicked,
    // and signs nobody out.
    MakerAccountPointer account = m_account;
    connect(box, &QMessageBox::finished, this, [box, signOut, account] {
        if (box->clickedButton() != signOut || !account)
            return;
        // Signed out here at once; the service's answer is not shown, the
        // rows follow the model.
        account->signOut();
    });
    box->open();
}

} // namespace quorvel
