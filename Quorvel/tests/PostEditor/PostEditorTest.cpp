// The post editor sheet in a running model over a library in a temporary
// folder: real exported JPEGs, the real personal assignment store (whose
// updates a test can make fail) and brand store, and the publishing side
// faked through the editor's services (access, sign-in, release and
// withdrawal answered by the test). Opening, the status line and the
// footer's actions, save, release, split and merge with their partial
// outcomes, and the sheet's keys and pictures.

#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/PlatformWords.h"
#include "tasks/PostRelease.h"
#include "team/TeamMetadataStore.h"
#include "testsupport/CaughtOpens.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace quorvel::testing {

namespace detail_posteditortest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostRelease;

// Gives a future that has already failed, so a faked service answers at once through the same path
// as a real failure, without a thread or a timer.
template <typename T> QFuture<T> failedWith(const kelvast::KelvastError& error)
{
    QPromise<T> promise;
    // The promise has to be started before it takes a result or an exception, and finished
    // afterwards so that waiters are let go.
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

/// The real assignment service; its next updates can be made to fail with
/// an error of the test's choosing.
class EditorTestAssignments : public AssignmentService {
public:
    // Updates through this service pass here, whether they come from the editor or from the test
    // itself. Failing ones are counted too, since the counter goes up first.
    QFuture<Assignment> update(QUuid id, Change change) override
    {
        ++updates;
        if (failUpdates > 0) {
            --failUpdates;
            // The change is never run and the store is not touched, so the record stays exactly as
            // it was, as after a real conflict.
            return failedWith<Assignment>(kelvast::team::TeamStoreError::conflict(QStringLiteral("auftrag.json")));
        }
        return AssignmentService::update(id, std::move(change));
    }
    int updates = 0;
    // How many of the next updates fail. It counts down by itself, so with 1 the first attempt
    // fails and a second one goes through.
    int failUpdates = 0;
};

class EditorTestServices : public AppServices {
public:
    // Has to be set before the model is built, because the model asks for its library store and
    // the path is read then.
    QString libraryFolder;
    // Points to an object the model owns. It is set when the model asks for the service and is
    // valid only as long as the model lives.
    EditorTestAssignments* assignments = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        // The library is made ready before it is handed over, so the model does not start out with
        // a library still loading.
        made->ready(libraryFolder, 1);
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<EditorTestAssignments>();
        // The plain pointer is taken before ownership moves to the caller; afterwards there would
        // be no way to reach the object as its own type.
        assignments = made.get();
        return made;
    }
};

/// Records the addresses the desktop was asked to open, per scheme.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    // The full address is kept as text and in order, so a test can compare exactly what was opened
    // and also see that nothing was.
    void open(const QUrl& url) { opened << url.toString(); }
};

// A release without error or permalink in the given state. Tests add those two where a case needs
// them.
PostRelease editorRelease(PostJobState state)
{
    PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = QDateTime::currentDateTimeUtc().addDays(-1);
    release.state = state;
    return release;
}

} // namespace detail_posteditortest

using namespace detail_posteditortest;

