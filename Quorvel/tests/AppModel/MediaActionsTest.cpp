// The undoable actions on recordings and the library over a real undo
// stack: ratings and rejects, keeping a photo, removing references from a
// manual collection and taking back changes of what goes where, each with
// its toast and the feedback of its undo and redo.

#include "Quorvel/tests/SidebarTestSupport.h"

#include <QUndoStack>

namespace quorvel::testing {

namespace detail_mediaactionstest {

// The display name is the part after the last slash, which is the name the toasts show. An empty
// rating key makes an item that cannot be rated.
MediaItem photo(const QString& path, const QString& ratingKey)
{
    return MediaItem(path, {}, path.section(QLatin1Char('/'), -1), false, std::nullopt, false, ratingKey);
}

// For texts known to be valid library paths: the result of make is dereferenced without a check.
kelvast::RelativePath libraryPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

} // namespace detail_mediaactionstest

using namespace detail_mediaactionstest;

class MediaActionsTest : public SidebarModelTest {
protected:
    // The base class goes first, because the undo stack is attached to the model it provides.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
    }
    /// The toast as "symbol | text | undoable" (empty without one).
    QString toast() const { return toastLine(*model); }
    // Tells "no rating" apart from a rating: a path missing from the map gives nullopt and not the
    // 0 that value() would return.
    std::optional<qint64> own(const QString& path) const
    {
        const Ratings::Map& ratings = model->ratings().own();
        return ratings.contains(path) ? std::optional(ratings.value(path)) : std::nullopt;
    }
    QUndoStack undo;
};

