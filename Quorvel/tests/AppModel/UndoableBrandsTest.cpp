// The undoable brand actions over the brand service of a library in a
// temporary folder: what each action writes, its toast, its undo step and
// what the undo writes back.

#include "Quorvel/tests/SidebarTestSupport.h"

#include <QDir>
#include <QUndoStack>

namespace quorvel::testing {

// Each case starts from one brand created through the model's own brand service. `brand()` reads
// the service's view and `stored()` decodes the file, so a case that undoes a step waits on the
// first and then checks the second.
class UndoableBrandsTest : public SidebarModelTest {
protected:
    using BrandProfile = kelvast::tasks::BrandProfile;

    // The base set-up must come first because it provides `model`. The preparatory writes go
    // through `brands()` directly and not through `brandChanges()`, so the undo stack is still
    // empty when a test begins.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
        brands().useLibrary(tempPath(QStringLiteral("Bibliothek")));
        EXPECT_EQ(futureError(brands().reload()), std::nullopt);
        QFuture<std::optional<BrandProfile>> made = brands().createBrand(QStringLiteral("Nordlicht"));
        EXPECT_EQ(futureError(made), std::nullopt);
        // This assertion leaves SetUp before the optional is dereferenced for the id when creation
        // gave no brand.
        ASSERT_TRUE(made.result());
        id = made.result()->id;
        write([](BrandProfile& b) {
            b.setHandle(QStringLiteral("@nordlicht"), kelvast::tasks::Platform::instagram);
            // "Reisen" stands at positions 0 and 2, so removing a pillar by name has two places to
            // clear and, on undo, two places to refill.
            b.pillars = {QStringLiteral("Reisen"), QStringLiteral("Technik"), QStringLiteral("Reisen"),
                         QStringLiteral("Essen")};
            b.knowledge = QStringLiteral("Ruhig, klar.");
        });
    }

    BrandService& brands() { return model->brands(); }
    // A brand the service does not know becomes a default one, so a wait condition can read its
    // fields without dereferencing an empty optional.
    BrandProfile brand() { return brands().brand(id).value_or(BrandProfile()); }
    /// Writes a change past the undo stack, as another screen would.
    void write(BrandService::BrandChange change)
    {
        QFuture<bool> done = brands().updateBrand(id, std::move(change));
        EXPECT_EQ(futureError(done), std::nullopt);
        EXPECT_TRUE(done.result());
    }
    /// The brand as its file holds it.
    BrandProfile stored()
    {
        QFile file(*brands().root() + QStringLiteral("/marken/") + id.toString(QUuid::WithoutBraces).toLower()
                   + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) {
            // The file name's letter case is the repository's business.
            const QStringList names = QDir(*brands().root() + QStringLiteral("/marken")).entryList(QDir::Files);
            // SetUp creates a single brand, so a single file in the folder must be the one wanted.
            // If the folder is empty, `value(0)` yields an empty name instead of reading out of
            // range, and the open below reports the failure.
            EXPECT_EQ(names.size(), 1);
            file.setFileName(*brands().root() + QStringLiteral("/marken/") + names.value(0));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        }
        return BrandProfile::decode(file.readAll());
    }
    // The expected strings show the line's parts: symbol, text and, where the toast offers it,
    // "undo".
    QString toast() const { return toastLine(*model); }

    QUndoStack undo;
    QUuid id;
};

TEST_F(UndoableBrandsTest, APlatformGoesWithItsToastAndComesBackOnUndo)
{
    // No account on that platform: nothing.
    EXPECT_EQ(futureError(model->brandChanges().removePlatform(kelvast::tasks::Platform::tiktok, id)), std::nullopt);
    // Removing an account the brand lacks ends without an error, yet leaves neither step nor
    // toast.
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(model->windowState().toast());

    EXPECT_EQ(futureError(model->brandChanges().removePlatform(kelvast::tasks::Platform::instagram, id)), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | Instagram entfernt · Nordlicht | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Plattform entfernen"));
    EXPECT_TRUE(stored().accounts.isEmpty());
    undo.undo();
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Plattform entfernen"));
    // The undo's toast stands as soon as `undo()` returns, but its write may still be running, so
    // the file is read only after the service shows the account again.
    EXPECT_TRUE(waitFor([this] { return !brand().accounts.isEmpty(); }));
    // SetUp passed "@nordlicht"; the handle reads back without the leading sign.
    EXPECT_EQ(stored().handle(kelvast::tasks::Platform::instagram), QStringLiteral("nordlicht"));
}

TEST_F(UndoableBrandsTest, PuttingAwayTwiceActsOnceAndUndoBringsTheBrandBack)
{
    const BrandProfile before = stored();
    EXPECT_EQ(futureError(model->brandChanges().putAwayBrand(id)), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("archivebox | „Nordlicht“ weggelegt | undo"));
    EXPECT_TRUE(stored().archived);
    // Without clearing the first toast, the second call's silence could not be told from the old
    // toast still standing.
    model->windowState().setToast(std::nullopt);
    EXPECT_EQ(futureError(model->brandChanges().putAwayBrand(id)), std::nullopt);
    EXPECT_FALSE(model->windowState().toast());
    EXPECT_EQ(undo.count(), 1);

    undo.undo();
    EXPECT_TRUE(waitFor([this] { return !brand().archived; }));
    const BrandProfile after = stored();
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.accounts, before.accounts);
    EXPECT_EQ(after.pillars, before.pillars);
    EXPECT_EQ(after.knowledge, before.knowledge);
    // The colour was never set by the fixture, so this compares whatever value the new brand
    // received.
    EXPECT_EQ(after.colorHex, before.colorHex);
}