// Builds a model on a fresh library for each test and stands in for the publishing side. A test
// sets the answers and failure switches below, opens the editor, and then reads three places: the
// editor, the lists of recorded calls and the real store.
class PostEditorTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        // Google Test calls only the most derived `SetUp`, so the base has to be called by hand,
        // and before anything that uses its temporary folder.
        AppCoreTest::SetUp();
        registerTestFonts();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder + QStringLiteral("/Exporte")));
        // The services are complete before the model is built with them, since the model gets its
        // library folder from here.
        services.libraryFolder = libraryFolder;
        model = std::make_unique<AppModel>(&services);
        // Each step is waited for before the next. A failed assertion in `SetUp` also skips the
        // test body, so no test runs on a half-built model.
        ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made =
            model->brands().createBrand(QStringLiteral("Studio am See"));
        ASSERT_EQ(futureError(made), std::nullopt);
        // A finished future is not enough: the result is optional, and the next line dereferences
        // it.
        ASSERT_TRUE(made.result());
        brandID = made.result()->id;
        // The handle is what the sheet shows as its brand line, "@studio.see".
        QFuture<bool> handled = model->brands().updateBrand(brandID, [](kelvast::tasks::BrandProfile& b) {
            b.setHandle(QStringLiteral("studio.see"), kelvast::tasks::Platform::instagram);
        });
        ASSERT_EQ(futureError(handled), std::nullopt);
    }
    void TearDown() override
    {
        // The model goes first, while the services it points to and what the base class set up are
        // still there.
        model.reset();
        AppCoreTest::TearDown();
    }

    // Writes a real JPEG, since the editor loads the pictures from disk. The file is named after
    // `name`, so two posts with the same title in one test would write over each other's pictures.
    ExportRef picture(const QString& name, const QColor& colour)
    {
        const QString path = libraryFolder + QStringLiteral("/Exporte/") + name;
        QImage image(1080, 1350, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(QImageWriter(path, "jpeg").write(image));
        // The path in the reference is relative to the library folder, while the file itself was
        // written through the absolute one.
        return ExportRef{QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/") + name),
                         QStringLiteral("hash-") + name};
    }
    /// A planned carousel of the brand with `pages` single-image pages, in
    /// the personal store, due in two days; no problems.
    Assignment plannedPost(const QString& title, int pages, std::function<void(Assignment&)> change = {})
    {
        // The colours make pages easy to tell apart in the saved pictures. They repeat after four,
        // so a fifth page would look like the first.
        static const QList<QColor> colours{QColor(200, 60, 40), QColor(40, 90, 200), QColor(60, 160, 80),
                                           QColor(220, 180, 40)};
        // The format follows the number of pages, because a carousel of a single page counts as a
        // problem and would spoil a post meant to have none.
        Assignment post(QUuid::createUuid(), title, pages > 1 ? AssignmentFormat::carousel : AssignmentFormat::photo,
                        QDateTime::currentDateTimeUtc().addDays(-3));
        post.platform = kelvast::tasks::Platform::instagram;
        post.status = AssignmentStatus::planned;
        post.brandID = brandID;
        post.caption = QStringLiteral("Goldener Herbst am See");
        post.postAt = QDateTime::currentDateTimeUtc().addDays(2);
        for (int i = 0; i < pages; ++i)
            post.postPages.append(PostPage(
                {PostItem{picture(title + QString::number(i) + QStringLiteral(".jpg"), colours.at(i % 4)), {}}},
                PostLayoutKind::fill));
        // Runs last, so a test can replace any default, pages included, before the post is
        // returned.
        if (change)
            change(post);
        return post;
    }
    // Posts are stored in the solo scope. The returned value is the post as it was made, not as
    // read back, so it also serves as the record of the state before a change.
    Assignment addPost(const QString& title, int pages, std::function<void(Assignment&)> change = {})
    {
        Assignment post = plannedPost(title, pages, std::move(change));
        EXPECT_EQ(futureError(model->assignments().create(post, AssignmentScope::solo())), std::nullopt);
        return post;
    }
    // Reads the model directly and not through the editor's services, so it shows what is really
    // stored. Empty once the post has been deleted.
    std::optional<Assignment> storedPost(const QUuid& id) const
    {
        const std::optional<AssignmentEntry> entry = model->assignments().entry(id);
        return entry ? std::optional<Assignment>(entry->assignment) : std::nullopt;
    }
    /// Changes the stored record directly in the store (another window, the
    /// publishing loop).
    void changeStored(const QUuid& id, std::function<void(Assignment&)> change)
    {
        // This goes through the counted service as well: it raises `updates` and would use up a
        // pending `failUpdates`. Tests therefore take their count and set their failures after
        // calling it.
        EXPECT_EQ(futureError(model->assignments().update(
                      id, [change](Assignment& record, const QString&) { change(record); })),
                  std::nullopt);
    }

    /// The editor's services: the model's, with the publishing side faked.
    PostEditor::Services editorServices()
    {
        PostEditor::Services s = PostEditor::Services::of(model->contentPlanFaces(), &model->brands(),
                                                          &model->postPublishing(), &model->postExports());
        // Access and sign-in are read from the fixture at each call, so what counts is the value
        // at the time the editor asks. The callbacks hold `this`, which outlives the editors made
        // in the test bodies.
        s.access = [this] { return access; };
        s.signedIn = [this] { return signedIn; };
        // Records the request and answers with the test's text. An empty answer means success, a
        // text is the error to show; the same holds for the withdrawal.
        s.release = [this](QUuid id) {
            released << id;
            return QtFuture::makeReadyFuture(releaseAnswer);
        };
        s.withdraw = [this](QUuid id) {
            withdrawn << id;
            return QtFuture::makeReadyFuture(withdrawAnswer);
        };
        // The real function is copied out before it is replaced. The new one would otherwise call
        // itself.
        const auto realCreate = s.create;
        s.create = [this, realCreate](Assignment post, AssignmentScope scope) {
            // The scope is noted before the failure check, so attempts that are made to fail are
            // in the list too.
            createdScopes << scope;
            if (failCreate)
                return failedWith<void>(kelvast::tasks::AssignmentError::notFound(post.id));
            return realCreate(std::move(post), scope);
        };
        const auto realRemove = s.remove;
        // Removal reaches the real store unless the test refuses it, and then it fails in the way
        // it does for a locked post.
        s.remove = [this, realRemove](QUuid id) {
            if (failRemove)
                return failedWith<AssignmentScope>(kelvast::tasks::AssignmentError::postLocked());
            return realRemove(id);
        };
        const auto realEntry = s.entry;
        // The posts live in the personal store. For the ids in `teamPosts` only the editor is told
        // that they belong to a team, while `storedPost` and the model still see them as solo.
        s.entry = [this, realEntry](const QUuid& id) {
            std::optional<AssignmentEntry> found = realEntry(id);
            if (found && teamPosts.contains(id))
                found->scope = AssignmentScope::team(teamProject);
            return found;
        };
        return s;
    }
    std::unique_ptr<PostEditor> openEditor(const QUuid& id)
    {
        auto editor =
            std::make_unique<PostEditor>(model->contentPlanFaces(), &model->brands(), &model->postPublishing(),
                                         &model->postExports(), id, editorServices());
        editor->show();
        editor->activateWindow();
        // Waits until the sheet is the active window, because focus and the key presses sent by
        // the tests depend on it.
        EXPECT_TRUE(waitFor([&] { return editor->isVisible() && QApplication::activeWindow() == editor.get(); }));
        return editor;
    }
    /// Runs an action of the editor and waits for its end.
    void run(PostEditor& editor, PostEditor::Action action)
    {
        // The result has to be read from the editor afterwards: `run` only waits until it is idle
        // and does not say whether the action succeeded.
        editor.perform(std::move(action));
        EXPECT_TRUE(waitFor([&] { return !editor.working(); }));
    }
    // Usable only once the model exists, since the pointer is filled while it is built.
    EditorTestAssignments& assignments() { return *services.assignments; }

    // Declared before the model, so it is also destroyed after it.
    EditorTestServices services;
    QString libraryFolder;
    std::unique_ptr<AppModel> model;
    QUuid brandID;
    // Empty by default, which together with `signedIn` being false is the state of a signed-out
    // user.
    std::optional<kelvast::publish::PublishAccess> access;
    bool signedIn = false;
    std::optional<QString> releaseAnswer;
    std::optional<QString> withdrawAnswer;
    QList<QUuid> released;
    QList<QUuid> withdrawn;
    // One entry for each attempt to create a post through the editor, whether or not it succeeded.
    QList<AssignmentScope> createdScopes;
    bool failCreate = false;
    bool failRemove = false;
    QSet<QUuid> teamPosts;
    QUuid teamProject = QUuid::createUuid();
};

