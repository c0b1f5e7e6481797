// Further backup targets: the normalised record, its description line, the
// stored list with its tolerant reading, and the destination factory.

#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/BoxClient.h"
#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/DropboxClient.h"
#include "KelvastCloud/FixedNoToken.h"
#include "KelvastCloud/FolderDestination.h"
#include "KelvastCloud/GoogleDriveClient.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "core/KelvastError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast {

namespace detail_CloudConnectionTest {

// Account name and address stay empty and no place name is given, so placeName comes from the
// provider. The folder still passes through the constructor's clean-up.
CloudConnection testConnection(const QString& id, CloudProvider provider, Realm realm = Realm::personal,
                               const QString& folder = {}, const std::optional<QString>& rootPath = std::nullopt)
{
    return CloudConnection(id, provider, realm, {}, {}, folder, rootPath);
}

} // namespace detail_CloudConnectionTest

using namespace detail_CloudConnectionTest;

TEST(CloudConnection, BuildingNormalisesAddressFolderAndName)
{
    // The folder is cleaned part by part: " Fotos //  2026 / Alpen/ " is split at the slashes,
    // each part is trimmed and empty parts are dropped, leaving "Fotos/2026/Alpen". The account
    // name keeps its blanks.
    const CloudConnection built(QStringLiteral("cloud-1"), CloudProvider::dropbox, Realm::work,
                                QStringLiteral(" Anna "), QStringLiteral(" \tAnna@Example.ORG\n"),
                                QStringLiteral(" Fotos //  2026 / Alpen/ "), std::nullopt);
    EXPECT_EQ(built.email, "anna@example.org");
    EXPECT_EQ(built.accountName, " Anna ");
    EXPECT_EQ(built.folder, "Fotos/2026/Alpen");
    EXPECT_EQ(built.placeName, "Dropbox");
    // Nothing but slashes and blanks leaves no part at all, so the folder becomes the empty
    // string, which stands for the top level.
    EXPECT_EQ(testConnection("c", CloudProvider::box, Realm::personal, " / /  ").folder, "");

    // The default place name for each provider listed, used when the constructor gets no name of
    // its own.
    const QList<std::pair<CloudProvider, QString>> names{{CloudProvider::oneDrive, "OneDrive"},
                                                         {CloudProvider::googleDrive, "Google Drive"},
                                                         {CloudProvider::dropbox, "Dropbox"},
                                                         {CloudProvider::box, "Box"},
                                                         {CloudProvider::folder, "Ordner"}};
    for (const auto& [provider, name] : names)
        EXPECT_EQ(testConnection("c", provider).placeName, name);
    // An explicit place name takes precedence over the provider's default, "Ordner" in this case.
    EXPECT_EQ(CloudConnection("c", CloudProvider::folder, Realm::personal, {}, {}, {}, "/mnt/nas", "NAS").placeName,
              "NAS");
}

