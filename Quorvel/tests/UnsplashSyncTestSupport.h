#pragma once

// Shared ground of the Unsplash sync and portfolio tests: a model whose
// library store the test fills (folder, state, files, capture metadata and
// adventures), a fake Unsplash API on 127.0.0.1 with thumbnails, generated
// JPEGs with a camera model written by exiv2, and an Unsplash service of the
// test's own with the test's clock, folder chooser and file manager.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "files/MediaLibraries.h"
#include "testsupport/LocalServer.h"
#include "unsplash/UnsplashHash.h"

#include <QBuffer>
#include <QColor>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorvel::testing {

namespace detail_unsplashsynctest {

using kelvast::LibraryFile;
using kelvast::RelativePath;
using kelvast::test::LocalServer;

inline const QDateTime unsplashSyncNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

inline RelativePath unsplashSyncPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

/// A library store the test fills; it never scans.
class UnsplashSyncLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
    /// How often the library was asked to look again.
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    void recheckAccess() override {}
    /// The files and metadata as a scan would leave them.
    void fill(const QList<LibraryFile>& files, const Metadata& metadata)
    {
        m_metadata = metadata;
        setFiles(files);
    }
};

/// The maker account: every request succeeds with a fixed token.
class UnsplashSyncAccountHTTP : public kelvast::HTTPClient {
public:
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token) const override
    {
        kelvast::HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 200;
        reply.body = R"({"token":"tok-konto"})";
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override { return {}; }
};

class UnsplashSyncServices : public AppServices {
public:
    UnsplashSyncLibrary* library = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<UnsplashSyncLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient(
                {QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")},
                std::make_shared<UnsplashSyncAccountHTTP>()),
            std::make_shared<kelvast::InMemoryMorvaneAccountStore>(), [] { return QDateTime::currentDateTimeUtc(); },
            kelvast::AccountDeletionClient::live({}));
    }
};

/// A picture of 9 × 8 blocks of grey values drawn from `seed`: the
/// perceptual hash sees the blocks, so two seeds give far-apart hashes and
/// a scaled copy the same one.
inline QImage unsplashSyncPicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grey(0, 255);
    int cells[8][9];
    for (auto& row : cells)
        for (int& cell : row)
            cell = grey(random);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = std::min(7, y * 8 / height);
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int value = cells[row][std::min(8, x * 9 / width)];
            line[x] = qRgb(value, value, value);
        }
    }
    return picture;
}

/// The picture as JPEG bytes.
inline QByteArray unsplashSyncJpegBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

/// Writes the picture as a JPEG file with the camera model in its EXIF.
inline bool unsplashSyncWriteJpeg(const QString& path, const QImage& picture,
                                  const std::optional<QString>& model = std::nullopt)
{
    kelvast::prepareMediaLibraries();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!picture.save(path, "JPEG", 90))
        return false;
    if (!model)
        return true;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = std::string("SONY");
        exif["Exif.Image.Model"] = model->toStdString();
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

/// The library file of a file on disk, as a scan lists it.
inline LibraryFile unsplashSyncListed(const QString& library, const char* path)
{
    const QFileInfo info(library + QLatin1Char('/') + QString::fromUtf8(path));
    return LibraryFile{unsplashSyncPath(path), info.size(), info.lastModified().toUTC()};
}

/// A photo of the API's wire format whose thumbnail lies on the fake server.
inline kelvast::Json unsplashSyncApiPhoto(const std::string& origin, const std::string& id, int width, int height,
                                          std::optional<std::string> model = std::nullopt, int views = 100)
{
    kelvast::Json photo{
        {"id", id},
        {"created_at", "2026-05-01T08:30:00Z"},
        {"width", width},
        {"height", height},
        {"likes", 3},
        {"urls",
         {{"full", origin + "/img/" + id + "?q=85"},
          {"raw", origin + "/img/" + id},
          {"small", origin + "/thumb/" + id + "?w=400"},
          {"thumb", origin + "/thumb/" + id}}},
        {"links",
         {{"html", "https://unsplash.com/photos/" + id},
          {"download_location", origin + "/photos/" + id + "/download"}}},
        {"statistics", {{"views", {{"total", views}}}, {"downloads", {{"total", views / 10}}}}},
    };
    if (model)
        photo["exif"] = kelvast::Json{{"make", "SONY"}, {"model", *model}};
    return photo;
}

