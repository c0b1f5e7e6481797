// The signed-in Microsoft accounts: adding, refreshing, adopting, looking up
// and removing, and the stored form.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/OAuthClient.h"
#include "core/KelvastError.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace kelvast {

namespace detail_CloudAccountTest {

// The address goes through the CloudAccount constructor, so it is trimmed and lower-cased here as
// well. An account whose address keeps capitals cannot be built this way, which is why the
// stored-form test checks the email field by itself.
CloudAccount testAccount(const QString& id, const QString& name, const QString& email, CloudAccountKind kind)
{
    return CloudAccount(id, name, email, kind);
}

/// The list's accounts with every generated identifier ("account-" and a
/// lower-case UUID) replaced by "new".
QList<CloudAccount> withNewIDs(QList<CloudAccount> accounts)
{
    // Anchored at both ends, so fixed identifiers such as "default" or "account-1" do not match
    // and are still compared exactly. Only a full generated identifier is masked.
    static const QRegularExpression generated(
        QStringLiteral("^account-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The list came in by value, so the overwriting touches a copy and the caller's list keeps its
    // real identifiers.
    for (CloudAccount& account : accounts)
        if (generated.match(account.id).hasMatch())
            account.id = QStringLiteral("new");
    return accounts;
}

} // namespace detail_CloudAccountTest

using namespace detail_CloudAccountTest;

TEST(CloudAccount, BuildingNormalisesTheAddressAndTheTitleFallsBack)
{
    // Blanks, tabs and line breaks around the address go and capitals are lowered, while the
    // display name keeps its outer blanks. A clean-up extended to the name would break the second
    // expectation below.
    const CloudAccount built(QStringLiteral("x"), QStringLiteral(" Anna "), QStringLiteral(" \n Anna@Example.ORG\t\n"),
                             CloudAccountKind::work);
    EXPECT_EQ(built.email, "anna@example.org");
    EXPECT_EQ(built.displayName, " Anna ");
    EXPECT_EQ(built.realm(), Realm::work);

    EXPECT_EQ(testAccount("a", "Anna", "a@b.de", CloudAccountKind::personal).title(), "Anna");
    EXPECT_EQ(testAccount("a", "", "a@b.de", CloudAccountKind::personal).title(), "a@b.de");
    EXPECT_EQ(testAccount("a", "", "", CloudAccountKind::work).title(), "Arbeit");
    EXPECT_EQ(testAccount("a", "", "", CloudAccountKind::personal).title(), "Privat");
    EXPECT_EQ(testAccount("a", "", "", CloudAccountKind::personal).realm(), Realm::personal);

    // Personal accounts share the default list of OAuthConfiguration, whereas work accounts have
    // their own. QStringList compares by position, so reordering the scopes fails here too.
    EXPECT_EQ(cloudAccountKind::scopes(CloudAccountKind::personal), OAuthConfiguration::defaultScopes());
    EXPECT_EQ(cloudAccountKind::scopes(CloudAccountKind::work),
              (QStringList{"Files.ReadWrite.All", "Sites.Read.All", "offline_access", "User.Read"}));
    // Reading a kind is case-sensitive: "work" is known, "Work" gives no value rather than a
    // nearest match.
    EXPECT_EQ(cloudAccountKind::fromString(QStringLiteral("work")), CloudAccountKind::work);
    EXPECT_EQ(cloudAccountKind::fromString(QStringLiteral("Work")), std::nullopt);
}

TEST(CloudAccountList, SequencesOfAddingAndRemovingGiveTheExpectedList)
{
    const CloudAccount primary = testAccount("default", "Ich", "ich@privat.de", CloudAccountKind::personal);
    const CloudAccount firma = testAccount("account-1", "Anna", "anna@firma.de", CloudAccountKind::work);
    struct Step {
        QString name;
        QString email;
        CloudAccountKind kind;
        // Handed to add() as its last argument. With true the account takes the identifier
        // "default"; with false it is matched by address or appended.
        bool isPrimary;
    };
    // One table case: the steps run in order on a list that begins as start, and both the last
    // return value and the whole list are checked.
    struct Row {
        const char* what;
        QList<CloudAccount> start;
        QList<Step> steps;
        /// The account the last step returned.
        CloudAccount returned;
        QList<CloudAccount> result;
    };
    // Position is part of each expectation, since QList equality compares element by element. For
    // example, replacing "default" behind firma must leave it second, while creating it anew must
    // put it first.
    const QList<Row> rows{
        {"a new secondary address is appended with a new identifier",
         {primary},
         {{"Anna", "  Anna@Firma.DE \n", CloudAccountKind::work, false}},
         testAccount("new", "Anna", "anna@firma.de", CloudAccountKind::work),
         {primary, testAccount("new", "Anna", "anna@firma.de", CloudAccountKind::work)}},
        {"the same address again keeps identifier and place, changes name and kind",
         {firma, primary},
         {{"Anna B.", "ANNA@firma.de", CloudAccountKind::personal, false}},
         testAccount("account-1", "Anna B.", "anna@firma.de", CloudAccountKind::personal),
         {testAccount("account-1", "Anna B.", "anna@firma.de", CloudAccountKind::personal), primary}},
        {"the primary address as secondary changes only the primary name",
         {primary, firma},
         {{"Ich selbst", "ich@privat.de", CloudAccountKind::work, false}},
         testAccount("default", "Ich selbst", "ich@privat.de", CloudAccountKind::personal),
         {testAccount("default", "Ich selbst", "ich@privat.de", CloudAccountKind::personal), firma}},
        {"as primary, a secondary of the address goes and default is made in front",
         {firma, testAccount("account-2", "B", "b@x.de", CloudAccountKind::personal)},
         {{"Anna", "anna@firma.de", CloudAccountKind::personal, true}},
         testAccount("default", "Anna", "anna@firma.de", CloudAccountKind::personal),
         {testAccount("default", "Anna", "anna@firma.de", CloudAccountKind::personal),
          testAccount("account-2", "B", "b@x.de", CloudAccountKind::personal)}},
        {"as primary, an existing default is replaced in its place",
         {firma, primary},
         {{"Neu", "neu@privat.de", CloudAccountKind::personal, true}},
         testAccount("default", "Neu", "neu@privat.de", CloudAccountKind::personal),
         {firma, testAccount("default", "Neu", "neu@privat.de", CloudAccountKind::personal)}},
        {"two new secondaries keep the order they were added in",
         {},
         {{"A", "a@x.de", CloudAccountKind::personal, false}, {"B", "b@x.de", CloudAccountKind::work, false}},
         testAccount("new", "B", "b@x.de", CloudAccountKind::work),
         {testAccount("new", "A", "a@x.de", CloudAccountKind::personal),
          testAccount("new", "B", "b@x.de", CloudAccountKind::work)}},
    };
    for (const Row& row : rows) {
        // Each row gets its own list, so no row depends on the outcome of an earlier one.
        CloudAccountList list{row.start};
        CloudAccount returned;
        // Each pass overwrites the returned account, so for the row with two steps only the
        // account for "B" is compared; "A" is covered by the list comparison.
        for (const Step& step : row.steps)
            returned = list.add(step.name, step.email, step.kind, step.isPrimary);
        // Wrapped in a one-element list so that the same masking applies to the returned account
        // as to the list below.
        EXPECT_EQ(withNewIDs({returned}).first(), row.returned) << row.what;
        EXPECT_EQ(withNewIDs(list.accounts), row.result) << row.what;
    }

    // A new identifier is "account-" and a lower-case UUID, a fresh one each time.
    CloudAccountList list;
    // The table masks generated identifiers, so two equal ones would go unnoticed there. Here the
    // raw values are kept, and the second add runs on a list that already holds the first account.
    const QString first = list.add("A", "a@x.de", CloudAccountKind::personal, false).id;
    const QString second = list.add("B", "b@x.de", CloudAccountKind::personal, false).id;
    const QRegularExpression form(
        QStringLiteral("^account-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);

    // Removing takes every account of the identifier, "default" too; an unknown one changes nothing.
    CloudAccountList twice{{primary, firma, firma, testAccount("account-3", "C", "c@x.de", CloudAccountKind::work)}};
    // "account-1" stands in the list twice, so four entries become two, and the remaining ones
    // keep their order.
    twice.remove(QStringLiteral("account-1"));
    EXPECT_EQ(twice.accounts,
              (QList<CloudAccount>{primary, testAccount("account-3", "C", "c@x.de", CloudAccountKind::work)}));
    twice.remove(QStringLiteral("unbekannt"));
    EXPECT_EQ(twice.accounts.size(), 2);
    twice.remove(QStringLiteral("default"));
    EXPECT_EQ(twice.accounts, (QList<CloudAccount>{testAccount("account-3", "C", "c@x.de", CloudAccountKind::work)}));
}

TEST(CloudAccountList, LookupsAndAdoptingTheEarlierSignIn)
{
    // With no accounts each lookup gives an empty result, by realm as well as by identifier, so
    // callers have to test the result before using it.
    const CloudAccountList empty;
    EXPECT_FALSE(empty.primary());
    EXPECT_FALSE(empty.work());
    EXPECT_FALSE(empty.hasWork());
    EXPECT_FALSE(empty.account(Realm::personal));
    EXPECT_FALSE(empty.account(Realm::work));
    EXPECT_FALSE(empty.account(QStringLiteral("default")));

    const CloudAccount work = testAccount("account-1", "W", "w@firma.de", CloudAccountKind::work);
    const CloudAccount privat = testAccount("account-2", "P", "p@x.de", CloudAccountKind::personal);
    // No entry is called "default" here, so the personal realm falls back to an account of the
    // personal kind, "account-2", although it stands second.
    const CloudAccountList noPrimary{{work, privat}};
    EXPECT_EQ(noPrimary.account(Realm::personal), privat);
    EXPECT_EQ(noPrimary.account(Realm::work), work);
    EXPECT_TRUE(noPrimary.hasWork());
    EXPECT_EQ(noPrimary.account(QStringLiteral("account-2")), privat);
    // Identifiers are matched with their case, unlike newly added addresses, which are lower-cased
    // first.
    EXPECT_FALSE(noPrimary.account(QStringLiteral("ACCOUNT-2")));

    // Name and address are empty on purpose: this equals the account that adopting creates, so it
    // also serves as the expected value further down.
    const CloudAccount primary = testAccount("default", "", "", CloudAccountKind::personal);
    // The other personal account comes first in this list, so the realm lookup returning primary
    // shows that "default" wins over list order.
    const CloudAccountList withPrimary{{privat, primary}};
    EXPECT_EQ(withPrimary.account(Realm::personal), primary);
    EXPECT_EQ(withPrimary.primary(), primary);
    EXPECT_FALSE(withPrimary.hasWork());

    EXPECT_EQ(empty.adoptingLegacySignIn(false), empty);
    // With the flag set and no "default" present, adopting adds a personal "default" account with
    // empty name and address. With the flag unset, as above, the list comes back equal.
    EXPECT_EQ(empty.adoptingLegacySignIn(true).accounts, QList<CloudAccount>{primary});
    // An existing "default" makes adopting a no-op, so repeating it cannot add a second one.
    EXPECT_EQ(withPrimary.adoptingLegacySignIn(true), withPrimary);
    // The adopted account goes in front, and the others follow in their old order.
    EXPECT_EQ(noPrimary.adoptingLegacySignIn(true).accounts, (QList<CloudAccount>{primary, work, privat}));
    // Adopting returns a new list; the one it was called on still has its two entries, so a caller
    // must keep the result.
    EXPECT_EQ(noPrimary.accounts.size(), 2);
}

TEST(CloudAccountList, StoredFormRoundTripsAndRefusesWhatItCannotRead)
{
    const CloudAccountList list{{testAccount("default", "Ich", "ich@x.de", CloudAccountKind::personal),
                                 testAccount("account-1", "Anna", "anna@firma.de", CloudAccountKind::work)}};
    // Compared byte for byte: compact JSON with the keys in the order id, displayName, email,
    // kind. Another key order would fail here even though it means the same JSON.
    EXPECT_EQ(list.encode(),
              QByteArray(R"({"accounts":[{"id":"default","displayName":"Ich","email":"ich@x.de",)"
                         R"("kind":"personal"},{"id":"account-1","displayName":"Anna",)"
                         R"("email":"anna@firma.de","kind":"work"}]})"));
    EXPECT_EQ(CloudAccountList::decode(list.encode()), list);

    // Read as stored: an address with capitals stays so, and adding it in
    // lower case then makes a second account.
    CloudAccountList stored = CloudAccountList::decode(
        R"({"accounts":[{"id":"account-9","displayName":"","email":"Anna@Firma.de","kind":"work"}]})");
    EXPECT_EQ(stored.accounts.first().email, "Anna@Firma.de");
    stored.add(QStringLiteral("Anna"), QStringLiteral("anna@firma.de"), CloudAccountKind::work, false);
    EXPECT_EQ(stored.accounts.size(), 2);

    // One bad entry rejects the whole list. The cases are an unknown kind, a missing address, a
    // null address, an object in place of the array, a missing "accounts" key, an array at the
    // top, and text that is not JSON.
    const QList<QByteArray> unreadable{
        R"({"accounts":[{"id":"a","displayName":"","email":"","kind":"school"}]})",
        R"({"accounts":[{"id":"a","displayName":"","kind":"work"}]})",
        R"({"accounts":[{"id":"a","displayName":"","email":null,"kind":"work"}]})",
        R"({"accounts":{}})",
        R"({})",
        R"([])",
        "kein json",
    };
    for (const QByteArray& bytes : unreadable)
        EXPECT_THROW(CloudAccountList::decode(bytes), DecodingError) << bytes.toStdString();
}

} // namespace kelvast