TEST_F(PostEditorTest, AnUnknownPostOrOneWithoutItsBrandShowsOnlyTheNotice)
{
    // The brand id is random and matches no brand, so the post exists but cannot be shown as one
    // of its brand.
    const Assignment orphan =
        addPost(QStringLiteral("Ohne Marke"), 1, [](Assignment& p) { p.brandID = QUuid::createUuid(); });
    // Both cases have to end the same way: no content is built at all, only the notice with its
    // button.
    for (const QUuid& id : {QUuid::createUuid(), orphan.id}) {
        auto editor = openEditor(id);
        EXPECT_EQ(editor->content(), nullptr);
        EXPECT_TRUE(editor->notice()->isVisible());
        EXPECT_EQ(editor->notice()->findChild<QLabel*>(QStringLiteral("postEditorNoticeText"))->text(),
                  QStringLiteral("Diesen Post gibt es nicht mehr."));
        auto* close = editor->notice()->findChild<SecondaryButton*>(QStringLiteral("postEditorNoticeClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
        if (id == orphan.id)
            saveGrab(editor.get(), QStringLiteral("post-editor-notice"), editor->size());
        close->click();
        EXPECT_TRUE(waitFor([&] { return !editor->isVisible(); }));
    }
}

TEST_F(PostEditorTest, OpeningShowsTheStoredPostWithItsPicturesAndBrand)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 3);
    auto editor = openEditor(post.id);
    ASSERT_NE(editor->content(), nullptr);
    EXPECT_TRUE(editor->content()->isVisible());
    // The draft equals the stored record in every field, so opening alone changes nothing.
    EXPECT_EQ(editor->session()->draft(), storedPost(post.id));
    EXPECT_GE(editor->minimumWidth(), 1180);
    EXPECT_GE(editor->minimumHeight(), 760);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Seeblick"));
    EXPECT_EQ(editor->brandLine()->text(), QStringLiteral("@studio.see"));
    ASSERT_NE(editor->statePill(), nullptr);
    EXPECT_FALSE(editor->instagramLink()->isVisible());
    EXPECT_EQ(editor->focusWidget(), editor->content());
    EXPECT_TRUE(editor->stage()->isVisible());
    // The pictures arrive after the sheet is shown, so the count is waited for and not read at
    // once.
    ASSERT_TRUE(waitFor([&] { return editor->images()->images().size() == 3; }));

    // Past the last page there is no stage; strip and inspector stay.
    editor->session()->setSelection(5);
    EXPECT_FALSE(editor->stage()->isVisible());
    EXPECT_TRUE(editor->pages()->isVisible());
    // Going back to an existing page brings the stage back, so it was only hidden.
    editor->session()->setSelection(0);
    EXPECT_TRUE(editor->stage()->isVisible());

    // Signed out, nothing to fix: the status says how to release.
    EXPECT_EQ(editor->statusLabel()->text(), QStringLiteral("Zum Freigeben meldest du dich an."));
    EXPECT_FALSE(editor->releaseButton()->isVisible());
    EXPECT_TRUE(editor->saveButton()->isVisible());
    // Saving is offered but disabled, since the draft does not differ from the stored post yet.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    saveGrab(editor.get(), QStringLiteral("post-editor"), QSize(1240, 820));
}

