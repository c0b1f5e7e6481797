#include "Quorvel/KelvastApp/SettingsWindow.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "core/PlatformWords.h"
#include "platform/Defaults.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quorvel {

SettingsWindow::SettingsWindow(AppModel* model, AppUpdates* updates, QWidget* parent) : QWidget(parent, Qt::Window)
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
    if (model) {
        auto* pair = new SecondaryButton(QStringLiteral("iPhone koppeln …"), this);
        pair->setObjectName(QStringLiteral("pairPhone"));
        connect(pair, &QAbstractButton::clicked, model, [model] {
            // The sheet opens over the main window, so that comes forward first.
            if (model->openMainWindow)
                model->openMainWindow();
            model->setShowsPhonePairing(true);
        });
        const auto follow = [pair, model] {
            pair->setVisible(kelvast::ModeProfile::forMode(model->usageMode()).shows(kelvast::ModeProfile::Area::assignments));
        };
        connect(model, &AppModel::usageModeChanged, pair, follow);
        follow();
        layout->addWidget(pair, 0, Qt::AlignLeft);
        m_pairing = pair;
    }
    layout->addStretch(1);
}

QRect SettingsWindow::placement(QSize size, const QRect& over, const QRect& room)
{
    if (!room.isValid())
        return QRect(over.isValid() ? over.center() - QPoint(size.width() / 2, size.height() / 2) : QPoint(),
                     size);
    // Room for the window frame the desktop adds around it.
    constexpr int frame = 40;
    const QSize fits(std::min(size.width(), std::max(room.width() - frame, 1)),
                     std::min(size.height(), std::max(room.height() - frame, 1)));
    const QPoint centre = over.isValid() ? over.center() : room.center();
    QRect placed(QPoint(centre.x() - fits.width() / 2, centre.y() - fits.height() / 2), fits);
    const QRect inner = room.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
    placed.moveLeft(std::clamp(placed.left(), inner.left(), std::max(inner.left(), inner.right() + 1 - fits.width())));
    placed.moveTop(std::clamp(placed.top(), inner.top(), std::max(inner.top(), inner.bottom() + 1 - fits.height())));
    return placed;
}

void SettingsWindow::placeBeside(const QWidget* mainWindow)
{
    QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect over = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : QRect();
    const QRect placed = placement(size(), over, screen->availableGeometry());
    if (windowHandle())
        windowHandle()->setScreen(screen);
    resize(placed.size());
    move(placed.topLeft());
}

} // namespace quorvel
