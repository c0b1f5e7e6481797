#include "KelvastCloud/MorvaneAccountModel.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/LibraryMoveLinks.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/RejectService/RejectService.h"

namespace quorvel {

LibraryMoveModel& AppModel::libraryMove()
{
    return *m_libraryMove;
}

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

std::optional<QHash<kelvast::RelativePath, qint64>> AppModel::recordingCopies() const
{
    return m_protection->copies();
}

const kelvast::EditedVersionIndex& AppModel::editedIndex() const
{
    return m_edited->index();
}

void AppModel::connectEditedChanges(QObject* context, std::function<void()> changed)
{
    connect(m_edited.get(), &EditedStore::indexChanged, context, std::move(changed));
}

bool AppModel::isSignedIn() const
{
    return m_account->isSignedIn();
}

void AppModel::connectSignInChanges(QObject* context, std::function<void()> changed)
{
    connect(m_account.get(), &kelvast::MorvaneAccountModel::stateChanged, context, std::move(changed));
}

std::optional<qint64> AppModel::ratingValue(const QString& path) const
{
    const std::optional<kelvast::RatingMerge::Effective> effective = m_ratings->effective(path);
    return effective ? std::optional<qint64>(effective->value) : std::nullopt;
}

void AppModel::connectRatingChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged})
        connect(m_ratings.get(), signal, context, changed);
}

QStringList AppModel::handoffFiles(const AssignmentEntry& entry)
{
    return quorvel::materialFiles(entry, *this);
}

QFuture<QString> AppModel::openMaterialInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items)
{
    return quorvel::openInEditor(entry, items, *this);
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

QList<kelvast::RejectSuggestion> AppModel::rejectSuggestions(const kelvast::Trip& trip) const
{
    return m_rejects->suggestions(trip, *m_ratings);
}

std::optional<RejectService::Progress> AppModel::rejectProgress() const
{
    return m_rejects->progress();
}

QFuture<void> AppModel::analyseRejects(const kelvast::Trip& trip, const QString& library)
{
    return m_rejects->analyse(trip, library);
}

void AppModel::connectRejectChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&RejectService::foundChanged, &RejectService::keptChanged, &RejectService::progressChanged})
        connect(m_rejects.get(), signal, context, changed);
}

} // namespace quorvel
