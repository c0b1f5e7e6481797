/*
 * Each secret is a keychain item addressed by the shared service and its own account name. The
 * short forms of read and write fill in this installation's scope and pass on to the scoped forms.
 * A scope that yields no item makes reading return none and writing do nothing.
 */
#include "Quorvel/EditsBridge/AutomationSecrets.h"

#include "Quorvel/SupportFile/Keychain.h"

#include <QStringDecoder>

#include <exception>

namespace quorvel::AutomationSecrets {

QString service()
{
    return QStringLiteral("com.brevlin.Brevlin.automation");
}

QString editsTokenAccount()
{
    return QStringLiteral("editsToken");
}

QString unsplashAccessKeyAccount()
{
    return QStringLiteral("unsplashAccessKey");
}

std::optional<QString> read(const QString& account)
{
    return read(account, installationKeychain());
}

std::optional<QString> read(const QString& account, kelvast::KeychainScope scope)
{
    const std::optional<kelvast::KeychainItem> item = kelvast::keychainScope::secretItem(scope, service(), account);
    if (!item)
        return std::nullopt;
    std::optional<QByteArray> data;
    // A keychain error is answered like a missing item, so callers have one case to handle.
    try {
        data = item->read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!data)
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end an error, instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    // Decoding happens in the conversion to QString above, so the error can be asked for only
    // after it.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void write(const QString& text, const QString& account)
{
    write(text, account, installationKeychain());
}

void write(const QString& text, const QString& account, kelvast::KeychainScope scope)
{
    const std::optional<kelvast::KeychainItem> item = kelvast::keychainScope::secretItem(scope, service(), account);
    if (!item)
        return;
    try {
        if (text.isEmpty())
            item->remove();
        else
            item->write(text.toUtf8(), kelvast::KeychainItem::Access::whenUnlockedThisDeviceOnly);
    } catch (const std::exception&) {
        // The caller has nothing to tell the user: the key simply is not kept.
    }
}

} // namespace quorvel::AutomationSecrets