TEST_F(MediaActionsTest, RatingSeveralPhotosUndoesToEachEarlierValue)
{
    const QString a = QStringLiteral("2026/Alpen/A.jpg");
    const QString b = QStringLiteral("2026/Alpen/B.jpg");
    const QString c = QStringLiteral("2026/Alpen/C.jpg");
    // The three photos start out different, at 2, no rating and 5, so an undo that wrote one
    // common value back would be caught.
    model->ratings().set(2, a);
    model->ratings().set(5, c);
    // The video without a rating key is left out.
    const QList<MediaItem> items{photo(a, a), photo(QStringLiteral("2026/Alpen/clip.mov"), QString()), photo(b, b),
                                 photo(c, c)};
    model->ratingChanges().rate(items, 4);
    EXPECT_EQ(own(a), 4);
    EXPECT_EQ(own(b), 4);
    EXPECT_EQ(own(c), 4);
    // The count is 3 and not 4, since the video was left out, and the whole batch makes a single
    // undo step.
    EXPECT_EQ(toast(), QStringLiteral("star.fill | 4 Sterne · 3 Aufnahmen | undo"));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Bewertung"));

    undo.undo();
    EXPECT_EQ(own(a), 2);
    // B had no rating before, so undoing removes its entry again instead of storing a zero.
    EXPECT_EQ(own(b), std::nullopt);
    EXPECT_EQ(own(c), 5);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Bewertung"));
    undo.redo();
    EXPECT_EQ(own(a), 4);
    EXPECT_EQ(own(b), 4);
    EXPECT_EQ(own(c), 4);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Bewertung"));
    // A second undo after the redo shows that the step still holds the earlier values and did not
    // take the redone 4 for one of them.
    undo.undo();
    EXPECT_EQ(own(b), std::nullopt);
    EXPECT_EQ(undo.count(), 1);

    // Nothing at all for items none of which can be rated.
    model->windowState().setToast(std::nullopt);
    // The revision is compared as well as the toast, so a write that left the values alone would
    // still be noticed.
    const qint64 revision = model->ratings().revision();
    model->ratingChanges().rate({photo(QStringLiteral("2026/Alpen/clip.mov"), QString())}, 3);
    EXPECT_FALSE(model->windowState().toast());
    EXPECT_EQ(model->ratings().revision(), revision);
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(MediaActionsTest, TheStarsNameTheStepTheToastAndItsSymbol)
{
    const QString path = QStringLiteral("2026/Alpen/IMG_0042.jpg");
    const struct {
        std::optional<qint64> stars;
        const char* name;
        const char* toast;
    } cases[]{
        {std::nullopt, "Bewertung entfernen", "star.slash | Ohne Bewertung · IMG_0042.jpg | undo"},
        {-1, "Als Ausschuss markieren", "xmark | Ausschuss · IMG_0042.jpg | undo"},
        {1, "Bewertung", "star.fill | 1 Stern · IMG_0042.jpg | undo"},
        {5, "Bewertung", "star.fill | 5 Sterne · IMG_0042.jpg | undo"},
    };
    for (const auto& entry : cases) {
        // The same photo is rated in each round. The first round clears a rating that does not
        // exist and still gives a toast and a step.
        model->ratingChanges().rate({photo(path, path)}, entry.stars);
        EXPECT_EQ(undo.undoText(), QString::fromUtf8(entry.name));
        EXPECT_EQ(toast(), QString::fromUtf8(entry.toast));
    }
    // Four ratings of one photo stay four steps; they are not merged into one.
    EXPECT_EQ(undo.count(), 4);
}

TEST_F(MediaActionsTest, RejectNamesOneFileButNotTwo)
{
    const QString one = QStringLiteral("2026/Alpen/IMG_1.CR3");
    const QString two = QStringLiteral("2026/Alpen/IMG_2.CR3");
    model->ratings().set(3, one);
    model->reject({one});
    EXPECT_EQ(own(one), -1);
    EXPECT_EQ(toast(), QStringLiteral("xmark | Ausschuss · IMG_1.CR3 | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Als Ausschuss markieren"));

    // The first file is already a reject by now and is still counted in the toast.
    model->reject({one, two});
    EXPECT_EQ(own(two), -1);
    EXPECT_EQ(toast(), QStringLiteral("xmark | Ausschuss · 2 Aufnahmen | undo"));

    undo.undo();
    // This undo returns each file to its value just before the second reject: the first file stays
    // at -1, the second loses its rating. Only the next undo brings back the 3.
    EXPECT_EQ(own(one), -1);
    EXPECT_EQ(own(two), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Als Ausschuss markieren"));
    undo.undo();
    EXPECT_EQ(own(one), 3);

    // An empty list does nothing.
    model->windowState().setToast(std::nullopt);
    model->reject({});
    EXPECT_FALSE(model->windowState().toast());
    // Still the two steps from before: undoing moves the position in the stack without taking
    // steps off it, and the empty list added none.
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(MediaActionsTest, KeepLeavesAndReentersTheKeptSet)
{
    const QString path = QStringLiteral("2026/Alpen/IMG_9.jpg");
    model->keep(path);
    EXPECT_TRUE(model->rejects().kept().contains(path));
    EXPECT_EQ(toast(), QStringLiteral("checkmark | Behalten · IMG_9.jpg | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Behalten"));

    undo.undo();
    EXPECT_FALSE(model->rejects().kept().contains(path));
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Behalten"));
    undo.redo();
    EXPECT_TRUE(model->rejects().kept().contains(path));
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Behalten"));
    // Goes out of the set, in and out again with a single step, so the step must work in both
    // directions more than once.
    undo.undo();
    EXPECT_FALSE(model->rejects().kept().contains(path));
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(MediaActionsTest, RemovingReferencesPutsTheWholeListBack)
{
    FolderStore& folders = model->folders();
    const kelvast::LogicalFolder made = folders.create(QStringLiteral("Auswahl"), std::nullopt);
    const QStringList paths{QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.jpg"),
                            QStringLiteral("2026/Alpen/C.jpg")};
    ASSERT_EQ(folders.add(paths, made.id), 3);
    // Looks the collection up anew on each call, because "made" is only the state at creation. It
    // dereferences the result, so it may be called only while the collection exists.
    const auto items = [&folders, &made] { return folders.list().folder(made.id)->items; };
    const QList<kelvast::RelativePath> all{libraryPath(paths[0]), libraryPath(paths[1]), libraryPath(paths[2])};

    // References that are not in it, texts that are no path, an unknown
    // collection: no change, no toast, no step.
    model->windowState().setToast(std::nullopt);
    model->collectionChanges().removeReferences({QStringLiteral("2025/Wald/X.jpg"), QStringLiteral("../A.jpg")},
                                                made.id);
    model->collectionChanges().removeReferences({paths[0]}, QUuid::createUuid());
    EXPECT_EQ(items(), all);
    EXPECT_FALSE(model->windowState().toast());
    EXPECT_EQ(undo.count(), 0);

    // Takes out the first and the last entry, so that the undo has to restore the order too: the
    // lists are compared position by position.
    model->collectionChanges().removeReferences({paths[0], paths[2]}, made.id);
    EXPECT_EQ(items(), QList<kelvast::RelativePath>{libraryPath(paths[1])});
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | 2 Verweise entfernt · die Dateien bleiben | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Verweis entfernen"));
    undo.undo();
    EXPECT_EQ(items(), all);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Verweis entfernen"));
    undo.redo();
    EXPECT_EQ(items(), QList<kelvast::RelativePath>{libraryPath(paths[1])});
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Verweis entfernen"));

    model->collectionChanges().removeReferences({paths[1]}, made.id);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | Verweis entfernt · die Datei bleibt | undo"));
    // Two steps are undone in reverse order: first B comes back alone, then A and C around it.
    undo.undo();
    undo.undo();
    EXPECT_EQ(items(), all);

    // The collection is gone: undoing into it changes nothing and fails nothing.
    undo.redo();
    // The redo before this leaves an applied step whose undo now has no collection to write to; it
    // must not bring the collection back.
    folders.delete_(made.id);
    undo.undo();
    EXPECT_FALSE(folders.list().folder(made.id));
}

TEST_F(MediaActionsTest, RoutingChangesStepBackOneByOneWithoutStepsOfTheirOwn)
{
    WorkCloudService& cloud = model->workCloud();
    // The routing sheet registers every change it sees, as the sheet does;
    // the changes its undos cause must not register again.
    kelvast::CloudRouting shown = cloud.routing();
    // The handler already in place is kept and called first, so that the model goes on reacting to
    // changes while the test listens in.
    const std::function<void()> wired = cloud.onChange;
    cloud.onChange = [this, &cloud, &shown, wired] {
        if (wired)
            wired();
        // At this point "shown" still holds the routing before the change, which is what an undo
        // must return to. It is brought up to date only afterwards.
        model->registerRoutingUndo(shown);
        shown = cloud.routing();
    };
    const kelvast::CloudRouting start = cloud.routing();
    kelvast::CloudRouting alps = start;
    alps.setAdventure(QStringLiteral("2026/Alpen"), kelvast::RealmSet{kelvast::Realm::personal, kelvast::Realm::work});
    // Built on top of the first change, so undoing once must give exactly "alps" and undoing twice
    // "start".
    kelvast::CloudRouting starred = alps;
    starred.setStarsToWork(4);

    model->windowState().setToast(std::nullopt);
    cloud.setRouting(alps);
    cloud.setRouting(starred);
    EXPECT_FALSE(model->windowState().toast());
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Was wohin ändern"));

    undo.undo();
    EXPECT_EQ(cloud.routing(), alps);
    // The stored bytes are decoded as well, since an undo that changed only the routing in memory
    // would be lost at the next start.
    const std::optional<QByteArray> stored = defaults().data(QStringLiteral("cloudRouting"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(kelvast::CloudRouting::decoded(*stored), alps);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Was wohin"));
    undo.undo();
    EXPECT_EQ(cloud.routing(), start);
    // The count stays at 2 although the handler runs for undos too; only the index has moved, down
    // to 0.
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.index(), 0);
    undo.redo();
    EXPECT_EQ(cloud.routing(), alps);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Was wohin"));
    undo.redo();
    EXPECT_EQ(cloud.routing(), starred);
    EXPECT_EQ(undo.count(), 2);

    // Without an undo stack nothing is registered.
    model->setUndoManager(nullptr);
    cloud.setRouting(start);
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.index(), 2);
    // The test's own handler refers to local variables, so it is taken out again before they go
    // out of scope.
    cloud.onChange = wired;
}

TEST_F(MediaActionsTest, WithoutAnUndoStackTheToastOffersNoUndoAndNothingIsPushed)
{
    model->keep(QStringLiteral("2026/Alpen/A.jpg"));
    // A step from the time with a stack serves as the mark: the later actions must leave the count
    // at 1.
    ASSERT_EQ(undo.count(), 1);
    model->setUndoManager(nullptr);
    const QString path = QStringLiteral("2026/Alpen/B.jpg");
    model->ratingChanges().rate({photo(path, path)}, 2);
    EXPECT_EQ(own(path), 2);
    // The rating itself works as before; what is missing is the "undo" part at the end of the
    // toast.
    EXPECT_EQ(toast(), QStringLiteral("star.fill | 2 Sterne · B.jpg"));
    model->keep(path);
    EXPECT_EQ(toast(), QStringLiteral("checkmark | Behalten · B.jpg"));
    EXPECT_EQ(undo.count(), 1);
}

} // namespace quorvel::testing
