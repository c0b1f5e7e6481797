/*
 * Pins the stored form of the connection list, a compact JSON array, in both directions: encoding
 * must give the stored bytes exactly, and decoding them an equal list. Reading is looser than
 * writing about key order and the case of ids. It is strict about required keys and their types,
 * where a fault fails the whole call with a DecodingError.
 */
#include "team/TeamConnection.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::team {

namespace detail_teamconnectiontest {

/// The stored list as it lies under "teamConnections": compact, keys in
/// field order, a personal drive and a library, one without an adventure.
const QByteArray storedList =
    R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F","accountID":"default","drive":{"personal":{}},)"
    R"("driveName":"OneDrive","root":"Team/Alpen","projectName":"Alpen","adventureID":"2026/Alpen"},)"
    R"({"id":"F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9","accountID":"account-7","drive":{"drive":{"id":"b!xY_z"}},)"
    R"("driveName":"Dokumente","root":"Projekte/Messe 2026","projectName":"Messe"}])";

} // namespace detail_teamconnectiontest

using namespace detail_teamconnectiontest;

TEST(TeamConnection, StoredListRoundTripsByteForByte)
{
    // The ids are given in lower case here but stored in upper case, so the encoder decides the
    // case. The nullopt of the second connection leaves its adventureID key out altogether.
    const QList<TeamConnection> connections{
        {QUuid::fromString(QStringLiteral("0c9d7a3e-5b1f-4e2a-9c8d-1a2b3c4d5e6f")), QStringLiteral("default"),
         DriveLocation::personal(), QStringLiteral("OneDrive"), QStringLiteral("Team/Alpen"), QStringLiteral("Alpen"),
         QStringLiteral("2026/Alpen")},
        {QUuid::fromString(QStringLiteral("f1e2d3c4-b5a6-4978-8695-a4b3c2d1e0f9")), QStringLiteral("account-7"),
         DriveLocation::drive(QStringLiteral("b!xY_z")), QStringLiteral("Dokumente"),
         QStringLiteral("Projekte/Messe 2026"), QStringLiteral("Messe"), std::nullopt},
    };
    EXPECT_EQ(encodeTeamConnections(connections), storedList);
    EXPECT_EQ(decodeTeamConnections(storedList), connections);
    EXPECT_EQ(encodeTeamConnections({}), QByteArray("[]"));

    // Key order does not matter when reading; an id in lower case reads too.
    const QList<TeamConnection> reordered = decodeTeamConnections(
        R"([{"adventureID":null,"projectName":"P","root":"R","driveName":"D","drive":{"personal":{}},)"
        R"("accountID":"a","id":"0c9d7a3e-5b1f-4e2a-9c8d-1a2b3c4d5e6f"}])");
    ASSERT_EQ(reordered.size(), 1);
    EXPECT_EQ(reordered[0].id, connections[0].id);
    // An explicit null reads as absent, the same as a missing key.
    EXPECT_EQ(reordered[0].adventureID, std::nullopt);

    // Two connections that differ only in the drive's name are different.
    TeamConnection renamed = connections[1];
    renamed.driveName = QStringLiteral("Freigegeben");
    EXPECT_NE(renamed, connections[1]);
}

TEST(TeamConnection, AnElementLackingAKeyFailsTheWholeList)
{
    // In turn: an object instead of a list, no id, an id that is no UUID, a drive given as a bare
    // string, no projectName, a number as accountID, and text that is not JSON.
    const char* const damaged[] = {
        R"({"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F"})",
        R"([{"accountID":"a","drive":{"personal":{}},"driveName":"D","root":"R","projectName":"P"}])",
        R"([{"id":"kein-uuid","accountID":"a","drive":{"personal":{}},"driveName":"D","root":"R","projectName":"P"}])",
        R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F","accountID":"a","drive":"personal","driveName":"D",)"
        R"("root":"R","projectName":"P"}])",
        R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F","accountID":"a","drive":{"personal":{}},"driveName":"D",)"
        R"("root":"R"}])",
        R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F","accountID":7,"drive":{"personal":{}},"driveName":"D",)"
        R"("root":"R","projectName":"P"}])",
        "kaputt",
    };
    // The error has to surface, because an empty result would look the same as a stored "[]".
    for (const char* bytes : damaged)
        EXPECT_THROW(decodeTeamConnections(QByteArray(bytes)), DecodingError) << bytes;
}

} // namespace kelvast::team
