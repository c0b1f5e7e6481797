// The large viewer: its keys, loading through a fake reader, the state the
// model accepts, the sessions count, crop frames, the player through a fake,
// the swipe, and the route that opens it in the real root view.

#include "Quorvel/MediaViewer/MediaViewer.h"
#include "Quorvel/CropEditor/CropEditor.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/MediaViewer/PlayerView.h"
#include "Quorvel/ViewerBars/ViewerHeader.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_mediaviewertest {

using kelvast::UnitRect;

// The id path doubles as the rating key, so viewerShot("a.jpg") is keyed "2026/Alpen/a.jpg" and
// its file path is the same with "/bibliothek/" in front. With `key` false the item has no rating
// key. Helpers here that dereference ratingKey() must not be given such an item.
MediaItem viewerShot(const QString& name, bool video = false, bool key = true)
{
    const QString path = QStringLiteral("2026/Alpen/") + name;
    return MediaItem(path, QStringLiteral("/bibliothek/") + path, name, video, std::nullopt, false,
                     key ? std::optional(path) : std::nullopt);
}

// A player without a clock: it changes only when it is called, so a test can read exactly what the
// viewer asked of it.
class ViewerFakePlayer : public VideoPlayer {
public:
    bool isPlaying() const override { return playing; }
    void play() override { playing = true; }
    void pause() override
    {
        playing = false;
        // Counted even when the player was already paused, so a test can tell a fresh pause from
        // an old one.
        ++pauses;
    }
    // Each seek is kept in order, and position() answers with the latest one, or 0 before the
    // first seek.
    void setPosition(qint64 ms) override { positions.append(ms); }
    qint64 position() const override { return positions.isEmpty() ? 0 : positions.last(); }
    qint64 duration() const override { return 12000; }
    QWidget* surface(QWidget*) override { return nullptr; }
    bool playing = false;
    int pauses = 0;
    QList<qint64> positions;
};

/// Answers at once unless `slow` holds the answers back.
struct ViewerFakeReader {
    // Feeds both canRead and exists, so false makes the whole library unreachable at once.
    bool readable = true;
    bool slow = false;
    bool previewCached = true;
    bool backend = true;
    QStringList asked;
    // Requests held back by `slow`, in the order they came in. A test answers one by calling its
    // second member.
    QList<std::pair<QString, ThumbnailCache::Result>> held;
    // A QPointer, because the viewer owns the player: it turns null by itself once that player is
    // destroyed.
    QPointer<ViewerFakePlayer> lastPlayer;

    // The colour depends on the file ending, so one pixel is enough to tell a video's still (dark
    // blue) from a photo (dark green).
    static QImage picture(const QString& path)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(path.endsWith(QLatin1String(".mp4")) ? Qt::darkBlue : Qt::darkGreen);
        return image;
    }

    // The hooks capture this reader by pointer and read its flags at call time. The reader must
    // therefore outlive the viewer, but a test may flip a flag after the viewer is built.
    MediaViewer::Parts parts()
    {
        MediaViewer::Parts made;
        made.canRead = [this](const QString&) { return readable; };
        made.exists = [this](const QString&) { return readable; };
        made.viewerImage = [this](const QString& path, QObject*, ThumbnailCache::Result done) {
            asked.append(path);
            if (slow)
                held.append({path, std::move(done)});
            else
                done(picture(path));
        };
        // Answers at once even when `slow` is set. The preview is half the size of the full
        // picture, 150 by 100, or an empty optional when nothing is cached.
        made.preview = [this](const QString& path, QObject*, ThumbnailCache::Result done) {
            done(previewCached ? std::optional(picture(path).scaled(150, 100)) : std::nullopt);
        };
        // The return type is spelled out because the two returns differ: a null pointer for a
        // missing backend, and a pointer to the derived fake otherwise.
        made.makePlayer = [this](const QString&) -> std::unique_ptr<VideoPlayer> {
            if (!backend)
                return nullptr;
            auto player = std::make_unique<ViewerFakePlayer>();
            // The address has to be taken before the return gives ownership away.
            lastPlayer = player.get();
            return player;
        };
        made.videoSize = [](const QString&, QObject*, std::function<void(std::optional<QSizeF>)> done) {
            done(QSizeF(1920, 1080));
        };
        return made;
    }
};

/// Proposals per key, with the hand-set frames laid over them.
struct ViewerFakePrep {
    // The proposals stay untouched by hand-set frames, which live in `chosen`. Removing a chosen
    // frame therefore brings the proposed one back.
    QHash<QString, kelvast::CropProposal> proposals;
    // Rating key first, then format id, so two formats of one photo keep separate frames.
    QHash<QString, QHash<QString, UnitRect>> chosen;
    // Every frame handed to setCrop, in order. Unlike `chosen` it is a log, and a reset takes
    // nothing out of it.
    QList<std::pair<UnitRect, QString>> stored;
    QStringList resets;
    QStringList proposed;