TEST_F(PostEditorTest, TheStatusLineTakesTheFirstRowThatApplies)
{
    struct Case {
        const char* name;
        bool ownError;
        std::optional<PostJobState> release;
        bool releaseError;
        bool threeProblems;
        bool allowed;
        bool signedIn;
        std::optional<QString> text;
        PostEditor::Status::Tone tone;
    };
    const QString failedJob = QStringLiteral("Instagram hat das Bild abgelehnt.");
    const QString ownText = QStringLiteral("Zurücknehmen ging nicht.");
    // Each case leaves lower rows true as well, which is what proves the order. "locked" carries a
    // release error and three problems and is allowed to post, yet shows only the lock: while a
    // job is active its error is not shown.
    const QList<Case> cases{
        {"own error first", true, PostJobState::failed, true, true, true, true, ownText,
         PostEditor::Status::Tone::error},
        {"release error when not active", false, PostJobState::failed, true, true, true, true, failedJob,
         PostEditor::Status::Tone::error},
        {"problems with their count", false, std::nullopt, false, true, true, true,
         QStringLiteral("Kein Posttermin. (+2)"), PostEditor::Status::Tone::error},
        {"locked", false, PostJobState::ready, true, true, true, true,
         QStringLiteral("Erst die Freigabe zurücknehmen."), PostEditor::Status::Tone::muted},
        {"allowed", false, std::nullopt, false, false, true, true, std::nullopt, PostEditor::Status::Tone::muted},
        {"signed in", false, std::nullopt, false, false, false, true,
         QStringLiteral("Posten ist für dein Konto noch nicht freigeschaltet."), PostEditor::Status::Tone::muted},
        {"signed out", false, std::nullopt, false, false, false, false,
         QStringLiteral("Zum Freigeben meldest du dich an."), PostEditor::Status::Tone::muted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Assignment post = addPost(QString::fromLatin1(c.name), 1, [&](Assignment& p) {
            if (c.release) {
                p.release = editorRelease(*c.release);
                if (c.releaseError)
                    p.release->error = failedJob;
            }
            if (c.threeProblems) {
                // No date, a carousel of one page, a stacked page with one image.
                p.postAt.reset();
                p.format = AssignmentFormat::carousel;
                p.postPages[0].layout = PostLayoutKind::stacked;
            }
        });
        // Access, sign-in and the answer to a withdrawal are set anew for each case before the
        // editor opens, so nothing carries over from the case before.
        access = kelvast::publish::PublishAccess{};
        access->allowed = c.allowed;
        signedIn = c.signedIn;
        withdrawAnswer = ownText;
        auto editor = openEditor(post.id);
        // The editor's own error is brought about by a withdrawal that is answered with a text,
        // the way a user would meet it.
        if (c.ownError)
            run(*editor, editor->withdraw());
        const PostEditor::Status status = editor->status();
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.tone, c.tone);
        EXPECT_EQ(editor->statusLabel()->text(), c.text.value_or(QString()));
        // Three problems show as the first one and "(+2)". The tooltip lists all three, hence two
        // line breaks. The release button stays visible, because the account may post, but is
        // disabled until the problems are gone.
        if (QString::fromLatin1(c.name) == QStringLiteral("problems with their count")) {
            EXPECT_EQ(status.tooltip.count(QLatin1Char('\n')), 2);
            EXPECT_EQ(editor->statusLabel()->toolTip(), status.tooltip);
            EXPECT_TRUE(editor->releaseButton()->isVisible());
            EXPECT_FALSE(editor->releaseButton()->isEnabled());
        }
    }
    // With a single problem there is nothing to count, so no "(+0)" may appear.
    EXPECT_EQ(PostEditor::problemLine({QStringLiteral("Eins.")}), QStringLiteral("Eins."));
}

