// The changes the user makes at Unsplash from the studio: the profile, the
// texts of an own photo and collections.
//
// Each operation first checks that the token grants the right it needs and
// says the missing right otherwise, before anything is sent. Then it talks
// to Unsplash through a fresh client: every request is a blocking call on
// the pool, awaited on the GUI thread, and the service is reached again
// through its guarded pointer after each wait. The outcome is one German
// sentence in `accountMessage` or `portfolioMessage`; nothing is thrown and
// nothing is retried. Afterwards the client's rate-limit reading is taken
// over (the property tells its observers only when it changed).
//
// Two operations may run at once, each with its own client; the last one to
// finish sets the message and the rate limit.

#include "Quorvel/UnsplashService/UnsplashService.h"

#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashError.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel {

namespace detail_unsplashchanges {

using kelvast::unsplash::UnsplashClient;
using kelvast::unsplash::UnsplashCollection;
using kelvast::unsplash::UnsplashPhotoMetadata;
using kelvast::unsplash::UnsplashProfile;
using kelvast::unsplash::UnsplashProfileUpdate;
using kelvast::unsplash::UnsplashScope;

/// The sentence of a missing right: the right's German name in the text.
QString unsplashMissingRight(UnsplashScope scope)
{
    QString right;
    switch (scope) {
    case UnsplashScope::writeUser:
        right = QStringLiteral("Profil ändern");
        break;
    case UnsplashScope::writePhotos:
        right = QStringLiteral("Fotos ändern");
        break;
    default:
        right = QStringLiteral("Sammlungen");
        break;
    }
    return QStringLiteral("Dafür fehlt das Recht „") + right + QStringLiteral("“. Melde dich neu an.");
}

/// The sentence of a failed request: Unsplash's own for its answers, the
/// unreachable service for everything else.
QString unsplashFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const kelvast::unsplash::UnsplashError& error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("Unsplash war nicht erreichbar.");
    }
}

// The blocking requests, each run on the pool. Named functions rather than
// lambdas: a coroutine keeps what it awaits in its frame.

UnsplashProfile unsplashSendProfile(std::shared_ptr<UnsplashClient> client, UnsplashProfileUpdate update)
{
    return client->updateProfile(update);
}

void unsplashSendPhotoTexts(std::shared_ptr<UnsplashClient> client, QString id, UnsplashPhotoMetadata metadata)
{
    // The photo as Unsplash then has it is not kept.
    client->updatePhoto(id, metadata);
}

UnsplashCollection unsplashSendCollection(std::shared_ptr<UnsplashClient> client, QString title,
                                          std::optional<QString> description, bool isPrivate)
{
    return client->createCollection(title, description, isPrivate);
}

void unsplashSendToCollection(std::shared_ptr<UnsplashClient> client, QString photoID, QString collectionID)
{
    client->addPhoto(photoID, collectionID);
}

} // namespace detail_unsplashchanges

using namespace detail_unsplashchanges;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;

bool UnsplashService::checkRight(UnsplashScope scope)
{
    if (m_token && m_token->allows(scope))
        return true;
    if (scope == UnsplashScope::writePhotos)
        setPortfolioMessage(unsplashMissingRight(scope));
    else
        setAccountMessage(unsplashMissingRight(scope));
    return false;
}

// ---- the profile ------------------------------------------------------------------

QCoro::Task<> UnsplashService::updateProfile(UnsplashProfileUpdate update)
{
    return updateProfileFlow(QPointer<UnsplashService>(this), std::move(update));
}