TEST_F(UndoableBrandsTest, APillarListedTwiceGoesTwiceAndComesBackInPlace)
{
    EXPECT_EQ(futureError(model->brandChanges().removePillar(QStringLiteral("Reisen"), id)), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | Säule entfernt · Reisen | undo"));
    // Both entries leave in one step: Reisen, Technik, Reisen, Essen becomes Technik, Essen.
    EXPECT_EQ(stored().pillars, (QStringList{QStringLiteral("Technik"), QStringLiteral("Essen")}));
    undo.undo();
    // The size only signals that the undo has arrived; the order is then checked against the file.
    EXPECT_TRUE(waitFor([this] { return brand().pillars.size() == 4; }));
    EXPECT_EQ(stored().pillars,
              (QStringList{QStringLiteral("Reisen"), QStringLiteral("Technik"), QStringLiteral("Reisen"),
                           QStringLiteral("Essen")}));
    undo.redo();
    EXPECT_TRUE(waitFor([this] { return brand().pillars.size() == 2; }));
}

TEST_F(UndoableBrandsTest, TheUndoWritesTheBrandsOwnFieldsOnly)
{
    // One step changes a field the undo restores, the name, and one it leaves alone, the time
    // zone, so a single undo shows the difference.
    QFuture<bool> renamed =
        model->brandChanges().changeBrand(id, QStringLiteral("Marke umbenennen"), [](BrandProfile& b) {
            b.name = QStringLiteral("Polarlicht");
            b.timeZoneID = QStringLiteral("America/New_York");
        });
    EXPECT_EQ(futureError(renamed), std::nullopt);
    EXPECT_TRUE(renamed.result());
    // Written meanwhile by another screen.
    write([](BrandProfile& b) { b.colorHex = QStringLiteral("#123456"); });

    undo.undo();
    EXPECT_TRUE(waitFor([this] { return brand().name == QStringLiteral("Nordlicht"); }));
    const BrandProfile after = stored();
    // The listed fields come from the image before the change (the colour
    // too); the time zone is not one of them and stays.
    EXPECT_EQ(after.timeZoneID, QStringLiteral("America/New_York"));
    EXPECT_NE(after.colorHex, QStringLiteral("#123456"));
}

TEST_F(UndoableBrandsTest, NothingWrittenMeansFalseAndNoStep)
{
    // Unknown brand.
    EXPECT_FALSE(
        model->brandChanges().changeBrand(QUuid::createUuid(), QStringLiteral("X"), [](BrandProfile&) {}).result());
    // The brand files are gone: the service writes nothing.
    ASSERT_TRUE(QDir(*brands().root()).removeRecursively());
    // The brand was created in SetUp, so only its missing file stops this write. The future then
    // finishes with false and no error, which callers must tell apart from a failure.
    QFuture<bool> done = model->brandChanges().changeBrand(
        id, QStringLiteral("Farbe ändern"), [](BrandProfile& b) { b.colorHex = QStringLiteral("#000000"); });
    EXPECT_EQ(futureError(done), std::nullopt);
    EXPECT_FALSE(done.result());
    EXPECT_EQ(futureError(model->brandChanges().putAwayBrand(id)), std::nullopt);
    EXPECT_FALSE(model->windowState().toast());
    // None of the three attempts, on the unknown brand or on the one without a file, has pushed a
    // step.
    EXPECT_EQ(undo.count(), 0);
}

} // namespace quorvel::testing
