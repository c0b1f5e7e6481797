/*
 * Builds the studio's header row once and afterwards only rewrites its labels and button states.
 * The constructor creates the widgets, wires the buttons to the service and connects the service's
 * change signals and the model's sign-in changes to refresh(). From there refresh() reads the
 * whole state anew, with subtitle() and numbersLine() turning it into text, so no copy of it is
 * kept here. The service sits behind a QPointer, which the click handlers and refresh() test
 * before they use it.
 */
#include "Quorvel/UnsplashStudio/UnsplashStudioHeader.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/HeadingLabel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include "core/GermanFormat.h"
#include "unsplash/UnsplashAttribution.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_unsplashstudioheader {

QString configuredWebBase()
{
    return UnsplashService::webBase();
}

} // namespace detail_unsplashstudioheader

UnsplashStudioHeader::UnsplashStudioHeader(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashStudioHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // The text column takes all spare width through its stretch of 1, which keeps the buttons at
    // the right edge at their own size.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* title = new HeadingLabel(QStringLiteral("Unsplash"), 19, this);
    title->setObjectName(QStringLiteral("unsplashStudioTitle"));
    title->setFont(Font::text(19, 600.0));
    setLabelColour(title, Palette::ink());
    titleRow->addWidget(title, 0, Qt::AlignBaseline);
    m_subtitle = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_subtitle->setObjectName(QStringLiteral("unsplashStudioSubtitle"));
    // The stretch of 1 lets the subtitle take the width the title leaves; both sit on one baseline
    // although their fonts differ in size.
    titleRow->addWidget(m_subtitle, 1, Qt::AlignBaseline);
    column->addLayout(titleRow);
    // Qt 6.4 cannot switch a font to equal-width digits: the numbers are set
    // in the figures face.
    m_numbers = makeLabel(QString(), Font::figures(12), Palette::ink(), this);
    m_numbers->setObjectName(QStringLiteral("unsplashStudioNumbers"));
    column->addWidget(m_numbers);
    m_progress = makeLabel(QString(), Font::text(12), Palette::accent(), this);
    m_progress->setObjectName(QStringLiteral("unsplashStudioProgress"));
    column->addWidget(m_progress);
    row->addLayout(column, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    m_profileButton = new ToolbarIconButton(QStringLiteral("arrow.up.right.square"),
                                            QStringLiteral("Bei Unsplash ansehen"), 30, this);
    m_profileButton->setObjectName(QStringLiteral("unsplashStudioProfile"));
    m_profileButton->setTint(Palette::accent());
    m_profileButton->setToolTip(QStringLiteral("Bei Unsplash ansehen"));
    buttons->addWidget(m_profileButton, 0, Qt::AlignVCenter);
    m_syncButton = new ToolbarIconButton(QStringLiteral("arrow.triangle.2.circlepath"),
                                         QStringLiteral("Jetzt abgleichen"), 30, this);
    m_syncButton->setObjectName(QStringLiteral("unsplashStudioSync"));
    m_syncButton->setTint(Palette::accent());
    buttons->addWidget(m_syncButton, 0, Qt::AlignVCenter);
    m_signIn = new SecondaryButton(QStringLiteral("Mit Unsplash anmelden …"), this);
    m_signIn->setObjectName(QStringLiteral("unsplashStudioSignIn"));
    buttons->addSpacing(8);
    buttons->addWidget(m_signIn, 0, Qt::AlignVCenter);
    row->addLayout(buttons);

    // refresh() hides this button while the user name is empty. The click tests the name again, so
    // no profile address is built from an empty one.
    connect(m_profileButton, &QAbstractButton::clicked, this, [this] {
        if (m_unsplash && !m_unsplash->username().isEmpty())
            m_unsplash->openWebPage(kelvast::unsplash::UnsplashAttribution::profile(
                m_unsplash->username(), detail_unsplashstudioheader::configuredWebBase()));
    });
    connect(m_syncButton, &QAbstractButton::clicked, this, [this] {
        if (m_unsplash)
            m_unsplash->sync();
    });
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (m_unsplash)
            m_unsplash->signIn();
    });

    if (m_unsplash) {
        // The braced list compiles only because these signals all have the same member pointer
        // type. A signal with other parameters needs its own connect. One change in the service
        // may set off several of them; refresh() then simply runs again and arrives at the same
        // result.
        for (auto changed :
             {&UnsplashService::usernameChanged, &UnsplashService::profileChanged, &UnsplashService::snapshotChanged,
              &UnsplashService::progressChanged, &UnsplashService::isSyncingChanged, &UnsplashService::tokenChanged,
              &UnsplashService::isSigningInChanged, &UnsplashService::canSyncChanged,
              &UnsplashService::statusLineChanged, &UnsplashService::storedAccessKeyChanged})
            connect(m_unsplash, changed, this, &UnsplashStudioHeader::refresh);
    }
    if (m_model)
        m_model->connectSignInChanges(this, [this] { refresh(); });
    // The labels start out empty and the texts depend on the service, so the first fill happens
    // here, without waiting for a signal. It has to come last, because refresh() uses the labels
    // and buttons without null tests.
    refresh();
}