TEST(CloudConnection, DescriptionLine)
{
    struct Row {
        CloudConnection connection;
        QString detail;
    };
    // The line starts with the address, or with the account name if the address is empty, or with
    // neither. The folder part follows: the folder if set, else for folder targets the last part
    // of the root path ("/media/anna/Sicherung/Fotos/" gives "Fotos" despite the final slash),
    // else the wording for the top level.
    const QList<Row> rows{
        {CloudConnection("c", CloudProvider::dropbox, Realm::personal, "Anna", "anna@x.de", "Fotos/2026", std::nullopt),
         "anna@x.de · Ordner „Fotos/2026“"},
        {CloudConnection("c", CloudProvider::box, Realm::personal, "Anna", "", "", std::nullopt),
         "Anna · Ordner „oberste Ebene“"},
        {testConnection("c", CloudProvider::googleDrive), "Ordner „oberste Ebene“"},
        {testConnection("c", CloudProvider::folder, Realm::personal, "", "/media/anna/Sicherung/Fotos/"),
         "Ordner „Fotos“"},
        {testConnection("c", CloudProvider::folder, Realm::personal, "Unterordner", "/media/anna/Sicherung"),
         "Ordner „Unterordner“"},
        {testConnection("c", CloudProvider::folder), "Ordner „oberste Ebene“"},
        // A root path counts for folder targets only.
        {testConnection("c", CloudProvider::box, Realm::personal, "", "/media/anna/Sicherung"),
         "Ordner „oberste Ebene“"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.connection.detail(), row.detail) << row.detail.toStdString();
}

TEST(CloudConnectionList, LookupsUpsertAndRemove)
{
    // All three start in the personal realm, so the work lookups below have to come back empty
    // until the upsert changes one of them.
    CloudConnectionList list{{testConnection("a", CloudProvider::box), testConnection("b", CloudProvider::dropbox),
                              testConnection("c", CloudProvider::folder)}};
    EXPECT_FALSE(list.hasWork());
    EXPECT_TRUE(list.connectionsFor(Realm::work).isEmpty());
    EXPECT_EQ(list.connection("b"), testConnection("b", CloudProvider::dropbox));
    // Identifiers are compared with their case, so "B" does not find "b".
    EXPECT_FALSE(list.connection("B"));

    const CloudConnection changed = testConnection("b", CloudProvider::dropbox, Realm::work, "Neu");
    // The identifier "b" is already present, so the entry is replaced at its index 1 and the count
    // stays three, even though its realm and folder change.
    list.upsert(changed);
    EXPECT_EQ(list.connections.at(1), changed);
    EXPECT_EQ(list.connections.size(), 3);
    EXPECT_TRUE(list.hasWork());
    EXPECT_EQ(list.connectionsFor(Realm::work), QList<CloudConnection>{changed});
    EXPECT_EQ(
        list.connectionsFor(Realm::personal),
        (QList<CloudConnection>{testConnection("a", CloudProvider::box), testConnection("c", CloudProvider::folder)}));

    // An unknown identifier is appended at the end.
    list.upsert(testConnection("d", CloudProvider::box));
    EXPECT_EQ(list.connections.last().id, "d");

    // Appended directly to the member because upsert would replace the first "a" instead of adding
    // a second. Removing "a" then has to take both, bringing five entries down to three.
    list.connections.append(testConnection("a", CloudProvider::googleDrive));
    list.remove("a");
    EXPECT_EQ(list.connections,
              (QList<CloudConnection>{changed, testConnection("c", CloudProvider::folder),
                                      testConnection("d", CloudProvider::box)}));
    list.remove("unbekannt");
    EXPECT_EQ(list.connections.size(), 3);
    EXPECT_EQ(CloudConnectionList::defaultsKey(), "cloudConnections");
}

TEST(CloudConnectionList, StoredFormSkipsUnreadableEntries)
{
    // The first entry has no root path and the second has one, so the stored form below shows both
    // cases.
    const CloudConnectionList list{
        {CloudConnection("cloud-1", CloudProvider::dropbox, Realm::work, "Anna", "anna@x.de", "Fotos", std::nullopt),
         CloudConnection("cloud-2", CloudProvider::folder, Realm::personal, {}, {}, {}, "/mnt/nas", "NAS")}};
    // Compared byte for byte: the keys stand in alphabetical order, and "rootPath" is left out
    // when there is none rather than written as null.
    EXPECT_EQ(list.encode(),
              QByteArray(R"({"connections":[{"accountName":"Anna","email":"anna@x.de","folder":"Fotos","id":"cloud-1",)"
                         R"("placeName":"Dropbox","provider":"dropbox","realm":"work"},{"accountName":"","email":"",)"
                         R"("folder":"","id":"cloud-2","placeName":"NAS","provider":"folder","realm":"personal",)"
                         R"("rootPath":"/mnt/nas"}]})"));
    EXPECT_EQ(CloudConnectionList::decode(list.encode()), list);

    // Capitals in the address and blanks around the folder are deliberate: the constructor would
    // remove both, so finding them unchanged after decoding shows that reading does not normalise.
    const QByteArray entry1 = R"({"id":"1","provider":"box","realm":"personal","accountName":"","email":"A@X.DE",)"
                              R"("folder":" a ","placeName":"Box"})";
    const QByteArray entry3 = R"({"id":"3","provider":"folder","realm":"work","accountName":"","email":"",)"
                              R"("folder":"","rootPath":"/r","placeName":"R"})";
    // Each value spoils an entry in one way: a missing place name, an unknown provider, an unknown
    // realm, a number as identifier, and a string where an object belongs.
    const QList<QByteArray> broken{
        R"({"id":"2","provider":"box","realm":"personal","accountName":"","email":"","folder":""})",
        R"({"id":"2","provider":"iCloud","realm":"personal","accountName":"","email":"","folder":"","placeName":"X"})",
        R"({"id":"2","provider":"box","realm":"team","accountName":"","email":"","folder":"","placeName":"X"})",
        R"({"id":2,"provider":"box","realm":"personal","accountName":"","email":"","folder":"","placeName":"X"})",
        R"("kein Objekt")",
    };
    // The broken entry sits between two good ones, so finding entry 3 at index 1 shows that
    // reading goes on after a skipped entry instead of stopping there.
    for (const QByteArray& second : broken) {
        const CloudConnectionList read =
            CloudConnectionList::decode("{\"connections\":[" + entry1 + "," + second + "," + entry3 + "]}");
        // Has to be an ASSERT, since the lines below index both entries and a shorter list would
        // be read out of range.
        ASSERT_EQ(read.connections.size(), 2) << second.toStdString();
        // Taken as stored: no trimming or cleaning again.
        EXPECT_EQ(read.connections[0].email, "A@X.DE");
        EXPECT_EQ(read.connections[0].folder, " a ");
        // An absent "rootPath" is read as no value, not as an empty string, and does not make the
        // entry unreadable.
        EXPECT_EQ(read.connections[0].rootPath, std::nullopt);
        EXPECT_EQ(read.connections[1].rootPath, "/r");
    }

    // The tolerance covers single entries only. If the outer object or its "connections" array is
    // not there, decoding throws, whereas an empty array is a valid empty list.
    for (const QByteArray& bytes : QList<QByteArray>{"[]", R"({})", R"({"connections":{}})", "nicht json"})
        EXPECT_THROW(CloudConnectionList::decode(bytes), DecodingError) << bytes.toStdString();
    EXPECT_EQ(CloudConnectionList::decode(R"({"connections":[]})"), CloudConnectionList{});
}

TEST(CloudConnection, TheFactoryBuildsFolderDestinationsOnly)
{
    // Removes its directory when it goes out of scope, so it is declared first and outlives the
    // destinations that point into it.
    const QTemporaryDir target;
    const auto tokens = std::make_shared<FixedNoToken>();
    const auto http = test::ownClient();
    const CloudConnection folder("cloud-7", CloudProvider::folder, Realm::personal, {}, {}, {}, target.path(), "NAS");

    // The cast gives null both when the factory returns nothing and when it returns another type,
    // so the ASSERT that follows covers both before the pointer is used.
    const auto cached =
        std::dynamic_pointer_cast<FolderDestination>(folder.destination(tokens, http, QStringLiteral("/daten/ziele")));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->root(), target.path());
    EXPECT_EQ(cached->placeName(), "NAS");
    // The file name is "ziel-", the connection's identifier and ".json" inside the directory
    // passed in, so connections with different identifiers get separate files.
    EXPECT_EQ(cached->cacheFile(), "/daten/ziele/ziel-cloud-7.json");

    const auto uncached = std::dynamic_pointer_cast<FolderDestination>(folder.destination(tokens, http, std::nullopt));
    ASSERT_TRUE(uncached);
    // Without a cache directory the destination is still built, just with no cache file.
    EXPECT_EQ(uncached->cacheFile(), std::nullopt);

    // A folder target without a root path has no place to write to, so the factory gives null even
    // though a cache directory is passed.
    EXPECT_FALSE(testConnection("c", CloudProvider::folder).destination(tokens, http, QStringLiteral("/d")));
    // OneDrive yields null from this factory although tokens and transport are present, so callers
    // must handle a null result for that provider.
    EXPECT_FALSE(testConnection("c", CloudProvider::oneDrive).destination(tokens, http, std::nullopt));
}

