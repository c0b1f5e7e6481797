#include "tasks/ShotRequest.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::utc;

TEST(ShotRequest, WritesItsKeysAndReadsThemBack)
{
    ShotRequest r;
    r.id = testing::uuid("16fd2706-8baf-433b-82eb-8c7fada847da");
    r.text = QStringLiteral("Gipfelkreuz / Nebel");
    r.requestedBy = QStringLiteral("lena@x.de");
    r.place = QStringLiteral("Wien");
    r.adventureID = QStringLiteral("2026/Alpen");
    r.created = utc(2026, 3, 1, 8, 15, 30, 125);
    r.fulfilledAt = utc(2026, 3, 2);
    r.fulfilledBy = QStringLiteral("kai@x.de");
    r.material = {*RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg"))};
    const QByteArray expected = "{\n"
                                "  \"adventureID\": \"2026/Alpen\",\n"
                                "  \"created\": \"2026-03-01T08:15:30.125Z\",\n"
                                "  \"fulfilledAt\": \"2026-03-02T09:00:00.000Z\",\n"
                                "  \"fulfilledBy\": \"kai@x.de\",\n"
                                "  \"id\": \"16FD2706-8BAF-433B-82EB-8C7FADA847DA\",\n"
                                "  \"material\": [\n"
                                "    \"2026/Alpen/a.jpg\"\n"
                                "  ],\n"
                                "  \"place\": \"Wien\",\n"
                                "  \"requestedBy\": \"lena@x.de\",\n"
                                "  \"schemaVersion\": 1,\n"
                                "  \"text\": \"Gipfelkreuz / Nebel\"\n"
                                "}";
    EXPECT_EQ(r.encode(), expected);
    EXPECT_EQ(ShotRequest::decode(expected), r);
    EXPECT_EQ(qHash(ShotRequest::decode(expected)), qHash(r));

    ShotRequest open = r;
    open.place.reset();
    open.adventureID.reset();
    open.fulfilledAt.reset();
    open.fulfilledBy.reset();
    open.material.clear();
    const QByteArray bytes = open.encode();
    for (const char* key : {"place", "adventureID", "fulfilledAt", "fulfilledBy"})
        EXPECT_FALSE(bytes.contains(key)) << key;
    EXPECT_EQ(ShotRequest::decode(bytes), open);
    EXPECT_NE(qHash(open), qHash(r));
}

TEST(ShotRequest, ReadsDamagedFieldsWithTheirDefaults)
{
    const ShotRequest r = ShotRequest::decode(R"({
        "id": "16fd2706-8baf-433b-82eb-8c7fada847da", "schemaVersion": 2, "requestedBy": " Lena@X.de ",
        "adventureID": "/2026", "material": [3, "../x", "/abs", "2026//a.jpg"], "text": 5, "created": "gestern"
    })");
    EXPECT_EQ(r.schemaVersion, 2);
    EXPECT_EQ(r.requestedBy, QStringLiteral("lena@x.de"));
    EXPECT_EQ(r.adventureID, std::nullopt);
    EXPECT_EQ(r.material, QList<RelativePath>{*RelativePath::strict(QStringLiteral("2026/a.jpg"))});
    EXPECT_EQ(r.text, QString());
    EXPECT_EQ(r.created, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_TRUE(r.encode().contains("\"schemaVersion\": 2"));
    EXPECT_EQ(ShotRequest::decode(R"({"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA"})").schemaVersion, 1);

    for (const char* bad : {"[]", "{}", R"({"id": "x"})", R"({"id": null})", "{\"id\":"})
        EXPECT_THROW(ShotRequest::decode(bad), DecodingError) << bad;
}

} // namespace kelvast::tasks
