#pragma once

// What the transport tests share: a private temporary folder (downloads land
// there, so a test sees exactly the files it left behind), requests to the
// local server, and a check that a call fails with a given error.

#include "KelvastCloud/HTTPClient.h"
#include "testsupport/LocalServer.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kelvast::test {

/// Points the temporary folder (TMPDIR) at a new empty folder while it lives.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder() : m_old(qgetenv("TMPDIR")), m_hadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
    }
    ~PrivateTemporaryFolder()
    {
        if (m_hadOld)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return m_folder.path(); }
    /// Every entry of the folder.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_old;
    bool m_hadOld;
};

inline HTTPRequest request(QString url, QByteArray method = "GET")
{
    HTTPRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    return r;
}

/// Runs `call`, which must throw `Error`; gives the error caught.
template <typename Error> std::optional<Error> failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "another error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

} // namespace kelvast::test