QCoro::Task<> UnsplashService::updateProfileFlow(QPointer<UnsplashService> self, UnsplashProfileUpdate update)
{
    if (!self || !self->checkRight(UnsplashScope::writeUser))
        co_return;
    const std::optional<kelvast::unsplash::UnsplashToken> asked = self->m_token;
    const std::shared_ptr<UnsplashClient> client = self->makeClient();
    std::optional<UnsplashProfile> changed;
    std::exception_ptr failure;
    try {
        changed = co_await QtConcurrent::run(&unsplashSendProfile, client, update);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (changed) {
        // Signed out or in as someone else meanwhile: the answer is not the
        // profile of the sign-in the service now has.
        if (self->m_token == asked)
            self->setProfile(changed);
        self->setAccountMessage(QStringLiteral("Profil bei Unsplash geändert."));
    } else {
        self->setAccountMessage(unsplashFailureText(failure));
    }
    self->setRateLimit(client->rateLimit());
}

// ---- photo texts ------------------------------------------------------------------

QCoro::Task<bool> UnsplashService::updatePhoto(UnsplashPhotoMetadata metadata, QString id)
{
    return updatePhotoFlow(QPointer<UnsplashService>(this), std::move(metadata), std::move(id));
}

QCoro::Task<bool> UnsplashService::updatePhotoFlow(QPointer<UnsplashService> self, UnsplashPhotoMetadata metadata,
                                                   QString id)
{
    if (!self || !self->checkRight(UnsplashScope::writePhotos))
        co_return false;
    const std::shared_ptr<UnsplashClient> client = self->makeClient();
    bool sent = false;
    std::exception_ptr failure;
    try {
        co_await QtConcurrent::run(&unsplashSendPhotoTexts, client, id, metadata);
        sent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    self->setPortfolioMessage(sent
                                  ? QStringLiteral("Titel, Beschreibung, Ort und Stichworte stehen jetzt bei Unsplash.")
                                  : unsplashFailureText(failure));
    self->setRateLimit(client->rateLimit());
    co_return sent;
}

QCoro::Task<> UnsplashService::sendText(UnsplashPhotoMetadata metadata, UnsplashOwnPhoto photo)
{
    return sendTextFlow(QPointer<UnsplashService>(this), std::move(metadata), std::move(photo));
}

QCoro::Task<> UnsplashService::sendTextFlow(QPointer<UnsplashService> self, UnsplashPhotoMetadata metadata,
                                            UnsplashOwnPhoto photo)
{
    if (!self)
        co_return;
    // The texts are noted before they are sent: a sending that fails leaves
    // the entry without a sent time, and the portfolio offers it again.
    const std::optional<QString> library = self->libraryFolder();
    if (photo.original) {
        UnsplashPortfolio portfolio = self->m_portfolio;
        portfolio.setMetadata(metadata, *photo.original, photo.photo.id, self->now());
        self->setPortfolio(portfolio);
        self->savePortfolio();
    }
    const bool sent = co_await self->updatePhoto(metadata, photo.photo.id);
    // The entry belongs to the library it was noted in.
    if (!self || !sent || !photo.original || self->libraryFolder() != library)
        co_return;
    self->noteTextSent(*photo.original);
}

QCoro::Task<> UnsplashService::sendText(RelativePath path)
{
    return sendStoredTextFlow(QPointer<UnsplashService>(this), std::move(path));
}

QCoro::Task<> UnsplashService::sendStoredTextFlow(QPointer<UnsplashService> self, RelativePath path)
{
    if (!self)
        co_return;
    const std::optional<UnsplashPortfolioEntry> entry = self->m_portfolio.entry(path);
    if (!entry || !entry->photoID)
        co_return;
    const std::optional<QString> library = self->libraryFolder();
    const bool sent = co_await self->updatePhoto(entry->metadata, *entry->photoID);
    if (!self || !sent || self->libraryFolder() != library)
        co_return;
    self->noteTextSent(path);
}

void UnsplashService::noteTextSent(const RelativePath& path)
{
    // Read again: the portfolio may have changed while the texts were sent.
    std::optional<UnsplashPortfolioEntry> entry = m_portfolio.entry(path);
    if (!entry)
        return;
    entry->metadataSentAt = now();
    UnsplashPortfolio portfolio = m_portfolio;
    portfolio.update(*entry);
    setPortfolio(portfolio);
    savePortfolio();
}

// ---- collections ------------------------------------------------------------------

QCoro::Task<> UnsplashService::createCollection(QString title, QString description, bool isPrivate)
{
    return createCollectionFlow(QPointer<UnsplashService>(this), std::move(title), std::move(description), isPrivate);
}

QCoro::Task<> UnsplashService::createCollectionFlow(QPointer<UnsplashService> self, QString title, QString description,
                                                    bool isPrivate)
{
    if (!self || !self->checkRight(UnsplashScope::writeCollections))
        co_return;
    const std::optional<kelvast::unsplash::UnsplashToken> asked = self->m_token;
    const std::shared_ptr<UnsplashClient> client = self->makeClient();
    // An empty description is sent as none.
    const std::optional<QString> sentDescription =
        description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    std::optional<UnsplashCollection> created;
    std::exception_ptr failure;
    try {
        created = co_await QtConcurrent::run(&unsplashSendCollection, client, title, sentDescription, isPrivate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (created) {
        // The list is the sign-in's: after a sign-out it stays empty.
        if (self->m_token == asked) {
            QList<UnsplashCollection> collections = self->m_collections;
            collections.prepend(*created);
            self->setCollections(collections);
        }
        self->setAccountMessage(QStringLiteral("Sammlung „") + created->title + QStringLiteral("“ angelegt."));
    } else {
        self->setAccountMessage(unsplashFailureText(failure));
    }
    self->setRateLimit(client->rateLimit());
}

QCoro::Task<> UnsplashService::addPhotos(QStringList ids, UnsplashCollection collection)
{
    return addPhotosFlow(QPointer<UnsplashService>(this), std::move(ids), std::move(collection));
}

QCoro::Task<> UnsplashService::addPhotosFlow(QPointer<UnsplashService> self, QStringList ids,
                                             UnsplashCollection collection)
{
    if (!self || !self->checkRight(UnsplashScope::writeCollections))
        co_return;
    if (ids.isEmpty()) {
        self->setAccountMessage(QStringLiteral("Davon liegt noch nichts auf Unsplash."));
        co_return;
    }
    const std::optional<kelvast::unsplash::UnsplashToken> asked = self->m_token;
    // One client for the whole list, one photo after the other.
    const std::shared_ptr<UnsplashClient> client = self->makeClient();
    qint64 added = 0;
    std::exception_ptr failure;
    for (const QString& id : ids) {
        try {
            co_await QtConcurrent::run(&unsplashSendToCollection, client, id, collection.id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // The first failure ends the list; nothing after it is tried.
        if (failure)
            break;
        ++added;
    }
    if (failure)
        self->setAccountMessage(unsplashFailureText(failure));
    if (added > 0) {
        // What did arrive counts as the outcome, also after a failure.
        self->setAccountMessage(added == 1
                                    ? QStringLiteral("1 Foto liegt in „") + collection.title + QStringLiteral("“.")
                                    : QString::number(added) + QStringLiteral(" Fotos liegen in „") + collection.title
                                        + QStringLiteral("“."));
        if (self->m_token == asked) {
            QList<UnsplashCollection> collections = self->m_collections;
            for (UnsplashCollection& listed : collections) {
                if (listed.id == collection.id) {
                    listed.totalPhotos += added;
                    break;
                }
            }
            self->setCollections(collections);
        }
    }
    self->setRateLimit(client->rateLimit());
}

QCoro::Task<> UnsplashService::addOnlinePortfolio(UnsplashCollection collection)
{
    return addOnlinePortfolioFlow(QPointer<UnsplashService>(this), std::move(collection));
}

QCoro::Task<> UnsplashService::addOnlinePortfolioFlow(QPointer<UnsplashService> self, UnsplashCollection collection)
{
    if (!self)
        co_return;
    QStringList ids;
    for (const UnsplashPortfolioEntry& entry : self->m_portfolio.entriesIn(UnsplashPortfolioState::online)) {
        if (entry.photoID)
            ids.append(*entry.photoID);
    }
    co_await self->addPhotos(ids, collection);
}

} // namespace quorvel