    void propose(const QString& key, QList<CropSuggestion> crops)
    {
        proposals.insert(key, kelvast::CropProposal{key, std::nullopt, crops});
    }

    MediaViewer::PostPrep prep()
    {
        MediaViewer::PostPrep made;
        made.cropProposal = [this](const QString& key) -> std::optional<kelvast::CropProposal> {
            if (!proposals.contains(key))
                return std::nullopt;
            // Works on a copy; each chosen frame replaces the proposed one of the same format
            // before the result is returned.
            kelvast::CropProposal proposal = proposals.value(key);
            for (auto it = chosen.value(key).cbegin(); it != chosen.value(key).cend(); ++it)
                proposal = proposal.replacing(it.key(), it.value());
            return proposal;
        };
        made.working = [] { return QSet<QString>{}; };
        made.hasChosenCrop = [this](const QString& key, const QString& format) {
            return chosen.value(key).contains(format);
        };
        // Only notes the request. No proposal comes into being from it, so a test that needs
        // frames has to call propose() itself.
        made.proposeCrops = [this](const MediaItem& item, const QString&) { proposed.append(item.id()); };
        made.coverSuggestion = [](const QString&) { return std::nullopt; };
        made.suggestCover = [](const MediaItem&, const QString&) {};
        // Writes to the log and to `chosen`, so the next cropProposal call already returns the new
        // frame and hasChosenCrop turns true. The item must have a rating key.
        made.setCrop = [this](const UnitRect& rect, const QString& format, const MediaItem& item, const QString&) {
            stored.append({rect, format});
            chosen[*item.ratingKey()].insert(format, rect);
        };
        made.resetCrop = [this](const QString& format, const MediaItem& item, const QString&) {
            resets.append(format);
            chosen[*item.ratingKey()].remove(format);
        };
        return made;
    }
};

/// Counts the keys that reach it.
class ViewerKeyProbe : public QWidget {
public:
    using QWidget::QWidget;
    // A press that raises this count got past the viewer. One that leaves it unchanged was taken
    // on the way.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        // Ignoring the event leaves it unhandled, as a plain widget would, so it can go on to the
        // parent.
        event->ignore();
    }
};

} // namespace detail_mediaviewertest

using namespace detail_mediaviewertest;

// Holds the services, the model, the fakes and one viewer in a window. A test sets up the fakes
// first and then calls open(), since loading starts there and uses the flags as they stand.
class MediaViewerTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<statustest::StatusServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model keeps working on the services behind this pointer, so they are created first
        // and released last.
        model = std::make_unique<AppModel>(services.get());
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        // Three photos and, at index 3, a video. The tests rely on this order, with 3 standing for
        // both the last item and the video.
        items = {viewerShot(QStringLiteral("a.jpg")), viewerShot(QStringLiteral("b.jpg")),
                 viewerShot(QStringLiteral("c.jpg")), viewerShot(QStringLiteral("d.mp4"), true)};
    }
    void TearDown() override
    {
        // The panel is shared by the whole process, so it is dismissed here or it would still be
        // open in the next test.
        QuickLookPanel::shared().dismiss();
        // The layout made the viewer a child of the window, while the unique_ptr owns it too. It
        // has to go first, otherwise the window would delete it and the pointer would delete it a
        // second time.
        viewer.reset();
        window.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// A window holding the viewer and a probe beside it.
    MediaViewer& open(qsizetype index, QList<MediaItem> list = {})
    {
        // Same order as in TearDown: the old viewer goes before its window is replaced. References
        // from an earlier open() are dead from here on.
        viewer.reset();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        // The probe is a sibling of the viewer, not a child. A key sent to it can only be taken by
        // the viewer if the viewer catches it before delivery.
        probe = new ViewerKeyProbe(window.get());
        probe->setFixedHeight(2);
        column->addWidget(probe);
        // An empty list stands for the four default items, so a test cannot use open() to show an
        // empty viewer.
        viewer = std::make_unique<MediaViewer>(model->libraryPagesFaces(), model->mediaGridFaces(), &model->ratings(),
                                               &model->edited(), ViewerState{list.isEmpty() ? items : list, index});
        // The fakes go in before the window is shown, so the first load already runs through them.
        viewer->setParts(reader.parts());
        viewer->setPostPrep(prep.prep());
        column->addWidget(viewer.get());
        window->resize(900, 700);
        window->show();
        // Lets the events caused by showing the window arrive, so callers get a viewer that is
        // laid out and has started loading.
        QCoreApplication::processEvents();
        return *viewer;
    }
    /// Sends a key to `to` as the window would; true when the viewer took it.
    bool press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        // Qt sends a ShortcutOverride before the key press, so a widget can claim the key ahead of
        // any shortcut. Both events are played here in that order.
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
        // Events start out accepted. Clearing the flag first means that an accepted event
        // afterwards was really claimed by somebody.
        override.ignore();
        QApplication::sendEvent(to, &override);
        const int before = probeOf(to)->presses;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(to, &event);
        // The result comes from the probe and not from the event: an unchanged count means the
        // press never arrived there.
        const bool taken = probeOf(to)->presses == before;
        // The two answers must agree. A key claimed in the override but not taken would be lost to
        // its shortcut, and one taken without a claim could lose to a shortcut.
        EXPECT_EQ(override.isAccepted(), taken) << "the shortcut override follows the key";
        return taken;
    }
    // An unchecked cast, so press() may be given nothing but a ViewerKeyProbe.
    ViewerKeyProbe* probeOf(QWidget* to) { return static_cast<ViewerKeyProbe*>(to); }
    std::optional<qint64> ratingOf(qsizetype index)
    {
        // Rejected items give -1 and unrated ones an empty optional. The item must have a rating
        // key.
        const auto effective = model->ratings().effective(*items[index].ratingKey());
        return effective ? std::optional(effective->value) : std::nullopt;
    }
    /// A frame of the portrait format for every photo.
    void proposeFrames(UnitRect rect)
    {
        // Every item, the video included, gets the same frame for both the portrait and the story
        // format.
        for (const MediaItem& item : items)
            prep.propose(*item.ratingKey(),
                         {CropSuggestion{kelvast::AspectFormat::portrait().id, rect, false},
                          CropSuggestion{kelvast::AspectFormat::story().id, rect, false}});
    }

    // Members are destroyed from the bottom up, so the viewer goes before its window, the fakes,
    // the model and the services even if TearDown does not run to its end.
    std::unique_ptr<statustest::StatusServices> services;
    std::unique_ptr<AppModel> model;
    QList<MediaItem> items;
    ViewerFakeReader reader;
    ViewerFakePrep prep;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<MediaViewer> viewer;
    // Owned by the window, and valid only as long as that window lives.
    ViewerKeyProbe* probe = nullptr;
};

