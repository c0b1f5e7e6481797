#include "files/RatingInbox.h"
#include "files/Posix.h"
#include "files/SafeReader.h"

#include "core/QuickXorHash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kelvast;

struct RatingInboxFiles : ::testing::Test {
    QTemporaryDir dir;
    QString library;
    QString inbox;

    void SetUp() override
    {
        library = dir.filePath(QStringLiteral("Bibliothek"));
        inbox = library + QLatin1Char('/') + RatingInbox::folder();
        ASSERT_TRUE(QDir().mkpath(inbox));
    }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(inbox + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static RelativePath rp(const char* text) { return *RelativePath::make(QString::fromUtf8(text)); }
};

TEST(RatingInboxNames, SenderFileNames)
{
    const QDateTime at(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC);
    EXPECT_EQ(RatingInbox::fileName(QStringLiteral("Mein iPhone"), at),
              QStringLiteral("Mein-iPhone-20250115T103000Z.json"));
    EXPECT_EQ(RatingInbox::fileName(QStringLiteral("Büro-Handy (2)"), at),
              QStringLiteral("Büro-Handy--2--20250115T103000Z.json"));
    // A decomposed letter stays one character; an emoji becomes one "-".
    EXPECT_EQ(RatingInbox::fileName(QStringLiteral("Bu\u0308ro \U0001F44D\U0001F3FD"), at),
              QStringLiteral("Bu\u0308ro---20250115T103000Z.json"));
    // Letters and numbers by the one Unicode table of the system (ICU): a
    // letter new in Unicode 15 stays, which Qt 6.4's own table (Unicode 14)
    // turned into "-".
    EXPECT_EQ(RatingInbox::fileName(QStringLiteral("Handy \U00031350"), at),
              QStringLiteral("Handy-\U00031350-20250115T103000Z.json"));
    EXPECT_EQ(RatingInbox::folder(), QStringLiteral(".kelvast/bewertungen-inbox"));
}

TEST(RatingInboxDecode, KeepsValidRatingsOnly)
{
    EXPECT_EQ(RatingInbox::decode(R"({"version":2,"ratings":{"a.jpg":5}})"), std::nullopt);
    EXPECT_EQ(RatingInbox::decode(R"({"ratings":{"a.jpg":5}})"), std::nullopt);
    EXPECT_EQ(RatingInbox::decode(R"({"version":1})"), std::nullopt);
    EXPECT_EQ(RatingInbox::decode(R"({"version":1,"ratings":{"a.jpg":"5"}})"), std::nullopt);
    EXPECT_EQ(RatingInbox::decode(R"({"version":1,"ratings":[]})"), std::nullopt);
    EXPECT_EQ(RatingInbox::decode("kein json"), std::nullopt);

    const auto dropped =
        RatingInbox::decode(R"({"version":1,"extra":true,"ratings":{"a":0,"b":6,"c":-2,"d":-1,"e":5}})");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(*dropped, (RatingInbox::Ratings{{RatingInboxFiles::rp("d"), -1}, {RatingInboxFiles::rp("e"), 5}}));

    const auto paths = RatingInbox::decode(
        R"({"version":1,"ratings":{"/Volumes/x.jpg":3,"Reise/../x.jpg":3,"Reise//x.jpg":4,"a\u0000b":2}})");
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (RatingInbox::Ratings{{RatingInboxFiles::rp("Reise/x.jpg"), 4}}));

    const auto twins = RatingInbox::decode(R"({"version":1,"ratings":{"R/x.jpg":2,"R//x.jpg":3}})");
    ASSERT_TRUE(twins);
    EXPECT_EQ(twins->size(), 1u);
    EXPECT_EQ(RatingInbox::decode(R"({"version":1,"ratings":{}})"), RatingInbox::Ratings{});
}

TEST_F(RatingInboxFiles, ListsReadableFilesInNameOrder)
{
    put(QStringLiteral("b.json"), R"({"version":1,"ratings":{"Reise/b.jpg":2}})");
    put(QStringLiteral("a.json"), R"({"version":1,"ratings":{"Reise/a.jpg":5}})");
    put(QStringLiteral(".partial.json"), R"({"version":1,"ratings":{"x":1}})");
    put(QStringLiteral("ratings.JSON"), R"({"version":1,"ratings":{"x":1}})");
    put(QStringLiteral("notes.txt"), "x");
    put(QStringLiteral("broken.json"), "{");
    ASSERT_TRUE(QDir(inbox).mkdir(QStringLiteral("folder.json")));

    const auto entries = RatingInbox::entries(library);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("a.json"));
    EXPECT_EQ(entries[1].name, QStringLiteral("b.json"));
    EXPECT_EQ(entries[0].ratings, (RatingInbox::Ratings{{rp("Reise/a.jpg"), 5}}));
    const QByteArray bytes = R"({"version":1,"ratings":{"Reise/a.jpg":5}})";
    EXPECT_EQ(entries[0].id, QStringLiteral("a.json#") + QuickXorHash::hash(bytes).hex());

    put(QStringLiteral("a.json"), R"({"version":1,"ratings":{"Reise/a.jpg":4}})");
    const auto changed = RatingInbox::entries(library);
    EXPECT_EQ(changed[0].name, entries[0].name);
    EXPECT_NE(changed[0].id, entries[0].id);

    EXPECT_TRUE(RatingInbox::entries(dir.filePath(QStringLiteral("nowhere"))).empty());
}

TEST_F(RatingInboxFiles, OversizedFilesAndFifosAreSkippedUnread)
{
    put(QStringLiteral("a.json"), R"({"version":1,"ratings":{"a.jpg":5}})");
    put(QStringLiteral("big.json"), "");
    ASSERT_EQ(::truncate(QFile::encodeName(inbox + QStringLiteral("/big.json")).constData(),
                         RatingInbox::maximumFileSize + 1),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(inbox + QStringLiteral("/pipe.json")).constData(), 0600), 0);
    posix::faults::Scope scope;
    const auto entries = RatingInbox::entries(library);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("a.json"));
}

