#include "Quorvel/AppModel/LibraryMoveLinks.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/Protection/Protection.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace quorvel {

QObject* LibraryMoveLinks::libraryMoveObject()
{
    return &m_model;
}

std::optional<QString> LibraryMoveLinks::organizeLibraryFolder() const
{
    return m_model.library().folder();
}

std::optional<QString> LibraryMoveLinks::reachableBackupFolder()
{
    Protection& protection = m_model.protection();
    const std::optional<QString> backup = protection.backupFolder();
    if (backup && protection.isBackupAvailable())
        return backup;
    return std::nullopt;
}

bool LibraryMoveLinks::filesAreMoving() const
{
    if (m_model.protection().phase() == Protection::Phase::copying)
        return true;
    if (m_model.nightOrganize().isRunning())
        return true;
    const QList<CardSession*> sessions = m_model.cardRoad().cardSessions();
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [](const CardSession* session) { return session && session->isImporting(); });
}

void LibraryMoveLinks::connectFilesMovingChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_model.protection(), &Protection::phaseChanged, context, changed);
    QObject::connect(&m_model.nightOrganize(), &NightOrganize::stageChanged, context, changed);
    // A card's import starts and ends on its session, and the sessions come
    // and go with the cards: the sessions' connections are made again with
    // each change of the cards, on a receiver that lives with `context`.
    CardRoad* road = &m_model.cardRoad();
    auto* cards = new QObject(context);
    auto sessions = std::make_shared<QPointer<QObject>>();
    const auto watchSessions = [road, cards, sessions, changed] {
        delete sessions->data();
        *sessions = new QObject(cards);
        for (CardSession* session : road->cardSessions())
            QObject::connect(session, &CardSession::isImportingChanged, sessions->data(), changed);
    };
    QObject::connect(road, &CardRoad::sessionsChanged, cards, [watchSessions, changed] {
        watchSessions();
        changed();
    });
    watchSessions();
}

bool LibraryMoveLinks::saveOrganizeProtocol(const kelvast::OrganizeCleanup::Outcome& outcome)
{
    return m_model.cleanupLog().save(outcome);
}

std::optional<int> LibraryMoveLinks::lastOrganizeScore() const
{
    const auto check = m_model.organizeHistory().history().lastCheck();
    return check ? std::optional(check->score) : std::nullopt;
}

void LibraryMoveLinks::recordOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score)
{
    m_model.organizeHistory().record(outcome, score);
}

void LibraryMoveLinks::followRelocation(const kelvast::OrganizeRelocation& relocation)
{
    m_model.followUp().apply(relocation);
}

QFuture<std::optional<QString>> LibraryMoveLinks::undoOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                                  const OrganizeCleanupLog::Access& access,
                                                                  const std::optional<QString>& library)
{
    return m_model.cleanupLog().undo(outcome, access, library, &m_model.followUp());
}

} // namespace quorvel
