#pragma once

// Shared setup of the first-start tests: the access tests' confinement,
// real home and readability switches, with the application's names set so
// that the earlier preferences file is "com.brevlin.quorvel.plist", and the
// take-over report of the support folder removed after each test.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "files/DataTakeover.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <memory>

namespace quorvel::testing {

class FirstStartCoreTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        m_organisation = QCoreApplication::organizationName();
        m_application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Brevlin"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    }
    void TearDown() override
    {
        QFile::remove(reportPath());
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setApplicationName(m_application);
        AccessCoreTest::TearDown();
    }

    /// The take-over report of the support folder.
    static QString reportPath() { return SupportFile::supportFolder() + QStringLiteral("/umstieg.json"); }
    /// The earlier preferences file below the steered real home.
    QString preferencesPath() const
    {
        return tempPath(QStringLiteral("home/Library/Preferences/com.brevlin.quorvel.plist"));
    }
    /// An XML property list with a dictionary of `body` at its root.
    static QByteArray plist(const QByteArray& body)
    {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + body
            + QByteArrayLiteral("</dict></plist>\n");
    }
    /// Writes the earlier preferences file and answers its path.
    QString makePreferences(const QByteArray& body = QByteArrayLiteral("<key>realm</key><string>work</string>"))
    {
        folder(QStringLiteral("home/Library/Preferences"));
        QFile file(preferencesPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plist(body));
        return preferencesPath();
    }
    /// A take-over report of `files` files, as "umstieg.json" holds it.
    static QByteArray reportBytes(int files)
    {
        kelvast::DataTakeover::Report report;
        report.files = files;
        report.bytes = 10;
        report.source = QStringLiteral("/alt");
        report.date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        return kelvast::DataTakeover::encode(report);
    }
    static std::unique_ptr<AppModel> plainModel() { return std::make_unique<AppModel>(); }

private:
    QString m_organisation;
    QString m_application;
};

} // namespace quorvel::testing
