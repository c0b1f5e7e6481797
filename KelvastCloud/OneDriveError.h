#pragma once

// The failures of the OneDrive and SharePoint client: a case and its data.
// Where they reach the user, the code that shows them words them;
// `message()` is the plain sentence for a place that catches any error.

#include "core/KelvastError.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

class OneDriveError : public ErrorBase<OneDriveError> {
public:
    enum class Kind {
        /// 401 twice in a row, the second time after a token refresh.
        unauthorized,
        /// A status outside 200 to 299: `status()`, `code()`, `serviceMessage()`.
        requestFailed,
        /// An address that cannot be formed, a reply that does not decode, a
        /// server link that fails the link check.
        invalidResponse,
        /// The remote root to list is not a folder: `path()`.
        remoteRootIsNotAFolder,
        /// A path outside the area of team metadata files: `path()`.
        notMetadata,
        /// A team metadata file over its size limit: `path()`.
        metadataTooLarge,
        /// A path component is "." or "..": `path()` is the whole path as given.
        unsafePath,
    };

    static OneDriveError unauthorized();
    static OneDriveError requestFailed(int status, std::optional<QString> code = std::nullopt,
                                       std::optional<QString> message = std::nullopt);
    static OneDriveError invalidResponse();
    static OneDriveError remoteRootIsNotAFolder(QString path);
    static OneDriveError notMetadata(QString path);
    static OneDriveError metadataTooLarge(QString path);
    static OneDriveError unsafePath(QString path);

    Kind kind() const { return m_kind; }
    /// The HTTP status of `requestFailed` (0 otherwise).
    int status() const { return m_status; }
    /// Graph's error code and message of `requestFailed`.
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<QString>& serviceMessage() const { return m_serviceMessage; }
    /// The path of the path cases (empty otherwise).
    const QString& path() const { return m_path; }

    /// "Die Anmeldung bei OneDrive gilt nicht mehr.", "OneDrive hat die
    /// Anfrage abgelehnt (<status>, <code>).", "OneDrive hat unerwartet
    /// geantwortet.", and a sentence naming the path for the path cases.
    QString message() const override;

    /// Case and data.
    bool operator==(const OneDriveError& other) const;

private:
    explicit OneDriveError(Kind kind) : m_kind(kind) {}
    static OneDriveError withPath(Kind kind, QString path);

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_code;
    std::optional<QString> m_serviceMessage;
    QString m_path;
};

size_t qHash(const OneDriveError& error, size_t seed = 0);

} // namespace kelvast
