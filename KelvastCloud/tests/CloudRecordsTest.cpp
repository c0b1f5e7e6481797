#include "KelvastCloud/CloudRecords.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/OneDriveError.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kelvast {

TEST(CloudPathTest, SegmentsDropEmptyPiecesAndRefuseDotPieces)
{
    struct Case {
        QString path;
        QStringList segments;
    };
    const QList<Case> cases{
        {QStringLiteral("/Fotos//2024/"), {QStringLiteral("Fotos"), QStringLiteral("2024")}},
        {QStringLiteral("a/b/c.jpg"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c.jpg")}},
        {QString(), {}},
        {QStringLiteral("///"), {}},
        // Only whole "." and ".." pieces are refused; names with dots are names.
        {QStringLiteral("...a/.b/c../..."),
         {QStringLiteral("...a"), QStringLiteral(".b"), QStringLiteral("c.."), QStringLiteral("...")}},
        {QStringLiteral(" / x "), {QStringLiteral(" "), QStringLiteral(" x ")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudPath::segments(c.path), c.segments) << c.path.toStdString();

    for (const QString& unsafe :
         {QStringLiteral("Fotos/./2024"), QStringLiteral("../Fotos"), QStringLiteral("/a/b/.."), QStringLiteral(".")}) {
        try {
            CloudPath::segments(unsafe);
            ADD_FAILURE() << "accepted " << unsafe.toStdString();
        } catch (const CloudServiceError& error) {
            // The whole path, exactly as passed in.
            EXPECT_EQ(error, CloudServiceError::unsafePath(unsafe));
            EXPECT_EQ(error.path(), unsafe);
        }
    }
}

TEST(CloudPathTest, BasicProblemChecksEachSegmentInOrder)
{
    const QString place = QStringLiteral("Dropbox");
    const QString bytes255(255, QLatin1Char('a'));
    const QString bytes256(256, QLatin1Char('a'));
    const QString twoByte128(128, QChar(0x00E4)); // "ä" is two bytes in UTF-8: 256 bytes, 128 characters
    const QString twoByte127 = QString(127, QChar(0x00E4)) + QLatin1Char('a'); // 255 bytes
    struct Case {
        QStringList segments;
        std::optional<QString> problem;
    };
    const QList<Case> cases{
        {{QStringLiteral("Fotos"), QStringLiteral("a.jpg")}, std::nullopt},
        {{}, std::nullopt},
        {{bytes255}, std::nullopt},
        {{twoByte127}, std::nullopt},
        {{bytes256}, QStringLiteral("„") + bytes256 + QStringLiteral("“ ist für Dropbox zu lang.")},
        {{twoByte128}, QStringLiteral("„") + twoByte128 + QStringLiteral("“ ist für Dropbox zu lang.")},
        {{QStringLiteral("a"), QString()}, QStringLiteral("Ein leerer Name ist in Dropbox nicht erlaubt.")},
        {{QStringLiteral("a/b")}, QStringLiteral("„a/b“ enthält einen Schrägstrich, das erlaubt Dropbox nicht.")},
        {{QStringLiteral("a\\b")}, QStringLiteral("„a\\b“ enthält einen Schrägstrich, das erlaubt Dropbox nicht.")},
        // The first segment's problem wins, whatever follows.
        {{bytes256, QString()}, QStringLiteral("„") + bytes256 + QStringLiteral("“ ist für Dropbox zu lang.")},
        // Within a segment: the slash before the length.
        {{bytes256 + QLatin1Char('/')},
         QStringLiteral("„") + bytes256 + QStringLiteral("/“ enthält einen Schrägstrich, das erlaubt Dropbox nicht.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudPath::basicProblem(c.segments, place), c.problem) << c.segments.join('|').left(40).toStdString();
}

TEST(CloudNetworkPolicyTest, MayTransferTable)
{
    struct Case {
        bool expensive;
        bool constrained;
        bool allowExpensive;
        bool may;
    };
    const Case cases[]{
        {false, false, false, true}, {false, false, true, true}, {true, false, false, false}, {true, false, true, true},
        {false, true, false, false}, {false, true, true, true},  {true, true, false, false},  {true, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudNetworkPolicy::mayTransfer(c.expensive, c.constrained, c.allowExpensive), c.may)
            << c.expensive << c.constrained << c.allowExpensive;
}

TEST(CloudProviderTest, RawValuesTitlesAndHashKinds)
{
    struct Case {
        CloudProvider provider;
        const char* raw;
        const char* title;
        const char* symbol;
        ContentHashKind hash;
    };
    const Case cases[]{
        {CloudProvider::oneDrive, "oneDrive", "OneDrive", "cloud", ContentHashKind::quickXor},
        {CloudProvider::googleDrive, "googleDrive", "Google Drive", "cloud", ContentHashKind::md5},
        {CloudProvider::dropbox, "dropbox", "Dropbox", "cloud", ContentHashKind::dropbox},
        {CloudProvider::box, "box", "Box", "cloud", ContentHashKind::sha1},
        {CloudProvider::folder, "folder", "Ordner", "folder", ContentHashKind::quickXor},
    };
    ASSERT_EQ(allCloudProviders.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCloudProviders[i], c.provider); // declaration order
        EXPECT_EQ(toString(c.provider), QLatin1String(c.raw));
        EXPECT_EQ(cloudProviderFromString(QLatin1String(c.raw)), c.provider);
        EXPECT_EQ(cloudprovider::title(c.provider), QString::fromUtf8(c.title));
        EXPECT_EQ(cloudprovider::symbol(c.provider), QLatin1String(c.symbol));
        EXPECT_EQ(cloudprovider::hashKind(c.provider), c.hash);
        Json stored = c.provider;
        EXPECT_EQ(stored, Json(c.raw));
        EXPECT_EQ(stored.get<CloudProvider>(), c.provider);
    }
    // The title is not a raw value, and there is no default.
    for (const char* other : {"OneDrive", "onedrive", "", "Ordner", "sharepoint"})
        EXPECT_EQ(cloudProviderFromString(QString::fromUtf8(other)), std::nullopt) << other;
    EXPECT_THROW(Json("OneDrive").get<CloudProvider>(), DecodingError);

    const char* kinds[]{"quickXor", "md5", "sha1", "dropbox"};
    for (std::size_t i = 0; i < allContentHashKinds.size(); ++i) {
        EXPECT_EQ(toString(allContentHashKinds[i]), QLatin1String(kinds[i]));
        EXPECT_EQ(contentHashKindFromString(QLatin1String(kinds[i])), allContentHashKinds[i]);
    }
    EXPECT_EQ(contentHashKindFromString(QStringLiteral("sha256")), std::nullopt);
}

TEST(CloudRecordsTest, RemoteFileStoresItsHashInLowerCase)
{
    const CloudRemoteFile file(42, QStringLiteral("AB12CDEF"), QStringLiteral("item-1"));
    EXPECT_EQ(file.hash, QStringLiteral("ab12cdef"));
    EXPECT_EQ(file.size, 42);
    EXPECT_EQ(file.id, QStringLiteral("item-1"));
    EXPECT_EQ(CloudRemoteFile(1, std::nullopt, QString()).hash, std::nullopt);

    const CloudAccountInfo a{QStringLiteral("Anna"), QStringLiteral("anna@example.org")};
    const CloudAccountInfo b{QStringLiteral("Anna"), std::nullopt};
    EXPECT_NE(a, b);
    EXPECT_EQ(QSet<CloudAccountInfo>({a, b, a}).size(), 2);
}

TEST(CloudErrorsTest, EqualityGoesByCaseAndPayload)
{
    EXPECT_EQ(CloudServiceError::requestFailed(404, QStringLiteral("itemNotFound")),
              CloudServiceError::requestFailed(404, QStringLiteral("itemNotFound")));
    EXPECT_NE(CloudServiceError::requestFailed(404, QStringLiteral("itemNotFound")),
              CloudServiceError::requestFailed(404));
    EXPECT_NE(CloudServiceError::unsafePath(QStringLiteral("a")), CloudServiceError::remoteRootIsNotAFolder("a"));
    EXPECT_NE(CloudServiceError::notConfigured(CloudProvider::box),
              CloudServiceError::notConfigured(CloudProvider::dropbox));
    const QSet<CloudServiceError> set{CloudServiceError::unauthorized(), CloudServiceError::unauthorized(),
                                      CloudServiceError::invalidResponse()};
    EXPECT_EQ(set.size(), 2);

    // The plain sentences for a place that catches any error.
    EXPECT_EQ(CloudServiceError::notConfigured(CloudProvider::box).message(),
              QStringLiteral("Box ist in dieser Fassung nicht eingerichtet."));
    EXPECT_EQ(CloudServiceError::requestFailed(403, QStringLiteral("forbidden")).message(),
              QStringLiteral("Der Dienst hat die Anfrage abgelehnt (403, forbidden)."));
    EXPECT_EQ(CloudServiceError::requestFailed(503).message(),
              QStringLiteral("Der Dienst ist gerade überlastet. Versuch es in ein paar Minuten noch einmal."));
    EXPECT_EQ(OneDriveError::unauthorized().message(), QStringLiteral("Die Anmeldung bei OneDrive gilt nicht mehr."));
    EXPECT_EQ(OneDriveError::requestFailed(409, QStringLiteral("nameAlreadyExists")),
              OneDriveError::requestFailed(409, QStringLiteral("nameAlreadyExists")));
    EXPECT_NE(OneDriveError::notMetadata(QStringLiteral("x")), OneDriveError::metadataTooLarge(QStringLiteral("x")));

    const Fingerprint expected(10, QStringLiteral("AA"));
    EXPECT_EQ(CloudTransferError::remoteVerificationFailed(expected, std::nullopt),
              CloudTransferError::remoteVerificationFailed(expected, std::nullopt));
    EXPECT_NE(CloudTransferError::remoteVerificationFailed(expected, std::nullopt),
              CloudTransferError::remoteVerificationFailed(expected, expected));
    EXPECT_EQ(CloudTransferError::localFileChanged(QStringLiteral("/a")).message(),
              QStringLiteral("Die Datei hat sich seit dem Einlesen verändert. Es wurde nichts hochgeladen."));

    // Errors cross a QFuture intact.
    try {
        CloudServiceError::unsafePath(QStringLiteral("a/../b")).raise();
    } catch (const KelvastError& error) {
        std::unique_ptr<QException> copy(error.clone());
        EXPECT_EQ(*dynamic_cast<CloudServiceError*>(copy.get()), CloudServiceError::unsafePath("a/../b"));
    }
}

TEST(DriveLocationTest, JsonFormAndBasePath)
{
    EXPECT_EQ(Json(DriveLocation::personal()), Json::parse(R"({"personal":{}})"));
    EXPECT_EQ(Json(DriveLocation::drive(QStringLiteral("b!x1"))), Json::parse(R"({"drive":{"id":"b!x1"}})"));
    EXPECT_EQ(Json::parse(R"({"personal":{}})").get<DriveLocation>(), DriveLocation::personal());
    EXPECT_EQ(Json::parse(R"({"drive":{"id":"b!x1","extra":1}})").get<DriveLocation>(),
              DriveLocation::drive(QStringLiteral("b!x1")));

    for (const char* bad :
         {R"({})", R"({"personal":{},"drive":{"id":"x"}})", R"({"drive":{}})", R"({"drive":{"id":3}})",
          R"({"team":{}})", R"({"personal":true})", R"("personal")", R"([])"})
        EXPECT_THROW(Json::parse(bad).get<DriveLocation>(), DecodingError) << bad;

    EXPECT_EQ(DriveLocation::personal().basePath(), QStringLiteral("/me/drive"));
    EXPECT_EQ(DriveLocation::drive(QStringLiteral("b!x1 ~._-/ä")).basePath(),
              QStringLiteral("/drives/b%21x1%20~._-%2F%C3%A4"));
}

} // namespace kelvast