TEST_F(MediaViewerTest, TheKeyTable)
{
    // The frame touches the left edge, so ← has nowhere to go, while there is room to the right
    // (0.5 of the width) and below (0.1 + 0.6 = 0.7).
    const UnitRect frame{0, 0.1, 0.5, 0.6};
    proposeFrames(frame);
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = {};
        QString text = {};
        // Sends the press to a probe in a second window instead of the one beside the viewer.
        bool elsewhere = false;
    };
    // Each row is a full scenario: the state before, the presses with whether each is taken, and
    // the state after. In the row for 0, the key 2 rates item 0 and moves to item 1, ← goes back,
    // and 0 clears the rating and stays, which leaves index 0 and no rating.
    const struct {
        const char* what;
        qsizetype start;
        bool panel;
        // True shows the format bar with an active frame, so the arrows move the frame. False
        // hides the bar and leaves the frame inactive, so ← and → step through the items.
        bool frameShown;
        QList<Press> presses;
        QList<bool> taken;
        qsizetype index;
        std::optional<qint64> rating; ///< of the start item
        bool panelAfter;
        bool activeAfter;
        bool open;
        // The frames expected in setCrop, in order. Shift+→ turns x 0 into 0.05, and ↓ turns y 0.1
        // into 0.11.
        QList<std::pair<UnitRect, QString>> stored;
    } rows[] = {
        {"← at the first item", 0, false, false, {{Qt::Key_Left}}, {true}, 0, {}, false, false, true, {}},
        {"→ at the last item", 3, false, false, {{Qt::Key_Right}}, {true}, 3, {}, false, false, true, {}},
        {"3 rates and moves on", 0, false, false, {{Qt::Key_3, {}, "3"}}, {true}, 1, 3, false, false, true, {}},
        {"5 on the last item rates and stays",
         3,
         false,
         false,
         {{Qt::Key_5, {}, "5"}},
         {true},
         3,
         5,
         false,
         false,
         true,
         {}},
        {"x rejects", 1, false, false, {{Qt::Key_X, {}, "x"}}, {true}, 2, -1, false, false, true, {}},
        {"0 clears without a step",
         0,
         false,
         false,
         {{Qt::Key_2, {}, "2"}, {Qt::Key_Left}, {Qt::Key_0, {}, "0"}},
         {true, true, true},
         0,
         {},
         false,
         false,
         true,
         {}},
        {"space opens and closes the panel",
         0,
         false,
         false,
         {{Qt::Key_Space, {}, " "}},
         {true},
         0,
         {},
         true,
         false,
         true,
         {}},
        {"a second space closes it", 0, true, false, {{Qt::Key_Space, {}, " "}}, {true}, 0, {}, false, false, true, {}},
        {"→ with the panel open moves both", 0, true, false, {{Qt::Key_Right}}, {true}, 1, {}, true, false, true, {}},
        {"Esc: panel, then frame, then viewer",
         0,
         true,
         true,
         {{Qt::Key_Escape}, {Qt::Key_Escape}, {Qt::Key_Escape}},
         {true, true, true},
         0,
         {},
         false,
         false,
         false,
         {}},
        {"K on a photo is swallowed", 0, false, false, {{Qt::Key_K, {}, "k"}}, {true}, 0, {}, false, false, true, {}},
        {"Ctrl+K is not",
         0,
         false,
         false,
         {{Qt::Key_K, Qt::ControlModifier, "\x0b"}},
         {false},
         0,
         {},
         false,
         false,
         true,
         {}},
        {"a key in another window is not the viewer's",
         0,
         false,
         false,
         {{Qt::Key_3, {}, "3", true}},
         {false},
         0,
         {},
         false,
         false,
         true,
         {}},
        {"unless the panel is open", 0, true, false, {{Qt::Key_3, {}, "3", true}}, {true}, 1, 3, true, false, true, {}},
        {"↑ outside a frame passes on", 0, false, false, {{Qt::Key_Up}}, {false}, 0, {}, false, false, true, {}},
        {"← on a frame at x 0 stores nothing", 0, false, true, {{Qt::Key_Left}}, {true}, 0, {}, false, true, true, {}},
        {"Shift+→ moves by 0.05",
         0,
         false,
         true,
         {{Qt::Key_Right, Qt::ShiftModifier}},
         {true},
         0,
         {},
         false,
         true,
         true,
         {{UnitRect{0.05, 0.1, 0.5, 0.6}, QStringLiteral("4:5")}}},
        {"↓ moves by 0.01",
         0,
         false,
         true,
         {{Qt::Key_Down}},
         {true},
         0,
         {},
         false,
         true,
         true,
         {{UnitRect{0, 0.11, 0.5, 0.6}, QStringLiteral("4:5")}}},
        {"+ with the bar hidden scales and stores; = and - pass on",
         0,
         false,
         false,
         {{Qt::Key_Plus, {}, "+"}, {Qt::Key_Equal, {}, "="}, {Qt::Key_Minus, {}, "-"}},
         {true, false, false},
         0,
         {},
         false,
         false,
         true,
         {{CropPlanner::scaled(frame, 1.1), QStringLiteral("4:5")}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        prep.stored.clear();
        // Without this a frame stored by one row would be the starting frame of the next: after
        // Shift+→ the row for ↓ would begin at x 0.05 and not at 0.
        prep.chosen.clear();
        // Drops the ratings of earlier rows, as several rows expect the start item to have none.
        model->ratings().setOwn({});
        // The viewer widget here is built by the fixture and not from this state. The model gets
        // it as well so that closing by Esc can be seen clearing it.
        model->windowState().setViewer(ViewerState{items, row.start});
        MediaViewer& shown = open(row.start);
        // The format is set in every row, even with the bar hidden. The row for + depends on this:
        // it scales the frame by 1.1 and stores it although no frame is active.
        shown.setFormat(kelvast::AspectFormat::portrait().id);
        shown.setShowFormats(row.frameShown);
        // Choosing a format can activate the frame, so it is released explicitly for the rows
        // where the arrows should step.
        if (!row.frameShown)
            shown.setCropActive(false);
        if (row.panel)
            shown.showQuickLook();
        // Has no parent, so it is a window of its own, and it lasts for one row.
        ViewerKeyProbe elsewhere;
        elsewhere.show();
        for (qsizetype i = 0; i < row.presses.size(); ++i) {
            const Press& key = row.presses[i];
            EXPECT_EQ(press(key.elsewhere ? &elsewhere : probe, key.key, key.modifiers, key.text), row.taken[i])
                << "press " << i;
        }
        EXPECT_EQ(shown.state().index, row.index);
        // Read at the start index, because rating moves on: after pressing 3 on item 0 the viewer
        // stands at 1 while the rating belongs to 0.
        EXPECT_EQ(ratingOf(row.start), row.rating);
        EXPECT_EQ(shown.quickLook().has_value(), row.panelAfter);
        if (row.panelAfter) {
            EXPECT_EQ(QuickLookPanel::shared().current(), shown.current().url()) << "the panel follows";
        }
        EXPECT_EQ(shown.cropActive(), row.activeAfter);
        // Closing shows in the model. The widget itself stays alive because the fixture owns it.
        EXPECT_EQ(model->windowState().viewer().has_value(), row.open);
        EXPECT_EQ(prep.stored, row.stored);
        // Closes the shared panel, so the next row does not start with it open.
        shown.setQuickLook(std::nullopt);
    }
}

TEST_F(MediaViewerTest, LoadingShowsThePictureTheNoticeOrThePanel)
{
    // A rejected photo is drawn faded; the next photo is asked for ahead.
    model->ratingChanges().rate({items[0]}, -1);
    MediaViewer& shown = open(0);
    ASSERT_TRUE(shown.image());
    EXPECT_DOUBLE_EQ(shown.imageOpacity(), 0.45);
    // The shown photo is asked for before the one read ahead.
    EXPECT_EQ(reader.asked, (QStringList{items[0].url(), items[1].url()}));
    EXPECT_FALSE(shown.reach());
    EXPECT_TRUE(shown.noticeText().isEmpty());
    saveGrab(window.get(), QStringLiteral("viewer-photo"), QSize(900, 640));
    shown.step(+1);
    // The fading belongs to the item and not to the viewer: the second photo is unrated and is
    // drawn in full.
    EXPECT_DOUBLE_EQ(shown.imageOpacity(), 1.0);

    // With a cached preview the picture is shown together with a short notice. Without one there
    // is no picture, and a title and text take its place. The two never appear together in these
    // rows.
    const struct {
        const char* what;
        bool needsAccess;
        bool cached;
        QString notice;
        QString title;
        QString text;
    } rows[] = {
        {"unplugged with a preview",
         false,
         true,
         QStringLiteral("Kleine Vorschau, die SSD ist nicht angesteckt."),
         {},
         {}},
        {"unplugged without one",
         false,
         false,
         {},
         QStringLiteral("Die SSD ist nicht angesteckt."),
         QStringLiteral("Bewerten geht trotzdem. Zum Ansehen in groß die SSD anstecken.")},
        {"locked with a preview",
         true,
         true,
         QStringLiteral("Kleine Vorschau, Quorvel darf die Bibliothek noch nicht lesen."),
         {},
         {}},
        {"locked without one",
         true,
         false,
         {},
         QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."),
         QStringLiteral("Bewerten geht trotzdem. Zum Ansehen in groß braucht Quorvel den Ordner.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The file is unreadable in all four rows; needsAccess alone decides between locked and
        // unplugged. All of it is set before open(), which loads at once.
        reader.readable = false;
        reader.previewCached = row.cached;
        services->library->setNeedsAccess(row.needsAccess);
        MediaViewer& away = open(0);
        EXPECT_EQ(away.reach(), row.needsAccess ? kelvast::LibraryReach::locked : kelvast::LibraryReach::unplugged);
        EXPECT_EQ(away.image().has_value(), row.cached);
        EXPECT_EQ(away.noticeText(), row.notice);
        EXPECT_EQ(away.panelTitle(), row.title);
        EXPECT_EQ(away.panelText(), row.text);
        EXPECT_TRUE(away.header()->values().unreachable);
        if (!row.cached && !row.needsAccess)
            saveGrab(window.get(), QStringLiteral("viewer-unplugged-panel"), QSize(900, 640));
        // Rating still works.
        EXPECT_TRUE(press(probe, Qt::Key_4, {}, QStringLiteral("4")));
        // Replaces the rejection from the start of the test, so the new value shows that the key
        // was applied without the full picture.
        EXPECT_EQ(ratingOf(0), 4);
    }
}

TEST_F(MediaViewerTest, TheMediaAreaPaintsEveryPixelItself)
{
    // The area is opaque: nothing under it is painted first, so its own
    // picture, a faded one too, must not depend on what lay there.
    for (const bool rejected : {false, true}) {
        SCOPED_TRACE(rejected ? "faded" : "plain");
        // A rating of 3 gives a fully drawn photo, and -1 one at opacity 0.45. In the faded case
        // 55 percent of whatever lies below would shine through if the area did not paint its own
        // ground first.
        model->ratingChanges().rate({items[0]}, rejected ? -1 : 3);
        MediaViewer& shown = open(0);
        ASSERT_TRUE(shown.image());
        QWidget* area = shown.mediaArea();
        // This attribute tells Qt not to clear the area before it paints, so any pixel left out
        // would keep old content.
        EXPECT_TRUE(area->testAttribute(Qt::WA_OpaquePaintEvent));
        // Renders the area onto an image already filled with one colour. Two runs over different
        // colours can be equal only if no trace of the fill is left.
        const auto renderedOver = [area](const QColor& under) {
            QImage target(area->size(), QImage::Format_ARGB32_Premultiplied);
            target.fill(under);
            QPainter painter(&target);
            area->render(&painter);
            // The painter has to be finished before the image it draws on is returned.
            painter.end();
            return target;
        };
        const QImage overMagenta = renderedOver(Qt::magenta);
        EXPECT_EQ(overMagenta, renderedOver(Qt::white));
    }
}

TEST_F(MediaViewerTest, ALateResultForAnItemNoLongerShownIsDropped)
{
    reader.slow = true;
    MediaViewer& shown = open(0);
    // Index 0 is the request for a.jpg and 1 the read-ahead of b.jpg.
    ASSERT_EQ(reader.held.size(), 2) << "the current photo and the next";
    shown.step(+1);
    // The step adds b.jpg at index 2, now as the shown item, and c.jpg at 3 as the next one. The
    // earlier request for b.jpg at index 1 is left unanswered.
    ASSERT_EQ(reader.held.size(), 4);
    EXPECT_EQ(reader.held[2].first, items[1].url());
    EXPECT_TRUE(shown.showsProgress());
    // The first photo's answer comes late.
    reader.held[0].second(ViewerFakeReader::picture(items[0].url()));
    // The late answer is not shown, and neither is the cached preview: a readable file waits for
    // its full picture.
    EXPECT_FALSE(shown.image());
    reader.held[2].second(ViewerFakeReader::picture(items[1].url()));
    EXPECT_TRUE(shown.image());
    EXPECT_FALSE(shown.showsProgress());
}

TEST_F(MediaViewerTest, TheModelRefusesAStateWithoutACurrentItem)
{
    // An empty list, an index below the range and one just past the end. With four items the valid
    // range is 0 to 3.
    for (const ViewerState& state : {ViewerState{{}, 0}, ViewerState{items, -1}, ViewerState{items, items.size()}}) {
        model->windowState().setViewer(state);
        EXPECT_FALSE(model->windowState().viewer());
    }
    model->windowState().setViewer(ViewerState{items, 3});
    EXPECT_TRUE(model->windowState().viewer());
}

TEST_F(MediaViewerTest, TheKeyHelpShowsInTheFirstThreeOpeningsOnly)
{
    // Each open() builds a new viewer, which counts as a session. Opening 3 finds two earlier ones
    // and still shows the help; opening 4 finds three and does not.
    for (int opening = 1; opening <= 4; ++opening) {
        MediaViewer& shown = open(0);
        EXPECT_EQ(shown.sessionsBefore(), opening - 1);
        EXPECT_EQ(shown.showsHint(), opening <= 3) << "opening " << opening;
        // The text is the same in all four openings; only showsHint() decides whether it is seen.
        EXPECT_EQ(shown.hint(), QStringLiteral("1–5 bewerten, X Ausschuss, ← → blättern, Leertaste Quick Look"));
    }
    EXPECT_EQ(defaults().integer(QStringLiteral("viewerSessions")), 4);
    // The frame hints show always.
    proposeFrames(UnitRect{0.2, 0.1, 0.5, 0.6});
    // This is the fifth opening, past the limit for the key help, so a hint that shows here cannot
    // come from the session count.
    MediaViewer& shown = open(0);
    shown.setShowFormats(true);
    shown.setFormat(kelvast::AspectFormat::portrait().id);
    EXPECT_TRUE(shown.showsHint());
    EXPECT_TRUE(shown.hint().startsWith(QStringLiteral("Pfeiltasten verschieben, ")));
    EXPECT_TRUE(shown.hint().endsWith(QStringLiteral(" mehr, + − skalieren, Esc gibt frei")));
    EXPECT_FALSE(shown.hint().contains(QStringLiteral("⇧")));
    // With the bar still shown, releasing the frame switches the hint from moving the frame to
    // picking it up.
    shown.setCropActive(false);
    EXPECT_EQ(shown.hint(), QStringLiteral("Rahmen ziehen oder anklicken, dann Pfeiltasten · ← → blättern"));
    // An item without a key has no hint.
    MediaViewer& unkeyed = open(0, {viewerShot(QStringLiteral("x.jpg"), false, false)});
    // Built without a rating key, so rating keys have nothing to act on and go through to the
    // probe.
    EXPECT_TRUE(unkeyed.hint().isEmpty());
    EXPECT_FALSE(press(probe, Qt::Key_3, {}, QStringLiteral("3"))) << "nothing to rate";
}

TEST_F(MediaViewerTest, CropFramesSafeZonesAndReset)
{
    // The frame has the full height and 0.45 of the width, so it has room to move sideways only,
    // from x 0 up to 0.55.
    const UnitRect frame{0.2, 0, 0.45, 1};
    proposeFrames(frame);
    defaults().setString(QStringLiteral("safeZoneProfile"), QStringLiteral("instagram-story"));
    MediaViewer& shown = open(0);
    EXPECT_FALSE(shown.cropEditor()) << "no format chosen";
    // A proposal is asked for when the bar is shown and not when the viewer opens.
    EXPECT_TRUE(prep.proposed.isEmpty()) << "the bar is hidden";
    shown.setShowFormats(true);
    EXPECT_EQ(prep.proposed, QStringList{items[0].id()}) << "the bar asks for the proposal";
    shown.setFormat(kelvast::AspectFormat::story().id);
    EXPECT_TRUE(shown.cropActive());
    auto* editor = qobject_cast<CropEditor*>(shown.cropEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->crop().rect, frame);
    EXPECT_EQ(shown.coverSafeZone(), QStringLiteral("instagram-story"));
    saveGrab(window.get(), QStringLiteral("viewer-crop-frame"), QSize(900, 640));

    // The safe zone needs both a profile and the story format; each row takes one of the two away.
    const struct {
        const char* what;
        QString profile;
        QString format;
    } none[] = {
        {"an empty profile", QString(), kelvast::AspectFormat::story().id},
        {"another format", QStringLiteral("instagram-story"), kelvast::AspectFormat::portrait().id},
    };
    for (const auto& row : none) {
        SCOPED_TRACE(row.what);
        defaults().setString(QStringLiteral("safeZoneProfile"), row.profile);
        shown.setFormat(row.format);
        EXPECT_FALSE(shown.coverSafeZone());
    }

    // A drag released where it started stores nothing; one that moved stores.
    shown.setFormat(kelvast::AspectFormat::portrait().id);
    // False means the drag is still going on: the frame is shown at its new place but not stored.
    shown.cropChanged(false, UnitRect{0.3, 0, 0.45, 1});
    EXPECT_EQ(shown.shownCrop()->rect, (UnitRect{0.3, 0, 0.45, 1})) << "the frame follows the drag";
    // True ends the drag. The frame equals the one before the drag, so nothing reaches setCrop,
    // yet the drag state is cleared.
    shown.cropChanged(true, frame);
    EXPECT_TRUE(prep.stored.isEmpty());
    EXPECT_FALSE(shown.draggingCrop());
    shown.cropChanged(true, UnitRect{0.3, 0, 0.45, 1});
    ASSERT_EQ(prep.stored.size(), 1);
    EXPECT_TRUE(shown.isAdjusted());

    // Reset drops only that format's frame.
    shown.setFormat(kelvast::AspectFormat::story().id);
    // Gives the story format a chosen frame too, so the reset has one to remove while the portrait
    // frame at x 0.3 must survive.
    shown.cropChanged(true, UnitRect{0.1, 0, 0.45, 1});
    shown.resetCrop();
    EXPECT_EQ(prep.resets, QStringList{kelvast::AspectFormat::story().id});
    EXPECT_FALSE(shown.isAdjusted());
    shown.setFormat(kelvast::AspectFormat::portrait().id);
    EXPECT_TRUE(shown.isAdjusted());
    EXPECT_EQ(shown.shownCrop()->rect, (UnitRect{0.3, 0, 0.45, 1}));

    // Hiding the bar releases the frame and keeps the format.
    shown.setShowFormats(false);
    EXPECT_FALSE(shown.cropActive());
    EXPECT_EQ(shown.format(), kelvast::AspectFormat::portrait().id);
    EXPECT_FALSE(shown.cropEditor());
}

TEST_F(MediaViewerTest, ThePlayerPausesOnStepVersionAndCloseAndSeeksInMilliseconds)
{
    MediaViewer& shown = open(3);
    ViewerFakePlayer* player = reader.lastPlayer;
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->playing) << "starts when loaded";
    ASSERT_TRUE(shown.playerView());
    EXPECT_TRUE(shown.playerView()->showsPoster()) << "the still until the video moves";
    // The ratio comes from the reader's videoSize answer, 1920 by 1080, and not from the 300 by
    // 200 still.
    EXPECT_EQ(shown.videoAspect(), 1920.0 / 1080.0);
    EXPECT_EQ(shown.hint(), QStringLiteral("1–5 bewerten, X Ausschuss, K abspielen, Leertaste Quick Look"));
    EXPECT_TRUE(press(probe, Qt::Key_K, {}, QStringLiteral("k")));
    EXPECT_FALSE(player->playing);
    EXPECT_TRUE(press(probe, Qt::Key_K, {}, QStringLiteral("k")));
    EXPECT_TRUE(player->playing);
    // The seek pauses first and then sets the position; 2500 is passed on unchanged as
    // milliseconds.
    shown.seek(2500);
    EXPECT_FALSE(player->playing) << "paused before the seek";
    EXPECT_EQ(player->positions, QList<qint64>{2500});
    // Started again because the seek had paused it, so the step finds a running player.
    player->play();
    const int before = player->pauses;
    shown.step(-1);
    // Checks for more than before and not for exactly one more, so a step may pause several times.
    EXPECT_GT(player->pauses, before) << "a step pauses";

    // Opening again destroys the first viewer, so the player has to be fetched anew from the
    // reader.
    MediaViewer& again = open(3);
    ViewerFakePlayer* second = reader.lastPlayer;
    ASSERT_TRUE(second);
    // open() does not fill the model's viewer state. It is set here so that close() has something
    // to clear.
    model->windowState().setViewer(ViewerState{items, 3});
    again.close();
    EXPECT_FALSE(second->playing) << "closing pauses";
    EXPECT_FALSE(model->windowState().viewer());
}

TEST_F(MediaViewerTest, WithoutABackendAVideoShowsItsStill)
{
    // Must be set before open(), which asks for the player while loading.
    reader.backend = false;
    MediaViewer& shown = open(3);
    EXPECT_FALSE(shown.player());
    EXPECT_FALSE(shown.playerView());
    ASSERT_TRUE(shown.image());
    // Dark blue is the colour the fake gives .mp4 files, so this proves the picture is the video's
    // own still.
    EXPECT_EQ(shown.image()->pixelColor(0, 0), QColor(Qt::darkBlue));
    EXPECT_TRUE(press(probe, Qt::Key_K, {}, QStringLiteral("k"))) << "K does nothing, and is still the viewer's";
    EXPECT_TRUE(press(probe, Qt::Key_2, {}, QStringLiteral("2")));
    EXPECT_EQ(ratingOf(3), 2);
    saveGrab(window.get(), QStringLiteral("viewer-video-still"), QSize(900, 640));
}

TEST_F(MediaViewerTest, ASwipeOfMoreThanFortyPixelsSteps)
{
    MediaViewer& shown = open(1);
    QWidget* area = shown.mediaArea();
    // Plays a press in the middle of the area and a release `dx` pixels beside it, with no moves
    // between. The viewer has to work the distance out from these two points.
    const auto drag = [area](double dx) {
        const QPointF start(area->width() / 2.0, area->height() / 2.0);
        QMouseEvent down(QEvent::MouseButtonPress, start, area->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(area, &down);
        const QPointF end = start + QPointF(dx, 0);
        QMouseEvent up(QEvent::MouseButtonRelease, end, area->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(area, &up);
    };
    // 30 pixels stay below the limit and change nothing. Dragging 50 to the left goes on to index
    // 2, and 50 to the right goes back to 1.
    drag(-30);
    EXPECT_EQ(shown.state().index, 1);
    drag(-50);
    EXPECT_EQ(shown.state().index, 2);
    drag(50);
    EXPECT_EQ(shown.state().index, 1);
    // Not while the bar shows a chosen format.
    shown.setShowFormats(true);
    shown.setFormat(kelvast::AspectFormat::portrait().id);
    // Calls the handler directly, without the mouse, with a distance that stepped before. With a
    // chosen format in the bar it must be ignored.
    shown.swipeEnded(-50);
    EXPECT_EQ(shown.state().index, 1);
}

TEST_F(MediaViewerTest, QuickLookFollowsTheViewerAndClosingItClearsIt)
{
    MediaViewer& shown = open(0);
    QuickLookPanel& panel = QuickLookPanel::shared();
    // The shared panel gets a source that makes its pictures in memory. It captures nothing, so it
    // may stay set after this test ends.
    panel.setSource(
        [](const QString& path, QObject*, ThumbnailCache::Result done) { done(ViewerFakeReader::picture(path)); });
    shown.showQuickLook();
    EXPECT_EQ(panel.current(), items[0].url());
    // The panel receives the whole list and not just the shown item.
    EXPECT_EQ(panel.files().size(), items.size());
    EXPECT_EQ(panel.title(), QStringLiteral("a.jpg"));
    shown.step(+1);
    EXPECT_EQ(panel.current(), items[1].url());
    saveGrab(&panel, QStringLiteral("viewer-quick-look"), QSize(600, 420));
    // Closed from the panel's side and not through the viewer, which has to notice and clear its
    // own state.
    panel.close();
    EXPECT_FALSE(shown.quickLook());
}

TEST_F(MediaViewerTest, TheViewRouteOpensTheRealViewer)
{
    // The real route finds its items through the library, so the trip has to be there before the
    // selection is applied.
    kelvast::Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                    {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (const kelvast::LibraryFile& file : alpen.photos)
        alpen.facts.insert(file.path, kelvast::MediaFacts{});
    services->library->setTrips({alpen});
    // Declared before the root view, which holds a pointer to it, so that it is destroyed after
    // it.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    root.resize(1000, 700);
    root.show();
    QCoreApplication::processEvents();
    // Has to be written before applyPendingSelection(), which picks it up. The part after "view:"
    // is the trip's path.
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("view:2026/Alpen"));
    root.applyPendingSelection();
    // Lets the root view react to the changed model before its viewer is looked up.
    QCoreApplication::processEvents();
    MediaViewer* shown = root.viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->state().items.size(), 2);
    EXPECT_TRUE(shown->isMonitoring());
    EXPECT_EQ(shown->header()->values().position, QStringLiteral("1 von 2"));
    // The root view follows the model in both directions: clearing the state takes the viewer away
    // again once the events have run.
    model->windowState().setViewer(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(root.viewer());
}

} // namespace quorvel::testing