QString UnsplashStudioHeader::subtitle(const UnsplashService& unsplash, const QString& host)
{
    // The profile wins over the bare user name. With the host H, the name "Mia" and the user name
    // "mia" this gives "Mia · H/@mia"; with the user name alone, "H/@mia".
    if (const auto& profile = unsplash.profile())
        return profile->name + QStringLiteral(" · ") + host + QStringLiteral("/@") + profile->username;
    if (unsplash.username().isEmpty())
        return QStringLiteral("Nicht verbunden");
    return host + QStringLiteral("/@") + unsplash.username();
}

std::optional<QString> UnsplashStudioHeader::numbersLine(const UnsplashService& unsplash)
{
    using kelvast::GermanFormat::number;
    // A snapshot can exist without profile numbers, so both are tested before the dereference
    // below.
    if (!unsplash.snapshot() || !unsplash.snapshot()->profile)
        return std::nullopt;
    const kelvast::unsplash::UnsplashProfileStatistics& statistics = *unsplash.snapshot()->profile;
    QStringList pieces;
    // The photo count comes from the profile, the other numbers from the snapshot. Without a
    // profile the line therefore starts with the views. With 1 photo, 250 views, 12 downloads and
    // 40 recent views it reads "1 Foto · 250 Aufrufe · 12 Downloads · in 30 Tagen +40 Aufrufe".
    if (const auto& profile = unsplash.profile())
        pieces << (profile->totalPhotos == 1 ? QStringLiteral("1 Foto")
                                             : number(profile->totalPhotos) + QStringLiteral(" Fotos"));
    pieces << number(statistics.views) + QStringLiteral(" Aufrufe");
    pieces << number(statistics.downloads) + QStringLiteral(" Downloads");
    // The recent views can be unknown. Zero is left out as well, so the line doesn't end in "+0
    // Aufrufe".
    if (statistics.viewsLast30Days && *statistics.viewsLast30Days > 0)
        pieces << QStringLiteral("in 30 Tagen +") + number(*statistics.viewsLast30Days) + QStringLiteral(" Aufrufe");
    return pieces.join(QStringLiteral(" · "));
}

void UnsplashStudioHeader::refresh()
{
    // Once the service is gone, the header keeps the texts it showed last.
    if (!m_unsplash)
        return;
    const UnsplashService& unsplash = *m_unsplash;
    const QString host = UnsplashService::webHost();
    m_subtitle->setText(subtitle(unsplash, host));

    const std::optional<QString> numbers = numbersLine(unsplash);
    m_numbers->setText(numbers.value_or(QString()));
    // A hidden label takes no room in the column, so the subtitle and the buttons don't leave a
    // gap for missing numbers or progress.
    m_numbers->setVisible(numbers.has_value());
    m_progress->setText(unsplash.progress().value_or(QString()));
    m_progress->setVisible(unsplash.progress().has_value());

    m_profileButton->setVisible(!unsplash.username().isEmpty());

    const QString syncTitle = unsplash.isSyncing() ? QStringLiteral("Läuft …") : QStringLiteral("Jetzt abgleichen");
    m_syncButton->setAccessibleName(syncTitle);
    // A running sync only disables the button; it disappears only when canSync() is false. The
    // accessible name switches to "Läuft …" while the tooltip keeps the action's title and adds
    // the status line.
    m_syncButton->setEnabled(!unsplash.isSyncing());
    m_syncButton->setToolTip(QStringLiteral("Jetzt abgleichen · ") + unsplash.statusLine());
    m_syncButton->setVisible(unsplash.canSync());

    // Without a model the account counts as not signed in. The same value goes to canSignIn() and
    // signInHint(), so the button's state and its tooltip rest on the same answer.
    const bool accountSignedIn = m_model && m_model->isAccountSignedIn();
    m_signIn->setText(unsplash.isSigningIn() ? QStringLiteral("Warte auf Unsplash …")
                                             : QStringLiteral("Mit Unsplash anmelden …"));
    m_signIn->setEnabled(unsplash.canSignIn(accountSignedIn));
    m_signIn->setToolTip(unsplash.signInHint(accountSignedIn));
    m_signIn->setVisible(!unsplash.isSignedIn());
}

} // namespace quorvel