class UnsplashSyncTestBase : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        otherLibrary = tempPath(QStringLiteral("Andere Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(QDir().mkpath(otherLibrary));
        defaults().setString(QStringLiteral("unsplashApiBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        model = std::make_unique<AppModel>(&services);
        recordLibraryDisk(library);
        services.library->setFolder(library);
        services.library->setState(LibraryStore::State::ready);
    }
    void TearDown() override
    {
        service.reset();
        model.reset();
        KeychainAppTest::TearDown();
    }

    /// A service of the test's own, attached, with the user "alex" and a key.
    UnsplashService& makeService(bool withKey = true)
    {
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        environment.http = std::make_shared<kelvast::URLSessionHTTPClient>(session);
        environment.now = [this] { return clock; };
        // Held, not run: a test runs a waiting step itself.
        environment.later = [this](int ms, QObject* context, std::function<void()> run) {
            laterCalls.append({ms, QPointer<QObject>(context), std::move(run)});
        };
        environment.chooseFolder = [this](const QString& message, const QString& prompt) {
            asked.append(message + QStringLiteral(" | ") + prompt);
            return chosenFolder;
        };
        environment.chooseDownloadFolder = [this](const QString& start, const QString& message, const QString& prompt) {
            askedDownloads.append(start + QStringLiteral(" | ") + message + QStringLiteral(" | ") + prompt);
            return chosenDownloadFolder;
        };
        environment.reveal = [this](const QString& folder) { revealed.append(folder); };
        environment.portfolioReadLimit = portfolioReadLimit;
        environment.syncStep = [this](int step) {
            if (onStep)
                onStep(step);
        };
        service.reset();
        service = std::make_unique<UnsplashService>(environment);
        service->attach(model.get());
        if (withKey) {
            service->setUsername(QStringLiteral("alex"));
            service->setStoredAccessKey(QStringLiteral("key-1"));
        }
        return *service;
    }

    /// Runs a sync to its end.
    bool syncDone()
    {
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> chained = service->sync().then([done] { *done = true; });
        return waitFor([done] { return *done; }) && !service->isSyncing();
    }

    void answerJson(const std::string& method, const std::string& path, int status, const kelvast::Json& body,
                    std::vector<std::pair<std::string, std::string>> headers = {})
    {
        const std::string text = body.dump();
        server.handle(method, path, [status, text, headers](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(status, text);
            reply.header("Content-Type", "application/json");
            reply.header("X-Ratelimit-Limit", "50");
            if (headers.empty())
                reply.header("X-Ratelimit-Remaining", "41");
            for (const auto& [name, value] : headers)
                reply.header(name, value);
            return reply;
        });
    }
    /// The user's photos (one page) and totals.
    void answerPhotos(const kelvast::Json& photos)
    {
        answerJson("GET", "/users/alex/photos", 200, photos);
        answerJson("GET", "/users/alex/statistics", 200,
                   kelvast::Json{{"username", "alex"}, {"views", {{"total", 5000}}}, {"downloads", {{"total", 70}}}});
    }
    /// The thumbnail of a photo: the picture at 200 pixels wide.
    void answerThumbnail(const std::string& id, const QImage& picture)
    {
        const QByteArray bytes = unsplashSyncJpegBytes(picture.scaledToWidth(200, Qt::SmoothTransformation));
        const std::string body = bytes.toStdString();
        server.handle("GET", "/thumb/" + id, [body](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(200, body);
            reply.header("Content-Type", "image/jpeg");
            return reply;
        });
    }
    /// Writes a JPEG into the library and returns it as listed.
    LibraryFile addPhoto(const char* path, const QImage& picture, const std::optional<QString>& camera = std::nullopt)
    {
        EXPECT_TRUE(unsplashSyncWriteJpeg(library + QLatin1Char('/') + QString::fromUtf8(path), picture, camera));
        return unsplashSyncListed(library, path);
    }

    QString snapshotFile() const { return SupportFile::url(QStringLiteral("unsplash"), library); }
    QString portfolioFile() const { return SupportFile::url(QStringLiteral("unsplash-portfolio"), library); }
    QString indexFile() const { return SupportFile::url(QStringLiteral("unsplash-originale"), library); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Declared first: the server outlives the session's connections.
    LocalServer server;
    std::shared_ptr<kelvast::HTTPSession> session = std::make_shared<kelvast::HTTPSession>();
    UnsplashSyncServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UnsplashService> service;
    QDateTime clock = unsplashSyncNow;
    QString library;
    QString otherLibrary;
    std::optional<QString> chosenFolder;
    QStringList asked;
    /// The download folder chooser's answer and what it was asked with
    /// ("start | message | prompt").
    std::optional<QString> chosenDownloadFolder;
    QStringList askedDownloads;
    /// A step the service asked to run later.
    struct LaterCall {
        int ms = 0;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    QList<LaterCall> laterCalls;
    QStringList revealed;
    std::function<void(int step)> onStep;
    /// The largest portfolio file the next service made reads.
    qint64 portfolioReadLimit = kelvast::cachefile::readLimit;
};

} // namespace detail_unsplashsynctest

} // namespace quorvel::testing
