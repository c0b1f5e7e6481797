// The cloud road of a photographer without a backup disk, over real files
// and a real sign-in: the application's own services (library store, card
// session, protection, OneDrive connection, keychain layer) against the
// OneDrive stand-in on 127.0.0.1, which the application reaches only
// through its settings. "OneDrive verbinden" opens the sign-in in the
// "browser", which is the stand-in's helper script, as xdg-open would run
// it; the link it hands on comes back through the link router. The card
// is secured to OneDrive alone and becomes "frei" there, also through
// throttled, busy and dropped chunks; never on a full drive, where the
// run's report and Today say that OneDrive refused the upload.

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/SupportFile/Keychain.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/CardRoadTestSupport.h"
#include "core/Json.h"
#include "core/QuickXorHash.h"
#include "ingest/CardScanner.h"
#include "platform/VolumeIdentity.h"
#include "platform/WebAuthSession.h"
#include "testsupport/FakeGraph.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cloudroadendtoend {

using CloudStep = kelvast::CardFlow::Step;
using CloudFault = kelvast::test::FakeGraph::ChunkFault;

/// The real services, with the test's card as the one mounted volume.
class CloudRoadServices : public AppServices {
public:
    QList<MountedVolume> volumes;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        made->setVolumes(volumes);
        return made;
    }
};

} // namespace detail_cloudroadendtoend

using namespace detail_cloudroadendtoend;

class CloudRoadEndToEndTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        cardRoot = tempPath(QStringLiteral("EOS_DIGITAL"));
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        // The desktop's browser: the stand-in's helper, which fetches the
        // authorize address and hands the redirect link on (to `echo` here,
        // where the desktop would start quorvel with it); the link goes to
        // the router as a second start of the application would send it.
        m_browserBefore = kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            auto* helper = new QProcess(qApp);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUORVEL"), QStringLiteral("echo"));
            helper->setProcessEnvironment(environment);
            QObject::connect(helper, &QProcess::finished, qApp, [this, helper](int code) {
                const QString link = QString::fromUtf8(helper->readAllStandardOutput()).trimmed();
                if (code == 0)
                    handedOn.append(link);
                kelvast::platform::WebAuthSession::route(link);
                helper->deleteLater();
            });
            helper->start(kelvast::testing::sourcePath("tools/fake-onedrive/open-signin"), {url});
            return true;
        });
    }
    void TearDown() override
    {
        if (model)
            waitFor([this] { return idle(); }, 30000);
        model.reset();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        services.reset();
        kelvast::platform::WebAuthSession::setBrowser(m_browserBefore);
        graph.reset();
        KeychainAppTest::TearDown();
    }

    /// A card as a camera writes it: two photos, a sidecar and a video of
    /// 25 MiB that travels in three upload chunks, each with the time the
    /// camera wrote it, a day in 2024, not today.
    void writeCard()
    {
        const QString folder = cardRoot + QStringLiteral("/DCIM/100CANON/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, colour] :
             {std::pair{"IMG_0001.JPG", Qt::darkGreen}, std::pair{"IMG_0002.JPG", Qt::blue}}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(folder + QLatin1String(name), "JPG"));
        }
        cardroadtest::writeFile(folder + QStringLiteral("IMG_0001.XMP"),
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>\n");
        QByteArray video(25 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator random(4711);
        random.fillRange(reinterpret_cast<quint32*>(video.data()), video.size() / 4);
        cardroadtest::writeFile(folder + QStringLiteral("MVI_0003.MP4"), video);
        const QDateTime shot(QDate(2024, 3, 9), QTime(7, 41, 12), Qt::UTC);
        int minute = 0;
        for (const QString& name : cardNames()) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(shot.addSecs(60 * minute++), QFileDevice::FileModificationTime));
        }
    }
    static QStringList cardNames() { return {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0001.XMP", "MVI_0003.MP4"}; }

    /// The stand-in, and the settings that point the application at it.
    void startStandIn()
    {
        graph = std::make_unique<kelvast::test::FakeGraph>();
        graph->setValidToken(std::string());
        graph->setQuota(qint64(1) << 40);
        defaults().setString(QStringLiteral("microsoftClientID"), QStringLiteral("fake-onedrive"));
        defaults().setString(MakerServices::graphBaseKey(), graph->baseURL());
        defaults().setString(MakerServices::microsoftAuthorityKey(), graph->authority());
    }
    /// The model over the library, no backup disk, the card plugged in.
    void start()
    {
        defaults().setString(LibraryStore::folderKey(), libraryFolder);
        defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(libraryFolder).value_or(""));
        services = std::make_unique<CloudRoadServices>();
        services->volumes = {MountedVolume{cardRoot, QStringLiteral("EOS_DIGITAL"), QStringLiteral("3366-4A1B"), false,
                                           kelvast::CardScanner::scan(cardRoot), qint64(1) << 34, qint64(1) << 33}};
        model = std::make_unique<AppModel>(services.get());
        ASSERT_TRUE(waitFor([this] { return session() && session()->isChecked() && idle(); }));
    }
    /// "OneDrive verbinden" on Today, through the browser, until connected.
    void signIn()
    {
        ASSERT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signedOut);
        model->today().performTodayStep(kelvast::TodayAgenda::Step::setUpBackup());
        ASSERT_TRUE(
            waitFor([this] { return model->oneDrive().isConnected() && model->oneDrive().account() && idle(); }, 30000))
            << model->oneDrive().lastError().value_or(QString()).toStdString();
    }
    CardSession* session() const { return cardroadtest::firstSession(*model); }
    bool idle() const { return cardroadtest::roadIdle(*model); }
    bool settled()
    {
        return waitFor([this] { return session() && !session()->wantsRelease() && idle(); }, 90000);
    }
    bool released() const { return cardroadtest::released(*model); }
    /// The stand-in's files by name (the last path piece); every name once.
    std::map<QString, std::string> cloudFilesByName(QStringList* paths = nullptr) const
    {
        std::map<QString, std::string> byName;
        for (const auto& [path, content] : graph->files()) {
            const QString text = QString::fromStdString(path);
            if (paths)
                paths->append(text);
            byName[text.section(QLatin1Char('/'), -1)] = content;
        }
        return byName;
    }
    /// What the road shows: the sheet, the protection's problems and the
    /// last requests the stand-in saw.
    std::string whereItStands() const
    {
        std::string told;
        if (const CardSession* card = session()) {
            const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
            told += "sheet: " + sheet.sentence.toStdString() + " | " + sheet.detail.value_or(QString()).toStdString()
                + " | " + sheet.problem.value_or(QString()).toStdString() + "\n";
        }
        const Protection& protection = model->protection();
        told += "phase " + std::to_string(int(protection.phase()))
            + ", OneDrive problem: " + protection.oneDriveProblem().value_or(QString()).toStdString() + "\n";
        const std::vector<kelvast::test::FakeGraph::Request> requests = graph->requests();
        for (std::size_t i = requests.size() > 12 ? requests.size() - 12 : 0; i < requests.size(); ++i)
            told += requests[i].method + " " + requests[i].target + "\n";
        return told;
    }
    /// Secures the card and expects it "frei" with every recording once in
    /// the stand-in, each with the QuickXorHash and the modification time
    /// of the card's file.
    void expectFreeThroughOneDrive()
    {
        CardSession* card = session();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->card.items.size(), 4);
        model->cardRoad().secureCard(*card);
        ASSERT_TRUE(settled()) << whereItStands();
        ASSERT_TRUE(released()) << model->cardRoad().cardSheetState(*card).sentence.toStdString() << " / "
                                << model->cardRoad().cardSheetState(*card).detail.value_or(QString()).toStdString()
                                << " / "
                                << model->cardRoad().cardSheetState(*card).problem.value_or(QString()).toStdString();
        EXPECT_EQ(model->cardFlowStep(*card), CloudStep::free);
        EXPECT_EQ(model->cardRoad().cardSecondPlace(), kelvast::CardFlow::SecondPlace::oneDrive);
        const CardSheetState freed = model->cardRoad().cardSheetState(*card);
        EXPECT_EQ(freed.sentence, QStringLiteral("Die Karte ist frei."));
        EXPECT_TRUE(freed.isFree);
        EXPECT_EQ(model->cardProgress(*card), [] {
            kelvast::CardFlow::Progress progress;
            progress.isChecked = true;
            progress.onlyOnce = 0;
            progress.secondPlace = kelvast::CardFlow::SecondPlace::oneDrive;
            progress.isReleased = true;
            return kelvast::CardFlow::trail(progress);
        }());

        QStringList paths;
        const std::map<QString, std::string> inCloud = cloudFilesByName(&paths);
        EXPECT_EQ(paths.size(), 4) << paths.join(QLatin1Char(' ')).toStdString()
                                   << ": each recording once, none again under another name";
        for (const QString& name : cardNames()) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray original = cardroadtest::readFile(cardRoot + QStringLiteral("/DCIM/100CANON/") + name);
            const auto found = inCloud.find(name);
            ASSERT_NE(found, inCloud.end());
            EXPECT_EQ(found->second.size(), std::size_t(original.size()));
            EXPECT_EQ(kelvast::QuickXorHash::hash(found->second.data(), found->second.size()),
                      kelvast::QuickXorHash::hash(original.constData(), std::size_t(original.size())));
            const auto path = std::find_if(paths.cbegin(), paths.cend(), [&name](const QString& p) {
                return p.section(QLatin1Char('/'), -1) == name;
            });
            ASSERT_NE(path, paths.cend());
            const std::optional<kelvast::test::FakeGraph::Item> item = graph->item(path->toStdString());
            ASSERT_TRUE(item);
            const QDateTime cardTime = QFileInfo(cardRoot + QStringLiteral("/DCIM/100CANON/") + name)
                                           .fileTime(QFileDevice::FileModificationTime);
            EXPECT_EQ(item->modified, kelvast::json::isoString(cardTime).toStdString())
                << "the cloud copy carries the card's date";
        }
    }

    QString cardRoot;
    QString libraryFolder;
    std::unique_ptr<kelvast::test::FakeGraph> graph;
    std::unique_ptr<CloudRoadServices> services;
    std::unique_ptr<AppModel> model;
    QStringList handedOn;