TEST(CloudConnection, ABoxConnectionGivesABoxClientOnThePublishedAddresses)
{
    const auto tokens = std::make_shared<FixedNoToken>();
    const auto http = test::ownClient();
    const CloudConnection connection("cloud-box", CloudProvider::box, Realm::personal, "Mara", "mara@example.com",
                                     "Sicherung", std::nullopt);
    const auto box = std::dynamic_pointer_cast<BoxClient>(connection.destination(tokens, http, std::nullopt));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->apiURL(), "https://api.box.com/2.0");
    EXPECT_EQ(box->uploadURL(), "https://upload.box.com/api/2.0");
    EXPECT_EQ(box->webURL(), "https://app.box.com");
    // The literal above fixes the address itself; this line ties the client to the shared table of
    // endpoints, so neither can change alone.
    EXPECT_EQ(box->webURL(), ProviderEndpoints::published().boxWeb);
    // 20971520 is 20 * 1024 * 1024, that is 20 MiB.
    EXPECT_EQ(box->chunkedLimit(), 20971520);
    // Object addresses are compared, not contents: the client must use the very transport and
    // token source it was given, not copies or substitutes.
    EXPECT_EQ(&box->http().http(), http.get());
    EXPECT_EQ(&box->http().tokens(), tokens.get());
    EXPECT_EQ(box->placeName(), "Box");
    // Without tokens or transport there is nothing to reach Box with.
    EXPECT_FALSE(connection.destination(nullptr, http, std::nullopt));
    EXPECT_FALSE(connection.destination(tokens, nullptr, std::nullopt));
}