TEST_F(PostEditorTest, TheActionSetFollowsTheStoredPost)
{
    access = kelvast::publish::PublishAccess{};
    access->allowed = true;
    const Assignment prepared = addPost(QStringLiteral("Vorbereitet"), 1,
                                        [](Assignment& p) { p.release = editorRelease(PostJobState::prepared); });
    // A job that is already running can no longer be taken back: the button is there but disabled,
    // unlike for the prepared post.
    const Assignment running =
        addPost(QStringLiteral("Läuft"), 1, [](Assignment& p) { p.release = editorRelease(PostJobState::running); });
    const Assignment posted = addPost(QStringLiteral("Gepostet"), 1, [](Assignment& p) {
        p.status = AssignmentStatus::posted;
        p.release = editorRelease(PostJobState::published);
    });
    const Assignment plain = addPost(QStringLiteral("Offen"), 2);

    auto a = openEditor(prepared.id);
    EXPECT_EQ(a->actionSet(), PostEditor::ActionSet::withdraw);
    EXPECT_TRUE(a->withdrawButton()->isVisible());
    EXPECT_TRUE(a->withdrawButton()->isEnabled());
    EXPECT_FALSE(a->saveButton()->isVisible());
    // The real click path is used here, and the recorded id shows that the request went out once
    // and for the right post.
    a->withdrawButton()->click();
    EXPECT_TRUE(waitFor([&] { return !a->working(); }));
    EXPECT_EQ(withdrawn, QList<QUuid>{prepared.id});
    saveGrab(a.get(), QStringLiteral("post-editor-locked"), QSize(1240, 820));

    auto b = openEditor(running.id);
    EXPECT_TRUE(b->withdrawButton()->isVisible());
    EXPECT_FALSE(b->withdrawButton()->isEnabled());

    auto c = openEditor(posted.id);
    EXPECT_EQ(c->actionSet(), PostEditor::ActionSet::none);
    EXPECT_FALSE(c->withdrawButton()->isVisible());
    EXPECT_FALSE(c->saveButton()->isVisible());
    EXPECT_FALSE(c->releaseButton()->isVisible());
    EXPECT_EQ(c->statusLabel()->text(), QStringLiteral("Erst die Freigabe zurücknehmen."));

    auto d = openEditor(plain.id);
    EXPECT_EQ(d->actionSet(), PostEditor::ActionSet::edit);
    EXPECT_FALSE(d->saveButton()->isEnabled());
    EXPECT_TRUE(d->releaseButton()->isVisible());
    EXPECT_TRUE(d->releaseButton()->isEnabled());
    // The word for the computer is looked up the same way the expected text needs it, so the test
    // does not tie the tooltip to one platform.
    EXPECT_EQ(d->releaseButton()->toolTip(),
              QStringLiteral("Gepostet wird zur Uhrzeit über Instagram, auch wenn der ")
                  + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" zu ist."));
    // A tag without a name is no change.
    Assignment tagged = *d->session()->draft();
    // A freshly placed tag has no name yet. It stays in the draft but is left out of the
    // comparison with the stored post, so it alone does not enable saving.
    tagged.postPages[0].userTags.append(kelvast::tasks::PostUserTag(QString(), 0.5, 0.5));
    d->session()->setDraft(tagged);
    EXPECT_FALSE(d->saveButton()->isEnabled());
    // The control for the step before: with a real change beside the nameless tag, saving becomes
    // possible.
    tagged.title = QStringLiteral("Offen am Abend");
    d->session()->setDraft(tagged);
    EXPECT_TRUE(d->saveButton()->isEnabled());

    // The stored post follows live: a release stored by the status loop
    // locks the open sheet.
    changeStored(plain.id, [](Assignment& p) { p.release = editorRelease(PostJobState::ready); });
    EXPECT_TRUE(waitFor([&] { return d->actionSet() == PostEditor::ActionSet::withdraw; }));
    EXPECT_TRUE(d->withdrawButton()->isVisible());
    EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("Erst die Freigabe zurücknehmen."));
    // The lock arrived while an edit was unsaved. The sheet follows the stored release but leaves
    // the user's title in the draft.
    EXPECT_EQ(d->session()->draft()->title, QStringLiteral("Offen am Abend"));
}

