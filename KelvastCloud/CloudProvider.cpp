#include "KelvastCloud/CloudProvider.h"

namespace kelvast {

QString toString(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::oneDrive:
        return QStringLiteral("oneDrive");
    case CloudProvider::googleDrive:
        return QStringLiteral("googleDrive");
    case CloudProvider::dropbox:
        return QStringLiteral("dropbox");
    case CloudProvider::box:
        return QStringLiteral("box");
    case CloudProvider::folder:
        return QStringLiteral("folder");
    }
    return {};
}

std::optional<CloudProvider> cloudProviderFromString(const QString& text)
{
    for (const CloudProvider provider : allCloudProviders) {
        if (toString(provider) == text)
            return provider;
    }
    return std::nullopt;
}

namespace cloudprovider {

QString title(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::oneDrive:
        return QStringLiteral("OneDrive");
    case CloudProvider::googleDrive:
        return QStringLiteral("Google Drive");
    case CloudProvider::dropbox:
        return QStringLiteral("Dropbox");
    case CloudProvider::box:
        return QStringLiteral("Box");
    case CloudProvider::folder:
        return QStringLiteral("Ordner");
    }
    return {};
}

QString symbol(CloudProvider provider)
{
    return provider == CloudProvider::folder ? QStringLiteral("folder") : QStringLiteral("cloud");
}

ContentHashKind hashKind(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::oneDrive:
    case CloudProvider::folder:
        return ContentHashKind::quickXor;
    case CloudProvider::googleDrive:
        return ContentHashKind::md5;
    case CloudProvider::dropbox:
        return ContentHashKind::dropbox;
    case CloudProvider::box:
        return ContentHashKind::sha1;
    }
    return ContentHashKind::quickXor;
}

} // namespace cloudprovider

void to_json(Json& j, CloudProvider provider)
{
    j = toString(provider);
}

void from_json(const Json& j, CloudProvider& provider)
{
    const auto parsed = cloudProviderFromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannter Anbieter"));
    provider = *parsed;
}

} // namespace kelvast