TEST(CloudConnection, ADropboxConnectionGivesADropboxClientOnThePublishedAddresses)
{
    const auto tokens = std::make_shared<FixedNoToken>();
    const auto http = test::ownClient();
    const CloudConnection connection("cloud-dropbox", CloudProvider::dropbox, Realm::personal, "Mara",
                                     "mara@example.com", "Sicherung", std::nullopt);
    const auto dropbox = std::dynamic_pointer_cast<DropboxClient>(connection.destination(tokens, http, std::nullopt));
    ASSERT_TRUE(dropbox);
    EXPECT_EQ(dropbox->apiURL(), "https://api.dropboxapi.com/2");
    EXPECT_EQ(dropbox->contentURL(), "https://content.dropboxapi.com/2");
    EXPECT_EQ(dropbox->webURL(), "https://www.dropbox.com/home/");
    EXPECT_EQ(dropbox->webURL(), ProviderEndpoints::published().dropboxWeb);
    // 8388608 is 8 * 1024 * 1024, that is 8 MiB.
    EXPECT_EQ(dropbox->chunkSize(), 8388608);
    EXPECT_EQ(dropbox->appFolderName(), "Morvane Kelvast");
    EXPECT_EQ(&dropbox->http().http(), http.get());
    EXPECT_EQ(&dropbox->http().tokens(), tokens.get());
    EXPECT_EQ(dropbox->placeName(), "Dropbox");
    // The link is the web address followed by "Apps", the app folder name and the target folder.
    // The blank in the app folder name has to appear as %20.
    EXPECT_EQ(dropbox->link(QStringLiteral("Sicherung"), {}),
              QUrl(QStringLiteral("https://www.dropbox.com/home/Apps/Morvane%20Kelvast/Sicherung")));
    // As with Box, a missing token source or transport gives null rather than a client that fails
    // later.
    EXPECT_FALSE(connection.destination(nullptr, http, std::nullopt));
    EXPECT_FALSE(connection.destination(tokens, nullptr, std::nullopt));
}

TEST(CloudConnection, AGoogleDriveConnectionRetriesOverThePlainTransportWithTheThrottleAdapter)
{
    const auto tokens = std::make_shared<FixedNoToken>();
    const auto http = test::ownClient();
    // A second, separate client, passed as the optional fourth argument. It is the plain transport
    // the Google client builds its own layers on.
    const auto base = test::ownClient();
    const CloudConnection connection("cloud-google", CloudProvider::googleDrive, Realm::personal, "Mara",
                                     "mara@example.com", "Sicherung", std::nullopt);
    const auto google =
        std::dynamic_pointer_cast<GoogleDriveClient>(connection.destination(tokens, http, std::nullopt, base));
    ASSERT_TRUE(google);
    EXPECT_EQ(google->apiURL(), "https://www.googleapis.com/drive/v3");
    EXPECT_EQ(google->uploadURL(), "https://www.googleapis.com/upload/drive/v3");
    EXPECT_EQ(google->webURL(), "https://drive.google.com");
    EXPECT_EQ(google->webURL(), ProviderEndpoints::published().googleWeb);
    EXPECT_EQ(google->chunkSize(), 8388608);
    EXPECT_EQ(&google->http().tokens(), tokens.get());
    EXPECT_EQ(google->placeName(), "Google Drive");
    // Its own retrying client of the standard policy over the adapter over the plain transport.
    const auto* retrying = dynamic_cast<const RetryingHTTPClient*>(&google->http().http());
    // The pointer form of dynamic_cast gives null on a mismatch, so this check must come before
    // the policy and the inner client are read.
    ASSERT_TRUE(retrying);
    // The order of the layers matters: retrying is outermost and the adapter lies beneath it, so
    // the retry decision is made on what the adapter hands back.
    EXPECT_EQ(retrying->policy(), (RetryPolicy{3, std::chrono::seconds(1), std::chrono::seconds(120)}));
    EXPECT_TRUE(dynamic_cast<const GoogleDriveClient::ThrottleAdapter*>(&retrying->base()));

    // Without the plain transport: the adapter over the one given, never a second retrying layer.
    const auto bare = std::dynamic_pointer_cast<GoogleDriveClient>(connection.destination(tokens, http, std::nullopt));
    ASSERT_TRUE(bare);
    // Here the adapter is the outermost layer itself, with no retrying client around it. Retrying
    // is then left to the transport passed in, and attempts are not multiplied by two nested
    // layers.
    EXPECT_TRUE(dynamic_cast<const GoogleDriveClient::ThrottleAdapter*>(&bare->http().http()));
    EXPECT_FALSE(connection.destination(nullptr, http, std::nullopt, base));
    // The plain transport does not stand in for the regular one: with http null there is no
    // client, even though base is given.
    EXPECT_FALSE(connection.destination(tokens, nullptr, std::nullopt, base));
}

} // namespace kelvast