TEST_F(PostEditorTest, SavingWritesOnlyTheEditorsFields)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 2);
    auto editor = openEditor(post.id);
    Assignment draft = *editor->session()->draft();
    draft.caption = QStringLiteral("Abendlicht über dem See");
    draft.title = QStringLiteral("Seeblick am Abend");
    // One tag without a name and one with: only the second may reach the store.
    draft.postPages[1].userTags = {kelvast::tasks::PostUserTag(QString(), 0.2, 0.2),
                                   kelvast::tasks::PostUserTag(QStringLiteral("lena.berg"), 0.4, 0.6)};
    editor->session()->setDraft(draft);
    // Meanwhile another part of the window moves the post on and logs a step.
    changeStored(post.id, [](Assignment& p) {
        p.status = AssignmentStatus::inProgress;
        p.log(QStringLiteral("Termin geprüft"), QStringLiteral("lena@studio.de"), QDateTime::currentDateTimeUtc());
    });
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    // Taken after the change above, which counts as an update too.
    const int before = assignments().updates;
    QTest::keyClick(editor->content(), Qt::Key_S, Qt::ControlModifier);
    // Waiting for `working()` alone could succeed before the save has even begun, so the test also
    // waits for the counter to move.
    ASSERT_TRUE(waitFor([&] { return assignments().updates > before && !editor->working(); }));
    ASSERT_TRUE(waitFor([&] { return storedPost(post.id)->caption == QStringLiteral("Abendlicht über dem See"); }));
    const Assignment stored = *storedPost(post.id);
    EXPECT_EQ(stored.title, QStringLiteral("Seeblick am Abend"));
    // The draft still held the older status. Had the save written the whole draft, it would have
    // put the post back to planned and lost the logged step.
    EXPECT_EQ(stored.status, AssignmentStatus::inProgress);
    // Exactly one entry more, the one logged by the other side; the save adds none of its own and
    // drops none.
    ASSERT_EQ(stored.activity.size(), post.activity.size() + 1);
    ASSERT_EQ(stored.postPages[1].userTags.size(), 1);
    EXPECT_EQ(stored.postPages[1].userTags[0].username, QStringLiteral("lena.berg"));
    // After saving, the draft is the stored record, with the other side's status and step and
    // without the nameless tag, which is why saving is disabled again.
    EXPECT_EQ(editor->session()->draft(), stored);
    EXPECT_EQ(editor->error(), std::nullopt);
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    // An unchanged post writes nothing.
    const int after = assignments().updates;
    run(*editor, editor->save());
    // Saving without changes does not even start an update, so it cannot run into a conflict.
    EXPECT_EQ(assignments().updates, after);
}

