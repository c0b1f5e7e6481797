#include "Quorvel/KelvastApp/SecureCommands.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/Components/KeyCommands.h"

#include <QAction>

namespace quorvel {

SecureCommands::SecureCommands(AppModel* model, QObject* parent) : QObject(parent), m_model(model)
{
    const auto make = [this](const KeyCommand& command, const char* name) {
        auto* action = new QAction(command.title, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(command.keys);
        // Active wherever the window has the focus, also inside its sheets' parent.
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    m_secure = make(KeyCommands::secureNow(), "secureCommand");
    m_pause = make(KeyCommands::pauseSecuring(), "pauseCommand");
    m_showCard = make(KeyCommands::showCard(), "showCardCommand");
    connect(m_secure, &QAction::triggered, this, &SecureCommands::runSecure);
    connect(m_pause, &QAction::triggered, this, &SecureCommands::runPause);
    connect(m_showCard, &QAction::triggered, this, &SecureCommands::runShowCard);
    if (model) {
        m_watch = model->today().watch(this);
        connect(m_watch, &TodayWatch::changed, this, &SecureCommands::refresh);
    }
    refresh();
}

QList<QAction*> SecureCommands::actions() const
{
    return {m_secure, m_pause, m_showCard};
}

void SecureCommands::refresh()
{
    AppModel* model = m_model.data();
    m_secure->setEnabled(model != nullptr);
    m_pause->setEnabled(model && model->protection().phase() == Protection::Phase::copying);
    m_showCard->setEnabled(model && (!model->cardSessions().isEmpty() || !model->lockedVolumes().isEmpty()));
}

void SecureCommands::runSecure()
{
    if (AppModel* model = m_model.data())
        model->today().perform(model->today().menuBarStatus().status.step);
}

void SecureCommands::runPause()
{
    AppModel* model = m_model.data();
    // The shortcut reaches here even when the state moved on since the last
    // refresh: only a copy run is paused.
    if (!model || model->protection().phase() != Protection::Phase::copying)
        return;
    // Sets the pause request and raises the run's cancel flag under its lock.
    model->protection().pause();
}

void SecureCommands::runShowCard()
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    // The first importing card, else the first card.
    if (model->cardRoad().showFocusedCardSheet())
        return;
    if (const QList<MountedVolume> locked = model->lockedVolumes(); !locked.isEmpty())
        model->today().allowCard(locked.first());
}

} // namespace quorvel