private:
    kelvast::platform::WebAuthSession::Browser m_browserBefore;
};

TEST_F(CloudRoadEndToEndTest, SignedInThroughTheBrowserACardBecomesFreeWithOneDriveAsItsSecondPlace)
{
    writeCard();
    startStandIn();
    start();
    EXPECT_EQ(model->cardFlowStep(*session()), CloudStep::copy);
    signIn();
    // The browser was the helper, and the link came back to the sign-in.
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_TRUE(handedOn.first().startsWith(QStringLiteral("brevlin://oauth?code="))) << handedOn.first().toStdString();
    EXPECT_EQ(graph->codeExchanges(), 1);
    const std::shared_ptr<kelvast::TokenStore> tokens =
        kelvast::keychainScope::tokenStore(installationKeychain(), QStringLiteral("default"));
    ASSERT_TRUE(tokens->load().has_value()) << "the tokens lie in the keychain layer";

    expectFreeThroughOneDrive();
    EXPECT_TRUE(graph->violations().empty());

    // Signing out takes the tokens out of the keychain layer.
    model->oneDrive().signOut();
    ASSERT_TRUE(waitFor([&] { return model->oneDrive().state() == kelvast::OneDriveService::State::signedOut; }));
    ASSERT_TRUE(waitFor([&] { return !tokens->load().has_value(); }));
}

