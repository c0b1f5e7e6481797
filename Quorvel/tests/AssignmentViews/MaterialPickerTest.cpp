// The material picker over the real assignment service with the personal
// store of a library in a temporary folder: its confirm button, the keys,
// that it closes before a slow store answers, the material in the order of
// the recordings, and the adventure it sets with one undo step.

#include "Quorvel/AssignmentViews/Material/MaterialPicker.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/LocalMetadataStore.h"

#include <QDir>
#include <QTest>
#include <QTimeZone>
#include <QUndoStack>

#include <QLineEdit>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quorvel::testing {

namespace detail_materialpickertest {

using kelvast::tasks::Assignment;

/// A local store whose writes wait until the test opens the gate.
class GatedStore : public kelvast::team::TeamMetadataStore {
public:
    explicit GatedStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        return m_local.read(path, stop);
    }
    // Counts itself as waiting, blocks until the gate is open, then hands the write to the local
    // store. The wait does not watch the stop token, so a write held here comes free only through
    // setOpen(true).
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        }
        // The inner block has released the mutex by now, so waiting() and setOpen() never have to
        // wait for the file work.
        return m_local.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        return m_local.fileNames(folder, stop);
    }
    void setOpen(bool open)
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = open;
        }
        // Wakes the writers after the lock is gone, so they can take the mutex at once and find
        // the new m_open.
        m_changed.notify_all();
    }
    // Number of writes held at the closed gate. With the gate open, a write raises and lowers the
    // count under one lock, so it never shows here.
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    kelvast::tasks::LocalMetadataStore m_local;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Mutable like the mutex and the condition, because the store's write is const but still has
    // to count itself.
    mutable int m_waiting = 0;
    bool m_open = true;
};

/// The real service whose personal store is the gated one.
class GatedAssignments : public AssignmentService {
public:
    // Hands out a repository over one cached store. The cache matters: a gate the test closes must
    // belong to the same store the service writes through later, so a new store is made only when
    // the personal root changes. Other scopes, and a missing root, go to the real service.
    std::optional<kelvast::tasks::AssignmentRepository> repository(const AssignmentScope& scope) const override
    {
        if (!scope.isSolo() || !soloRoot())
            return AssignmentService::repository(scope);
        if (!m_store || m_storeRoot != *soloRoot()) {
            m_store = std::make_shared<GatedStore>(*soloRoot());
            m_storeRoot = *soloRoot();
        }
        kelvast::tasks::AssignmentRepository repository = kelvast::tasks::AssignmentRepository::solo(m_store);
        // Set on every call, since the repository is built anew each time while the store behind
        // it stays.
        repository.attempts = 5;
        return repository;
    }
    bool hasStore() const { return m_store != nullptr; }
    // Dereferences without a check, so ask hasStore() first: the store exists only once the
    // service has requested the personal repository.
    GatedStore& store() const { return *m_store; }

private:
    mutable std::shared_ptr<GatedStore> m_store;
    mutable QString m_storeRoot;
};

/// A library whose adventures are the test's: it never scans the folder.
class StillLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    // Left empty so that the adventures given through setTrips stay as the test set them.
    void refresh() override {}
    void recheckAccess() override {}
};

// Puts the two test doubles into the model and keeps raw pointers to them. The model's side owns
// both objects through the returned unique_ptr, so the pointers are good only as long as those
// owners live.
class PickerServices : public SidebarServices {
public:
    // The base is initialised before the member, so it receives the path before the move empties
    // the parameter.
    explicit PickerServices(QString arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(std::move(arrangementFile))
    {}
    GatedAssignments* gated = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        auto made = std::make_unique<StillLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<GatedAssignments>();
        gated = made.get();
        return made;
    }

private:
    QString m_arrangement;
};

// Unwraps the result without a check; pass only text that makes a valid relative path.
kelvast::RelativePath pickerPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

} // namespace detail_materialpickertest

using namespace detail_materialpickertest;

