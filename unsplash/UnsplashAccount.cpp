// The operations of UnsplashClient on the signed-in user's own account:
// profile, photo texts and collections.

#include "unsplash/UnsplashClient.h"

namespace kelvast::unsplash {

namespace detail_UnsplashAccount {

QString booleanText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void putIfPresent(UnsplashClient::Items& items, const QString& name, const std::optional<QString>& value)
{
    if (value)
        items.insert(name, *value);
}

} // namespace detail_UnsplashAccount

using namespace detail_UnsplashAccount;

UnsplashClient::Items UnsplashClient::profileForm(const UnsplashProfileUpdate& update)
{
    Items form;
    putIfPresent(form, QStringLiteral("first_name"), update.firstName);
    putIfPresent(form, QStringLiteral("last_name"), update.lastName);
    putIfPresent(form, QStringLiteral("bio"), update.bio);
    putIfPresent(form, QStringLiteral("location"), update.location);
    putIfPresent(form, QStringLiteral("url"), update.portfolioURL);
    putIfPresent(form, QStringLiteral("instagram_username"), update.instagramUsername);
    return form;
}

UnsplashClient::Items UnsplashClient::photoForm(const UnsplashPhotoMetadata& metadata)
{
    Items form;
    const QString description = metadata.combinedDescription();
    if (!description.isEmpty())
        form.insert(QStringLiteral("description"), description);
    if (!metadata.tags.isEmpty())
        form.insert(QStringLiteral("tags"), UnsplashPhotoMetadata::cleanTags(metadata.tags).join(QLatin1Char(',')));
    putIfPresent(form, QStringLiteral("location[name]"), metadata.locationName);
    putIfPresent(form, QStringLiteral("location[city]"), metadata.city);
    putIfPresent(form, QStringLiteral("location[country]"), metadata.country);
    if (metadata.latitude)
        form.insert(QStringLiteral("location[latitude]"), coordinate(*metadata.latitude));
    if (metadata.longitude)
        form.insert(QStringLiteral("location[longitude]"), coordinate(*metadata.longitude));
    return form;
}

UnsplashProfile UnsplashClient::me(std::stop_token stop)
{
    return UnsplashProfile::fromAPI(decodeReply<APIUser>(get(QStringLiteral("/me"), {}, stop)));
}

UnsplashProfile UnsplashClient::updateProfile(const UnsplashProfileUpdate& update, std::stop_token stop)
{
    return UnsplashProfile::fromAPI(
        decodeReply<APIUser>(send("PUT", QStringLiteral("/me"), profileForm(update), stop)));
}

UnsplashPhoto UnsplashClient::updatePhoto(const QString& id, const UnsplashPhotoMetadata& metadata,
                                          std::stop_token stop)
{
    const QByteArray body = send("PUT", QStringLiteral("/photos/") + pathSegment(id), photoForm(metadata), stop);
    return UnsplashPhoto::fromAPI(decodeReply<APIPhoto>(body));
}

QList<UnsplashCollection> UnsplashClient::collections(const QString& username, std::stop_token stop)
{
    const QString path = QStringLiteral("/users/") + pathSegment(username) + QStringLiteral("/collections");
    QList<UnsplashCollection> all;
    everyPage([&](int page) {
        const Items query{{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("per_page"), QString::number(pageSize)}};
        const QList<APICollection> items = decodeReply<QList<APICollection>>(get(path, query, stop));
        for (const APICollection& item : items)
            all.push_back(UnsplashCollection::fromAPI(item));
        return items.size();
    });
    return all;
}

UnsplashCollection UnsplashClient::createCollection(const QString& title, const std::optional<QString>& description,
                                                    bool isPrivate, std::stop_token stop)
{
    Items form{{QStringLiteral("title"), title}, {QStringLiteral("private"), booleanText(isPrivate)}};
    if (description && !description->isEmpty())
        form.insert(QStringLiteral("description"), *description);
    return UnsplashCollection::fromAPI(
        decodeReply<APICollection>(send("POST", QStringLiteral("/collections"), form, stop)));
}

UnsplashCollection UnsplashClient::updateCollection(const QString& id, const std::optional<QString>& title,
                                                    const std::optional<QString>& description,
                                                    std::optional<bool> isPrivate, std::stop_token stop)
{
    Items form;
    putIfPresent(form, QStringLiteral("title"), title);
    putIfPresent(form, QStringLiteral("description"), description);
    if (isPrivate)
        form.insert(QStringLiteral("private"), booleanText(*isPrivate));
    return UnsplashCollection::fromAPI(
        decodeReply<APICollection>(send("PUT", QStringLiteral("/collections/") + pathSegment(id), form, stop)));
}

void UnsplashClient::addPhoto(const QString& photoID, const QString& collectionID, std::stop_token stop)
{
    send("POST", QStringLiteral("/collections/") + pathSegment(collectionID) + QStringLiteral("/add"),
         {{QStringLiteral("photo_id"), photoID}}, stop);
}

void UnsplashClient::removePhoto(const QString& photoID, const QString& collectionID, std::stop_token stop)
{
    send("DELETE", QStringLiteral("/collections/") + pathSegment(collectionID) + QStringLiteral("/remove"),
         {{QStringLiteral("photo_id"), photoID}}, stop);
}

QList<UnsplashPhoto> UnsplashClient::photosInCollection(const QString& collectionID, int page, std::stop_token stop)
{
    const Items query{{QStringLiteral("page"), QString::number(page)},
                      {QStringLiteral("per_page"), QString::number(pageSize)}};
    return photoPage(
        get(QStringLiteral("/collections/") + pathSegment(collectionID) + QStringLiteral("/photos"), query, stop));
}

} // namespace kelvast::unsplash
