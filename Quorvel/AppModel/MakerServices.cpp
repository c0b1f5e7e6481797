#include "Quorvel/AppModel/MakerServices.h"

#include "KelvastCloud/KeychainScope.h"
#include "platform/DefaultsKeys.h"

#include <QGuiApplication>

#ifndef QUORVEL_ACCOUNT_AUTH_BASE
#define QUORVEL_ACCOUNT_AUTH_BASE ""
#endif
#ifndef QUORVEL_ACCOUNT_ORIGIN
#define QUORVEL_ACCOUNT_ORIGIN ""
#endif
#ifndef QUORVEL_MAKER_SERVICE_BASE
#define QUORVEL_MAKER_SERVICE_BASE ""
#endif

namespace quorvel::MakerServices {

namespace detail_makerservices {

const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("accountAuthBase"),
    QStringLiteral("accountOrigin"),
    QStringLiteral("makerServiceBase"),
});

/// The stored text when there is one, else the build's value.
QString setting(const kelvast::platform::Defaults& defaults, const QString& key, const QString& built)
{
    const std::optional<QString> stored = defaults.string(key);
    return stored && !stored->isEmpty() ? *stored : built;
}

} // namespace detail_makerservices

QString authBaseKey()
{
    return QStringLiteral("accountAuthBase");
}
QString originKey()
{
    return QStringLiteral("accountOrigin");
}
QString serviceBaseKey()
{
    return QStringLiteral("makerServiceBase");
}

kelvast::MorvaneAccountEndpoint accountEndpoint(const kelvast::platform::Defaults& defaults)
{
    return {detail_makerservices::setting(defaults, authBaseKey(), QStringLiteral(QUORVEL_ACCOUNT_AUTH_BASE)),
            detail_makerservices::setting(defaults, originKey(), QStringLiteral(QUORVEL_ACCOUNT_ORIGIN))};
}

QString serviceBase(const kelvast::platform::Defaults& defaults)
{
    return detail_makerservices::setting(defaults, serviceBaseKey(), QStringLiteral(QUORVEL_MAKER_SERVICE_BASE));
}

std::unique_ptr<kelvast::MorvaneAccountModel> makeAccountModel(const kelvast::platform::Defaults& defaults)
{
    const QString desktopID = QGuiApplication::desktopFileName();
    const kelvast::KeychainScope scope =
        kelvast::keychainScope::resolve(false, desktopID.isEmpty() ? std::nullopt : std::optional(desktopID), false);
    return std::make_unique<kelvast::MorvaneAccountModel>(
        kelvast::MorvaneAccountClient::live(accountEndpoint(defaults)),
        kelvast::keychainScope::accountStore(scope, QStringLiteral("default")),
        [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live(serviceBase(defaults)));
}

} // namespace quorvel::MakerServices
