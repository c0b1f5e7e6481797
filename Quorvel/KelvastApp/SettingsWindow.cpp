#include "Quorvel/KelvastApp/SettingsWindow.h"

#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "core/PlatformWords.h"
#include "platform/Defaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

SettingsWindow::SettingsWindow(AppUpdates* updates, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    layout->addWidget(makeLabel(QStringLiteral("Allgemein"), Font::text(15, Font::Weight::bold), Palette::ink(), this));
    layout->addWidget(makeLabel(QStringLiteral("Auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac")),
                                Font::text(13, Font::Weight::semibold), Palette::inkMuted(), this));

    using kelvast::platform::Defaults;
    auto* wizard = new QCheckBox(QStringLiteral("„SD-Karte“ öffnen, wenn eine Karte steckt"), this);
    wizard->setChecked(Defaults::standard().boolean(QStringLiteral("wizardOnCard")).value_or(true));
    connect(wizard, &QCheckBox::toggled, this,
            [](bool on) { Defaults::standard().setBool(QStringLiteral("wizardOnCard"), on); });
    layout->addWidget(wizard);

    if (updates && updates->hasFeed()) {
        auto* automatic = new QCheckBox(QStringLiteral("Automatisch nach Updates suchen"), this);
        automatic->setChecked(updates->automaticallyChecks());
        connect(automatic, &QCheckBox::toggled, updates, &AppUpdates::setAutomaticallyChecks);
        auto* note = new QLabel(QStringLiteral("Einmal am Tag, installiert wird erst nach Rückfrage"), this);
        note->setEnabled(false);
        auto* check = new SecondaryButton(QStringLiteral("Nach Updates suchen …"), this);
        check->setEnabled(updates->canCheck());
        connect(updates, &AppUpdates::canCheckChanged, check,
                [check, updates] { check->setEnabled(updates->canCheck()); });
        connect(check, &QAbstractButton::clicked, updates, &AppUpdates::checkForUpdates);
        layout->addWidget(automatic);
        layout->addWidget(note);
        layout->addWidget(check, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
}

} // namespace quorvel
