/*
 * Invites the user to sign in to Unsplash and starts the sign-in from its button. Changes of the
 * sign-in, the account and the stored access key all lead to refresh(), which updates the one
 * lasting button and replaces the text block around it when the hint has changed.
 */
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include <QVBoxLayout>

namespace quorvel {

UnsplashSignInNote::UnsplashSignInNote(UnsplashStudioModel* model, UnsplashService* unsplash, QString purpose,
                                       QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash), m_purpose(std::move(purpose))
{
    setObjectName(QStringLiteral("UnsplashSignInNote"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_button = new PrimaryButton(QStringLiteral("Mit Unsplash anmelden …"), this);
    m_button->setObjectName(QStringLiteral("unsplashSignIn"));
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Asked again at the click, since the button's state dates from the last refresh().
        if (m_unsplash && m_unsplash->canSignIn(accountSignedIn()))
            m_unsplash->signIn();
    });
    if (m_model)
        m_model->connectSignInChanges(this, [this] { refresh(); });
    if (m_unsplash) {
        connect(m_unsplash, &UnsplashService::isSigningInChanged, this, &UnsplashSignInNote::refresh);
        connect(m_unsplash, &UnsplashService::storedAccessKeyChanged, this, &UnsplashSignInNote::refresh);
    }
    // The first call also creates the empty state, which is null until then.
    refresh();
}

QString UnsplashSignInNote::detail(const QString& purpose, const QString& hint)
{
    return purpose + QStringLiteral(" geht nur mit deiner Anmeldung bei Unsplash. ") + hint + QLatin1Char('.');
}

bool UnsplashSignInNote::accountSignedIn() const
{
    return m_model && m_model->isAccountSignedIn();
}

void UnsplashSignInNote::refresh()
{
    const bool account = accountSignedIn();
    const bool signingIn = m_unsplash && m_unsplash->isSigningIn();
    // Button text and state are set before the early return below, because they can change while
    // the hint stays the same.
    m_button->setText(signingIn ? QStringLiteral("Warte auf Unsplash …") : QStringLiteral("Mit Unsplash anmelden …"));
    m_button->setEnabled(m_unsplash && m_unsplash->canSignIn(account));

    const QString detail =
        UnsplashSignInNote::detail(m_purpose, m_unsplash ? m_unsplash->signInHint(account) : QString());
    if (m_state && detail == m_detail)
        return;
    // The empty state takes its texts once: a changed hint builds it anew
    // around the same button.
    m_detail = detail;
    EmptyState* old = m_state;
    if (old) {
        // Taken back from the old block first; as its child the button would be deleted along with
        // it.
        m_button->setParent(this);
        old->hide();
        m_column->removeWidget(old);
        old->deleteLater();
    }
    m_state = new EmptyState(QStringLiteral("Mit Unsplash anmelden."), m_detail, std::nullopt, m_button, this);
    m_column->addWidget(m_state);
    m_state->show();
    // Changing a widget's parent hides it, so the button has to be shown again.
    m_button->show();
}

} // namespace quorvel