TEST_F(PostEditorTest, AConflictOnSaveKeepsTheEditsAndStopsTheRelease)
{
    access = kelvast::publish::PublishAccess{};
    access->allowed = true;
    const Assignment post = addPost(QStringLiteral("Seeblick"), 2);
    auto editor = openEditor(post.id);
    Assignment draft = *editor->session()->draft();
    draft.caption = QStringLiteral("Neuer Text");
    editor->session()->setDraft(draft);
    const QString conflict = QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal.");

    // Set after the sheet is open, so the failure hits the save that the release begins with.
    assignments().failUpdates = 1;
    editor->releaseButton()->click();
    ASSERT_TRUE(waitFor([&] { return !editor->working(); }));
    // Releasing saves first and goes on only if that worked. Otherwise the old caption would be
    // posted.
    EXPECT_TRUE(released.isEmpty());
    EXPECT_EQ(editor->error(), conflict);
    EXPECT_EQ(editor->statusLabel()->text(), conflict);
    EXPECT_EQ(model->assignments().message(), conflict);
    // The draft keeps the new text and the store the old one, so the user can simply try again.
    EXPECT_EQ(editor->session()->draft()->caption, QStringLiteral("Neuer Text"));
    EXPECT_EQ(storedPost(post.id)->caption, post.caption);

    // Trying again stores the kept edits, then releases.
    releaseAnswer = std::nullopt;
    editor->releaseButton()->click();
    // `released` is part of the condition because the editor may still be idle right after the
    // click. The failure was used up by the first attempt, so this save goes through.
    ASSERT_TRUE(waitFor([&] { return !editor->working() && !released.isEmpty(); }));
    EXPECT_EQ(released, QList<QUuid>{post.id});
    EXPECT_EQ(storedPost(post.id)->caption, QStringLiteral("Neuer Text"));
    EXPECT_EQ(editor->error(), std::nullopt);
}

TEST_F(PostEditorTest, SplittingMakesASoloPostAndClampsTheSelection)
{
    const Assignment post = addPost(QStringLiteral("Team-Post"), 4);
    // Has to happen before the editor opens and reads the entry with its scope.
    teamPosts.insert(post.id);
    auto editor = openEditor(post.id);
    editor->session()->setSelection(3);
    // The indices count from zero: pages 2 and 3 move to the new post, pages 0 and 1 stay.
    run(*editor, editor->split({2, 3}));
    EXPECT_EQ(editor->error(), std::nullopt);
    ASSERT_EQ(createdScopes.size(), 1);
    // The original counts as a team post for the editor, yet the new one is personal. The scope is
    // not carried over.
    EXPECT_TRUE(createdScopes[0].isSolo());
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 2);
    EXPECT_EQ(editor->session()->draft()->postPages.size(), 2);
    // The selection stood on page 3, which moved away, so it falls back to 1, the last page left.
    EXPECT_EQ(editor->session()->selection(), 1);
    int solo = 0;
    // Searches the store for the new post, whose id the test does not know: same brand, solo, and
    // not the original, which is really stored as solo too.
    for (const AssignmentEntry& entry : model->assignments().entries())
        if (entry.assignment.id != post.id && entry.assignment.brandID == brandID && entry.scope.isSolo()) {
            ++solo;
            EXPECT_EQ(entry.assignment.postPages.size(), 2);
        }
    EXPECT_EQ(solo, 1);

    // A failed update after the creation leaves both posts with the pages.
    assignments().failUpdates = 1;
    // Counted just before the split, so the check for one more entry holds whatever the first part
    // left behind.
    const qsizetype entries = model->assignments().entries().size();
    editor->session()->setSelection(0);
    run(*editor, editor->split({1}));
    EXPECT_EQ(editor->error(), QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));
    // The new post is created first and only then are the pages taken from the original. If the
    // second step fails, a page exists twice but none is lost.
    EXPECT_EQ(model->assignments().entries().size(), entries + 1);
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 2);

    // A failed creation changes nothing.
    failCreate = true;
    run(*editor, editor->split({1}));
    EXPECT_TRUE(editor->error().has_value());
    // The count is still the one from the failed split before, so this attempt added nothing.
    // Since the creation comes first, its failure stops the split before the original is touched.
    EXPECT_EQ(model->assignments().entries().size(), entries + 1);
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 2);
}

TEST_F(PostEditorTest, MergingTakesTheOtherPostsPagesAndTrashesIt)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 2);
    const Assignment other = addPost(QStringLiteral("Ufer"), 2);
    const Assignment kept = addPost(QStringLiteral("Steg"), 1);
    auto editor = openEditor(post.id);
    // Two pages and two pages make four. The other post is gone from the store only because its
    // pages have been taken over.
    run(*editor, editor->merge(other));
    EXPECT_EQ(editor->error(), std::nullopt);
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 4);
    EXPECT_FALSE(storedPost(other.id).has_value());

    // A refused deletion leaves the other post in place.
    failRemove = true;
    run(*editor, editor->merge(kept));
    EXPECT_EQ(editor->error(), QStringLiteral("Erst die Freigabe zurücknehmen."));
    // Four pages and one make five although the deletion failed. The pages are stored before the
    // other post is removed, so a refusal leaves them in both posts.
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 5);
    EXPECT_TRUE(storedPost(kept.id).has_value());
}