TEST_F(RatingInboxFiles, RatingsThatLeaveTheLibraryAreDropped)
{
    const QString outside = dir.filePath(QStringLiteral("Anderswo"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/Reise")));
    ASSERT_TRUE(QFile::link(outside, library + QStringLiteral("/Ausgang")));
    QFile(outside + QStringLiteral("/x.jpg")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x.jpg"), library + QStringLiteral("/Reise/link.jpg")));
    put(QStringLiteral("a.json"),
        R"({"version":1,"ratings":{"Ausgang/x.jpg":5,"Ausgang/neu/y.jpg":4,"Reise/link.jpg":3,"Reise/echt.jpg":2,"Neu/z.jpg":1}})");
    const auto entries = RatingInbox::entries(library);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ratings, (RatingInbox::Ratings{{rp("Reise/echt.jpg"), 2}, {rp("Neu/z.jpg"), 1}}));

    // An inbox folder that is itself a link out of the library is not read.
    ASSERT_TRUE(QDir(library + QStringLiteral("/.kelvast")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/bewertungen-inbox")));
    QFile f(outside + QStringLiteral("/bewertungen-inbox/a.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version":1,"ratings":{"a.jpg":5}})");
    f.close();
    ASSERT_TRUE(QFile::link(outside, library + QStringLiteral("/.kelvast")));
    EXPECT_TRUE(RatingInbox::entries(library).empty());
}

TEST_F(RatingInboxFiles, TheSenderWritesPrettySortedFilesAndOnlyAllowedNames)
{
    for (const char* bad : {".json", "a/b.json", "ratings.JSON", "ratings", ".hidden.json"}) {
        EXPECT_THROW(RatingInbox::write({}, QString::fromUtf8(bad), library), RatingInbox::InvalidName) << bad;
    }
    const QString fresh = dir.filePath(QStringLiteral("Neu"));
    const QString written =
        RatingInbox::write({{rp("Reise/b.jpg"), -1}, {rp("Reise/a.jpg"), 5}}, QStringLiteral("a.json"), fresh);
    EXPECT_EQ(written, fresh + QStringLiteral("/.kelvast/bewertungen-inbox/a.json"));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("{\n  \"ratings\": {\n    \"Reise/a.jpg\": 5,\n    \"Reise/b.jpg\": -1\n  },\n"
                         "  \"version\": 1\n}"));
    const auto entries = RatingInbox::entries(fresh);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ratings.size(), 2u);
}

TEST(RatingInboxMerge, ExistingRatingsAreNeverOverwritten)
{
    const RatingInbox::Ratings incoming{{RatingInboxFiles::rp("a.jpg"), 5}, {RatingInboxFiles::rp("b.jpg"), -1}};
    const std::map<QString, qint64> existing{{QStringLiteral("a.jpg"), 3}};
    EXPECT_EQ(RatingInbox::merge(incoming, existing), (std::map<QString, qint64>{{QStringLiteral("b.jpg"), -1}}));
}
