#pragma once

// The failure that every cloud provider client and folder target shares: a
// case and its data. The code that presents a failure words it for its
// place (the transfer run, the cloud target services); `message()` is only
// the plain sentence for a place that catches any error.

#include "KelvastCloud/CloudProvider.h"
#include "core/KelvastError.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

class CloudServiceError : public ErrorBase<CloudServiceError> {
public:
    enum class Kind {
        /// The provider still answered 401 after one token refresh.
        unauthorized,
        /// Any other unsuccessful answer: `status()`, `code()`, `serviceMessage()`.
        requestFailed,
        /// A successful answer whose body cannot be used.
        invalidResponse,
        /// A path with a "." or ".." segment: `path()` is the whole path as given.
        unsafePath,
        /// The configured remote root is not a folder: `path()`.
        remoteRootIsNotAFolder,
        /// No sign-in configuration or no destination for `provider()`.
        notConfigured,
    };

    static CloudServiceError unauthorized();
    static CloudServiceError requestFailed(int status, std::optional<QString> code = std::nullopt,
                                           std::optional<QString> message = std::nullopt);
    static CloudServiceError invalidResponse();
    static CloudServiceError unsafePath(QString path);
    static CloudServiceError remoteRootIsNotAFolder(QString path);
    static CloudServiceError notConfigured(CloudProvider provider);

    Kind kind() const { return m_kind; }
    /// The HTTP status of `requestFailed` (0 otherwise).
    int status() const { return m_status; }
    /// The provider's error code and message of `requestFailed`.
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<QString>& serviceMessage() const { return m_serviceMessage; }
    /// The path of `unsafePath` and `remoteRootIsNotAFolder` (empty otherwise).
    const QString& path() const { return m_path; }
    /// The provider of `notConfigured`.
    CloudProvider provider() const { return m_provider; }

    /// A sentence without the place: "Die Anmeldung ist abgelaufen. …",
    /// "Der Dienst hat die Anfrage abgelehnt (<status>, <code>).", for 429,
    /// 503 and 504 "Der Dienst ist gerade überlastet. …", "Der Dienst hat
    /// unerwartet geantwortet.", the path sentences, and for `notConfigured`
    /// "<title> ist in dieser Fassung nicht eingerichtet." ("Der Ordner ist
    /// nicht da." for a folder target).
    QString message() const override;

    /// Case and data.
    bool operator==(const CloudServiceError& other) const;

private:
    explicit CloudServiceError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_code;
    std::optional<QString> m_serviceMessage;
    QString m_path;
    CloudProvider m_provider = CloudProvider::oneDrive;
};

size_t qHash(const CloudServiceError& error, size_t seed = 0);

} // namespace kelvast