class MaterialPickerTest : public AppCoreTest {
protected:
    // Builds the services, then the model on top of them, then fills the library with two
    // adventures and waits for the personal scope. The model's construction has to create the
    // library store, because services->library is used right after.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<PickerServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        kelvast::Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                        {QStringLiteral("A1.jpg"), QStringLiteral("A2.jpg"), QStringLiteral("A3.jpg")},
                                        {QStringLiteral("V1.mp4")});
        alpen.year = 2026;
        // The hours deliberately differ from the order of the names. Newest first gives A2 (12),
        // V1 (11), A3 (10), A1 (9), so a result sorted by name or by click order cannot pass for
        // one sorted by recording.
        const struct {
            const char* name;
            int hour;
        } captured[]{{"A1.jpg", 9}, {"A2.jpg", 12}, {"A3.jpg", 10}, {"V1.mp4", 11}};
        for (const auto& c : captured) {
            kelvast::MediaFacts facts;
            facts.captured = QDateTime(QDate(2026, 6, 1), QTime(c.hour, 0), QTimeZone::utc());
            // Facts are keyed by the path from the library root, not by the bare file name.
            alpen.facts.insert(pickerPath(QStringLiteral("2026/Alpen/") + QString::fromUtf8(c.name)), facts);
        }
        QStringList many;
        // Makes IMG_0000.jpg to IMG_1233.jpg, padded to four digits; the tests build the same
        // names when they choose files.
        for (int i = 0; i < 1234; ++i)
            many.append(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        kelvast::Trip viele = adventure(QStringLiteral("2024/Viele"), QStringLiteral("Viele"), many);
        services->library->setFolder(library);
        services->library->setTrips({alpen, viele});
        service().setLibrary(library);
        // Reading the scope takes a while, so the tests start only once the service reports the
        // personal scope as read.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
        ASSERT_EQ(model->library().trips().size(), 2);
    }
    void TearDown() override
    {
        // Has to come first: a test that stopped early may have left the gate closed with a write
        // behind it. It also needs the service alive, as gated dangles once the model is gone.
        if (services && services->gated && services->gated->hasStore())
            services->gated->store().setOpen(true);
        // The model works with a plain pointer to the services, so it goes before them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    AssignmentService& service() { return model->assignments(); }
    QUuid add(const QString& title, const std::optional<QString>& adventureID,
              const QList<kelvast::RelativePath>& material = {})
    {
        // A fixed creation time keeps the assignments independent of the clock.
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::carousel,
                        QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc()));
        made.adventureID = adventureID;
        made.material = material;
        EXPECT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
        return made.id;
    }
    // Reads the assignment afresh from the service. A missing one fails the expectation but yields
    // an empty assignment, so the test runs on instead of dereferencing nothing.
    Assignment current(const QUuid& id)
    {
        const std::optional<AssignmentEntry> entry = service().entry(id);
        EXPECT_TRUE(entry);
        return entry ? entry->assignment : Assignment();
    }
    // The id must belong to an existing assignment, since the entry is dereferenced unchecked.
    // Events run once so that showing is dealt with before the test looks at the picker.
    std::unique_ptr<MaterialPicker> open(const QUuid& id)
    {
        auto picker = std::make_unique<MaterialPicker>(model->contentPlanFaces(), *service().entry(id));
        picker->show();
        QCoreApplication::processEvents();
        return picker;
    }
    static QStringList texts(const QList<kelvast::RelativePath>& paths)
    {
        QStringList made;
        for (const kelvast::RelativePath& path : paths)
            made.append(path.string());
        return made;
    }

    // Declared before the model so that it is destroyed after it; the model holds its address.
    QUndoStack undo;
    QString library;
    std::unique_ptr<PickerServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(MaterialPickerTest, TheConfirmButtonCountsTheChosenFiles)
{
    const QUuid id = add(QStringLiteral("Karussell"), QStringLiteral("2024/Viele"));
    auto picker = open(id);
    EXPECT_EQ(picker->size(), QSize(860, 620));
    EXPECT_EQ(picker->browser()->height(), 440);
    EXPECT_EQ(picker->browser()->adventureID(), QStringLiteral("2024/Viele"));
    const struct {
        int chosen;
        // Three forms of the title: no number and disabled for none, the singular in words for
        // one, and a grouped number from a thousand on, here 1.234.
        const char* title;
        bool enabled;
    } cases[]{{0, "Hinzufügen", false}, {1, "Eine Datei hinzufügen", true}, {1234, "1.234 Dateien hinzufügen", true}};
    for (const auto& c : cases) {
        QSet<QString> chosen;
        for (int i = 0; i < c.chosen; ++i)
            chosen.insert(QStringLiteral("2024/Viele/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        picker->browser()->setChosen(chosen);
        // No events run between choosing and checking, so the button has to follow the choice
        // directly.
        EXPECT_EQ(picker->confirmButton()->text(), QString::fromUtf8(c.title)) << c.chosen;
        EXPECT_EQ(picker->confirmButton()->isEnabled(), c.enabled) << c.chosen;
    }
    // Return with nothing chosen does nothing.
    picker->browser()->setChosen({});
    QTest::keyClick(picker.get(), Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
}

TEST_F(MaterialPickerTest, EscapeCancelsAndReturnConfirms)
{
    const QUuid id = add(QStringLiteral("Karussell"), QStringLiteral("2026/Alpen"));
    {
        auto picker = open(id);
        picker->browser()->setChosen({QStringLiteral("2026/Alpen/A1.jpg")});
        // Sent to the search field, not the dialog: the field must not keep the key for itself.
        QTest::keyClick(picker->browser()->searchField(), Qt::Key_Escape);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(picker->result(), QDialog::Rejected);
        // Gives a wrongly started change the chance to run before the material is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(current(id).material.isEmpty());
    }
    auto picker = open(id);
    // The choice of the cancelled picker must not carry over into a new one.
    EXPECT_TRUE(picker->browser()->chosen().isEmpty());
    picker->browser()->setChosen({QStringLiteral("2026/Alpen/A1.jpg")});
    // Typed into the search field, Return still confirms.
    picker->browser()->searchField()->setFocus();
    QTest::keyClick(picker->browser()->searchField(), Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    // The dialog is accepted at once, while the material arrives later; confirmed() tells when it
    // can be read.
    ASSERT_TRUE(waitFor([&picker] { return picker->confirmed().isFinished(); }));
    EXPECT_EQ(texts(current(id).material), QStringList{QStringLiteral("2026/Alpen/A1.jpg")});
    // The assignment had its adventure: no change, no undo step.
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(MaterialPickerTest, ItClosesBeforeASlowStoreAnswers)
{
    const QUuid id = add(QStringLiteral("Karussell"), QStringLiteral("2026/Alpen"));
    auto picker = open(id);
    picker->browser()->setChosen({QStringLiteral("2026/Alpen/A2.jpg")});
    ASSERT_TRUE(services->gated->hasStore());
    // Closed only after add(), whose own write would otherwise hang at the gate.
    services->gated->store().setOpen(false);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    // One waiting write proves that the task has reached the store and is held there, so the
    // unfinished future below is no accident of timing.
    ASSERT_TRUE(waitFor([this] { return services->gated->store().waiting() == 1; }));
    EXPECT_FALSE(picker->confirmed().isFinished());
    // The sheet goes; the task goes on on the model.
    const QFuture<void> task = picker->confirmed();
    picker.reset();
    services->gated->store().setOpen(true);
    ASSERT_TRUE(waitFor([&task] { return task.isFinished(); }));
    EXPECT_EQ(texts(current(id).material), QStringList{QStringLiteral("2026/Alpen/A2.jpg")});
    EXPECT_EQ(service().message(), QStringLiteral("Eine Datei in „Karussell“ (nur Verweise)."));
}

TEST_F(MaterialPickerTest, AnAssignmentWithoutAdventureGetsTheShownOneAndOneUndoTakesItBack)
{
    const QUuid id = add(QStringLiteral("Karussell"), std::nullopt);
    auto picker = open(id);
    // The sheet's rule, then the browser's: it opens on its first adventure.
    EXPECT_EQ(picker->browser()->adventureID(), QStringLiteral("2026/Alpen"));
    saveGrab(picker.get(), QStringLiteral("material-picker"), picker->size());
    // Chosen in another order than the recordings' (newest first).
    for (const char* name : {"A1.jpg", "V1.mp4", "A2.jpg"})
        picker->browser()->toggle(QStringLiteral("2026/Alpen/") + QString::fromUtf8(name));
    EXPECT_EQ(picker->confirmButton()->text(), QStringLiteral("3 Dateien hinzufügen"));
    QTest::keyClick(picker.get(), Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
    ASSERT_TRUE(waitFor([&picker] { return picker->confirmed().isFinished(); }));

    EXPECT_EQ(current(id).adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(texts(current(id).material),
              (QStringList{QStringLiteral("2026/Alpen/A2.jpg"), QStringLiteral("2026/Alpen/V1.mp4"),
                           QStringLiteral("2026/Alpen/A1.jpg")}));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Abenteuer ändern"));
    undo.undo();
    // The undo also writes through the service, so its result has to be waited for.
    ASSERT_TRUE(waitFor([this, id] { return !current(id).adventureID.has_value(); }));
    // Undo takes back only the adventure; the three files stay.
    EXPECT_EQ(current(id).material.size(), 3);
}

TEST_F(MaterialPickerTest, TheMaterialShowsDimmedAndOtherAdventuresLeaveTheAssignmentsAdventure)
{
    const QUuid id = add(QStringLiteral("Karussell"), QStringLiteral("2026/Alpen"),
                         {pickerPath(QStringLiteral("2026/Alpen/A3.jpg"))});
    auto picker = open(id);
    MaterialBrowser* browser = picker->browser();
    EXPECT_EQ(browser->existing(), QSet<QString>{QStringLiteral("2026/Alpen/A3.jpg")});
    const materialbrowser::TileModel& tiles = browser->tileGrid()->tiles();
    // The row is searched by name, so the test does not depend on how the grid sorts; -1 means not
    // found.
    int existingRow = -1;
    for (int row = 0; row < tiles.rowCount(); ++row)
        if (tiles.tiles()[row].path.name() == QStringLiteral("A3.jpg"))
            existingRow = row;
    ASSERT_GE(existingRow, 0);
    EXPECT_TRUE(tiles.isExisting(existingRow));
    EXPECT_EQ(tiles.index(existingRow).data(Qt::ToolTipRole).toString(), QStringLiteral("Schon im Material"));

    browser->pickAdventure(QStringLiteral("2024/Viele"));
    browser->toggle(QStringLiteral("2024/Viele/IMG_0007.jpg"));
    picker->confirm();
    ASSERT_TRUE(waitFor([&picker] { return picker->confirmed().isFinished(); }));
    EXPECT_EQ(current(id).adventureID, QStringLiteral("2026/Alpen"));
    // New files go behind the existing material, even from another adventure.
    EXPECT_EQ(texts(current(id).material),
              (QStringList{QStringLiteral("2026/Alpen/A3.jpg"), QStringLiteral("2024/Viele/IMG_0007.jpg")}));
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(MaterialPickerTest, ThePlaceholderPageOpensThePickerForItsAssignment)
{
    const QUuid id = add(QStringLiteral("Karussell"), QStringLiteral("2026/Alpen"));
    AssignmentDetailPage page(model->contentPlanFaces(), &model->postPrep(), id);
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.materialButton());
    EXPECT_TRUE(page.materialButton()->isVisible());
    EXPECT_EQ(page.materialButton()->text(), QStringLiteral("Material hinzufügen …"));
    ASSERT_TRUE(page.handoff() && page.handoff()->editorButton());
    EXPECT_TRUE(page.handoff()->editorButton()->isVisible());
    QTest::mouseClick(page.materialButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The picker is looked up below the page's window, so it has to be a child of it. That the
    // click returned at all shows that the picker opens without blocking.
    auto* picker = page.window()->findChild<MaterialPicker*>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->entry().assignment.id, id);
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    picker->reject();
    QCoreApplication::processEvents();

    // An assignment that is gone offers nothing.
    AssignmentDetailPage unknown(model->contentPlanFaces(), &model->postPrep(), QUuid::createUuid());
    // A fresh id matches no entry, so there is neither a button nor a picker.
    EXPECT_EQ(unknown.materialButton(), nullptr);
    EXPECT_EQ(unknown.openMaterialPicker(), nullptr);
}

} // namespace quorvel::testing
