#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/Protection/Protection.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace quorvel {

std::optional<qint64> AppModel::copyCount(const kelvast::RelativePath& path) const
{
    return m_protection->copyCount(path);
}

bool AppModel::copiesCompared() const
{
    return m_protection->copies().has_value();
}

void AppModel::connectCopiesChanges(QObject* context, std::function<void()> changed)
{
    connect(m_protection.get(), &Protection::copiesChanged, context, std::move(changed));
}

std::optional<AdventureModel::CardInReach> AppModel::cardInReach() const
{
    const QList<CardSession*> sessions = m_cardRoad->cardSessions();
    if (sessions.isEmpty())
        return std::nullopt;
    const CardSession& card = *sessions.first();
    return CardInReach{card.volume.name, qsizetype(card.card.items.size())};
}

void AppModel::secureCardInto(const QString& folder)
{
    const QList<CardSession*> sessions = m_cardRoad->cardSessions();
    if (sessions.isEmpty())
        return;
    CardSession* card = sessions.first();
    card->setChosenTripFolder(folder);
    card->replan();
    m_cardRoad->showCardSheet(card);
}

void AppModel::connectCardsInReachChanges(QObject* context, std::function<void()> changed)
{
    connect(m_cardRoad.get(), &CardRoad::sessionsChanged, context, std::move(changed));
}

bool AppModel::filesAreMoving() const
{
    if (m_protection->phase() == Protection::Phase::copying)
        return true;
    if (m_nightOrganize->isRunning())
        return true;
    const QList<CardSession*> sessions = m_cardRoad->cardSessions();
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [](const CardSession* session) { return session && session->isImporting(); });
}

void AppModel::connectFilesMovingChanges(QObject* context, std::function<void()> changed)
{
    connect(m_protection.get(), &Protection::phaseChanged, context, changed);
    connect(m_nightOrganize.get(), &NightOrganize::stageChanged, context, changed);
    // A card's import starts and ends on its session, and the sessions come
    // and go with the cards: the sessions' connections are made again with
    // each change of the cards, on a receiver that lives with `context`.
    auto* cards = new QObject(context);
    auto sessions = std::make_shared<QPointer<QObject>>();
    const auto watchSessions = [this, cards, sessions, changed] {
        delete sessions->data();
        *sessions = new QObject(cards);
        for (CardSession* session : m_cardRoad->cardSessions())
            connect(session, &CardSession::isImportingChanged, sessions->data(), changed);
    };
    connect(m_cardRoad.get(), &CardRoad::sessionsChanged, cards, [watchSessions, changed] {
        watchSessions();
        changed();
    });
    watchSessions();
}

std::optional<QString> AppModel::reachableBackupFolder()
{
    const std::optional<QString> backup = m_protection->backupFolder();
    if (backup && m_protection->isBackupAvailable())
        return backup;
    return std::nullopt;
}

} // namespace quorvel
