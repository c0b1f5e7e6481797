/*
 * Opens a popover in which the user either types an Unsplash user name or starts a sign-in. Each
 * change of the field is copied into the draft, and the buttons are re-evaluated from the draft
 * and the two account models. Confirming cleans the draft, stores it in the Unsplash model, closes
 * the popover, emits connected() and then starts the reading of the numbers. Storing the name can
 * make the surrounding section replace this row, so the later steps depend on its deletion being
 * deferred.
 */
#include "Quorvel/SettingsView/UnsplashConnectRow.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

UnsplashConnectRow::UnsplashConnectRow(MakerAccountModel* account, UnsplashAccountModel* unsplash, QWidget* parent)
    : PlaceRow(QStringLiteral("Unsplash"),
               QStringLiteral("Nicht verbunden · Aufrufe und Downloads deiner Fotos am Original"), std::nullopt,
               new SettingsButton(QStringLiteral("Verbinden …")), parent),
      m_account(account), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashConnectRow"));
    // The cast relies on trailing() returning the widget passed to the PlaceRow constructor above,
    // which is a SettingsButton.
    m_connect = static_cast<SettingsButton*>(trailing());
    m_connect->setObjectName(QStringLiteral("unsplashConnect"));
    connect(m_connect, &QAbstractButton::clicked, this, &UnsplashConnectRow::open);
}

QString UnsplashConnectRow::cleanedName(const QString& draft)
{
    // For example, " @mira_k " is trimmed to "@mira_k" and then becomes "mira_k". A lone "@"
    // becomes empty, which callers treat as no name.
    QString name = draft.trimmed();
    name.remove(QLatin1Char('@'));
    return name;
}

void UnsplashConnectRow::open()
{
    // An earlier popover is finished first, because the members below can track just one set of
    // controls.
    if (m_popover)
        m_popover->finish();
    m_draft.clear();
    m_popover = new Popover(this);
    m_popover->setObjectName(QStringLiteral("unsplashConnectPopover"));
    auto* inset = new QWidget(m_popover);
    inset->setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(popoverInset, popoverInset, popoverInset, popoverInset);
    column->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Dein Benutzername bei Unsplash"), inset);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Font::text(13, Font::Weight::semibold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::ink());
    title->setPalette(titlePalette);
    column->addWidget(title);

    m_field = new QLineEdit(inset);
    m_field->setObjectName(QStringLiteral("unsplashName"));
    m_field->setFont(Font::text(13));
    m_field->setPlaceholderText(QStringLiteral("wie in ") + UnsplashService::webHost() + QStringLiteral("/@name"));
    m_field->setAccessibleName(QStringLiteral("Dein Benutzername bei Unsplash"));
    // No completion from earlier entries and nothing that changes the name.
    m_field->setCompleter(nullptr);
    m_field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_field);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    m_signIn = new LinkButton(QStringLiteral("Mit Unsplash anmelden …"), false, inset);
    m_signIn->setObjectName(QStringLiteral("unsplashSignIn"));
    actions->addWidget(m_signIn, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    m_confirm = new PrimaryButton(QStringLiteral("Verbinden"), inset);
    m_confirm->setObjectName(QStringLiteral("unsplashConfirm"));
    actions->addWidget(m_confirm, 0, Qt::AlignVCenter);
    column->addLayout(actions);
    m_popover->contentLayout()->addWidget(inset);

    // textChanged also fires for changes made in code, so the draft follows the field whichever
    // way its text is set.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft = text;
        refreshButtons();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &UnsplashConnectRow::connectName);
    connect(m_confirm, &QAbstractButton::clicked, this, &UnsplashConnectRow::connectName);
    m_popover->setDefaultAction([this] { connectName(); });
    // This path closes the popover and signs in without storing the typed name; the draft matters
    // only to connectName().
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (m_popover)
            m_popover->finish();
        if (m_unsplash)
            m_unsplash->signIn();
    });
    // The popover is handed over as the receiver instead of the row, since these callbacks have a
    // purpose only while its buttons exist.
    if (m_account)
        m_account->connectSignInChanges(m_popover, [this] { refreshButtons(); });
    if (m_unsplash)
        m_unsplash->connectAccountChanges(m_popover, [this] { refreshButtons(); });
    // The draft is still empty here, so the confirm button starts disabled.
    refreshButtons();
    m_popover->present();
    m_field->setFocus();
}

void UnsplashConnectRow::refreshButtons()
{
    // The buttons live inside the popover, so without one there is nothing to update and their
    // pointers must not be used.
    if (!m_popover)
        return;
    // A missing account model counts as signed out; a missing Unsplash model disables the sign-in
    // and clears its tooltip.
    const bool accountSignedIn = m_account && m_account->accountReading().signedIn();
    const bool canSignIn = m_unsplash && m_unsplash->canSignIn(accountSignedIn);
    m_signIn->setEnabled(canSignIn);
    m_signIn->setToolTip(m_unsplash ? m_unsplash->signInHint(accountSignedIn) : QString());
    m_confirm->setEnabled(!cleanedName(m_draft).isEmpty());
}

void UnsplashConnectRow::connectName()
{
    const QString name = cleanedName(m_draft);
    // The check is repeated here because Return and the popover's default action reach this method
    // without passing the confirm button's enabled state.
    if (name.isEmpty() || !m_unsplash)
        return;
    m_unsplash->setUsername(name);
    if (m_popover)
        m_popover->finish();
    emit connected();
    // The reading runs as its own task on the GUI thread; the settings
    // window stays responsive and this row may go meanwhile.
    m_unsplash->readNumbers();
}

} // namespace quorvel