TEST_F(CloudRoadEndToEndTest, ThrottledBusyAndDroppedChunksInTheMiddleStillEndFreeWithEachFileOnce)
{
    struct Row {
        const char* name;
        CloudFault fault;
    };
    for (const Row& row :
         {Row{"429 with Retry-After", CloudFault::tooManyRequests}, Row{"503 with Retry-After", CloudFault::busy},
          Row{"a connection dropped before the answer", CloudFault::dropped}}) {
        SCOPED_TRACE(row.name);
        if (model)
            waitFor([this] { return idle(); }, 30000);
        model.reset();
        services.reset();
        kelvast::testing::waitForPools();
        for (const QString& folder : {cardRoot, libraryFolder}) {
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        defaults().remove(QStringLiteral("cardReleases"));
        ASSERT_TRUE(emptySupportFolder());
        keychain = std::make_shared<kelvast::platform::InMemorySecretStore>();
        kelvast::platform::Keychain::setShared(keychain);
        writeCard();
        startStandIn();
        start();
        signIn();
        // The second of the video's three chunks meets the fault.
        graph->failNextChunks(row.fault, 1, 1);
        expectFreeThroughOneDrive();
        EXPECT_TRUE(graph->violations().empty());
    }
}

TEST_F(CloudRoadEndToEndTest, AnAccessTokenThatExpiresDuringTheUploadIsRefreshedAndTheCardBecomesFree)
{
    writeCard();
    startStandIn();
    start();
    signIn();
    // Once the video's first chunk has arrived, every token expires: the
    // next Graph request is refused, and the token manager refreshes.
    std::atomic<bool> expired = false;
    kelvast::test::FakeGraph* standIn = graph.get();
    graph->setIntercept([standIn, &expired](const kelvast::test::FakeGraph::Request& request)
                            -> std::optional<kelvast::test::FakeGraph::Answer> {
        if (request.transfer && request.method == "PUT" && !expired.exchange(true))
            standIn->expireTokens();
        return std::nullopt;
    });
    const int before = graph->refreshes();
    expectFreeThroughOneDrive();
    EXPECT_TRUE(expired);
    EXPECT_GE(graph->refreshes(), before + 1);
}

TEST_F(CloudRoadEndToEndTest, OnAFullDriveTheCardIsNeverFreeAndTheRefusalIsShown)
{
    writeCard();
    startStandIn();
    start();
    signIn();
    // Room for the photos, not for the video.
    graph->setQuota(qint64(1) << 20);
    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return idle() && card->securedOnward(); }));
    waitFor([&] { return false; }, 2000);
    EXPECT_FALSE(released());
    EXPECT_NE(model->cardFlowStep(*card), CloudStep::free);
    // The sheet: safe in the library, not free, the OneDrive tick open.
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_FALSE(sheet.isFree);
    EXPECT_TRUE(sheet.sentence.endsWith(QStringLiteral("Noch nicht frei."))) << sheet.sentence.toStdString();
    ASSERT_TRUE(sheet.checklist);
    const auto tick = std::find_if(sheet.checklist->begin(), sheet.checklist->end(),
                                   [](const auto& item) { return item.title == QStringLiteral("In OneDrive"); });
    ASSERT_NE(tick, sheet.checklist->end());
    EXPECT_EQ(tick->mark, CardSheetState::ChecklistItem::Mark::open);
    EXPECT_TRUE(sheet.showsReport);
    // It says why and what to do, and offers the other way instead of an
    // upload that would be refused again.
    EXPECT_EQ(sheet.detail, QStringLiteral("OneDrive ist voll. Mach dort Platz oder richte ein Backup ein."));
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::setUpBackup);
    EXPECT_EQ(sheet.action->title, QStringLiteral("Backup einrichten …"));
    // Heute's hero tells the same story instead of counting what would go.
    const TodayStatusLine hero = model->today().todayStatusLine();
    EXPECT_TRUE(hero.detail.contains(QStringLiteral("OneDrive ist voll."))) << hero.detail.toStdString();
    EXPECT_FALSE(hero.detail.contains(QStringLiteral("nach OneDrive"))) << hero.detail.toStdString();
    EXPECT_NE(model->cardRoad().todayCardLine(card).status, TodayCardLine::Status::free);
    // Why: the run's report and Today's problem lines carry the refusal.
    const std::optional<kelvast::CloudSyncReport>& report = model->protection().lastCloudReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->failed.size(), 1) << whereItStands();
    EXPECT_EQ(report->failed.first().transfer.destination.name(), QStringLiteral("MVI_0003.MP4"));
    const QString refusal = QStringLiteral("OneDrive hat die Anfrage abgelehnt (507, quotaLimitReached).");
    EXPECT_EQ(report->failed.first().reason, refusal);
    const QStringList lines = model->today().problemLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.contains(QStringLiteral("nicht durch OneDrive: ") + refusal);
    })) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cloudFilesByName().count(QStringLiteral("MVI_0003.MP4")), 0u);
    EXPECT_TRUE(graph->violations().empty());
}

} // namespace quorvel::testing