TEST_F(PostEditorTest, ACandidateReleasedAfterTheSheetOpenedIsRefused)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 2);
    const Assignment other = addPost(QStringLiteral("Ufer"), 2);
    auto editor = openEditor(post.id);
    // The post as the merge sheet read it; the status loop then stores a
    // release on it before the merge reaches it.
    const Assignment seen = *storedPost(other.id);
    changeStored(other.id, [](Assignment& p) { p.release = editorRelease(PostJobState::ready); });
    // The copy passed in shows no release, while the store already has one. The merge has to look
    // the post up again and not rely on the copy.
    run(*editor, editor->merge(seen));
    ASSERT_TRUE(editor->error().has_value());
    // The message names the post that stands in the way, since the open post itself is not locked.
    EXPECT_TRUE(editor->error()->contains(QStringLiteral("Ufer"))) << editor->error()->toStdString();
    // The refusal comes before the first write: no page was taken over and the other post is still
    // there.
    EXPECT_EQ(storedPost(post.id)->postPages.size(), 2);
    EXPECT_TRUE(storedPost(other.id).has_value());
}

TEST_F(PostEditorTest, TheSplitSheetCarriesOutTheSplit)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 3);
    auto editor = openEditor(post.id);
    // The sheet opens in answer to the session's state and not to a call on the editor, so any
    // part that sets the state can bring it up.
    editor->session()->setSplitting(true);
    ASSERT_TRUE(waitFor([&] { return editor->openSheet() != nullptr; }));
    auto* sheet = qobject_cast<PostSplitSheet*>(editor->openSheet());
    ASSERT_NE(sheet, nullptr);
    // Marks the last of the three pages for the new post, which leaves two behind.
    sheet->toggle(2);
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return storedPost(post.id)->postPages.size() == 2 && !editor->working(); }));
    EXPECT_EQ(editor->session()->draft()->postPages.size(), 2);
    // The store holds the original and the one split off, so confirming ran the split once.
    EXPECT_EQ(model->assignments().entries().size(), 2);
}

TEST_F(PostEditorTest, OnlyAWebPermalinkIsOpened)
{
    OpenedLinks links;
    // Held in an optional so that the test can end the catching itself, while the object that
    // records the addresses still exists.
    std::optional<kelvast::testing::CaughtOpens> handedOver(std::in_place, &links);
    const Assignment post = addPost(QStringLiteral("Seeblick"), 1, [](Assignment& p) {
        p.status = AssignmentStatus::posted;
        p.release = editorRelease(PostJobState::published);
        // The link button appears for any permalink, so the check of the address has to happen on
        // the click. One that leads to a local file must not be handed to the desktop.
        p.release->permalink = QUrl(QStringLiteral("file:///etc/passwd"));
    });
    auto editor = openEditor(post.id);
    ASSERT_TRUE(editor->instagramLink()->isVisible());
    editor->instagramLink()->click();
    EXPECT_TRUE(links.opened.isEmpty());

    changeStored(post.id, [](Assignment& p) {
        p.release->permalink = QUrl(QStringLiteral("https://www.instagram.com/p/abc/"));
    });
    // The same open sheet is used: it picks up the changed permalink from the store, and the web
    // address now goes through unaltered.
    editor->instagramLink()->click();
    EXPECT_EQ(links.opened, QStringList{QStringLiteral("https://www.instagram.com/p/abc/")});
    handedOver.reset();
}

TEST_F(PostEditorTest, EscapeClosesAndDropsTheEdits)
{
    const Assignment post = addPost(QStringLiteral("Seeblick"), 2);
    auto editor = openEditor(post.id);
    Assignment draft = *editor->session()->draft();
    draft.caption = QStringLiteral("Nie gesichert");
    editor->session()->setDraft(draft);
    // Closing asks nothing and saves nothing; the unsaved caption simply goes with the sheet.
    QTest::keyClick(editor->content(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !editor->isVisible(); }));
    // The store is what counts here: it still has the caption the post was made with.
    EXPECT_EQ(storedPost(post.id)->caption, post.caption);
}

} // namespace quorvel::testing

#include "PostEditorTest.moc"
