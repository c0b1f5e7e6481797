// The campaign project store over real support files: when each operation
// writes "projekte.json", how a missing, damaged or unreadable file is met,
// the lookups, the prompt identities, and the undoable project actions of
// the model over a real undo stack.

#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "library/LibraryDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUndoStack>

#include <unistd.h>

namespace quorvel::testing {

namespace detail_projectstoretest {

// The result of make is dereferenced without a check, so callers may pass only texts known to be
// valid relative paths. The tests hand invalid ones, such as "/etc/passwd", to the store as plain
// strings instead.
kelvast::RelativePath projectPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Waits for a pending write of the file before reading, so the bytes are those of the last save. A
// file that cannot be opened gives an empty array, the same as an empty file; a test that needs
// the difference has to check for it.
QByteArray projectFileBytes()
{
    (void)SupportFile::waitForWrite(ProjectStore::file());
    QFile file(ProjectStore::file());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeProjectFiles()
{
    // A write still under way could finish after the loop and bring the file back into the next
    // test, so the writes have to end first.
    SupportFile::waitForWrites();
    QDir support(SupportFile::supportFolder());
    // The pattern reaches further than "projekte.json": it also catches the
    // "projekte.defekt-*.json" copies that a damaged file leaves behind, and a folder standing in
    // the file's place.
    for (const QString& name :
         support.entryList({QStringLiteral("projekte*")},
                           QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString path = support.filePath(name);
        // One test takes away all rights from the file. The owner's rights come back first, with
        // the execute right included because a folder without it cannot be entered and emptied.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace detail_projectstoretest

using namespace detail_projectstoretest;

/// Every test starts and ends without "projekte.json" in the support folder.
class ProjectStoreTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // Removing before the test as well as after it also covers leftovers of a run that ended
        // before its TearDown.
        removeProjectFiles();
    }
    void TearDown() override
    {
        removeProjectFiles();
        AppCoreTest::TearDown();
    }
};

// ---- save rules -------------------------------------------------------------------

TEST_F(ProjectStoreTest, EachOperationWritesTheFileByItsOwnRule)
{
    // The stored state every case starts from: "Kampagne" with the subproject
    // "Sommer" and one item, and the deleted "Alt".
    QUuid campaign, summer, old;
    {
        // The block ends the store's life before the bytes are read, so the starting state is
        // reached only through the file, as it is for the store of each case.
        ProjectStore store;
        campaign = store.create(QStringLiteral("Kampagne"), std::nullopt)->id;
        summer = store.create(QStringLiteral("Sommer"), campaign)->id;
        old = store.create(QStringLiteral("Alt"), std::nullopt)->id;
        ASSERT_EQ(store.add({QStringLiteral("2026/Alpen/A.jpg")}, summer), 1);
        ASSERT_EQ(store.delete_(old), QList<QUuid>{old});
    }
    // These bytes are written back at the end of each round of the loop, which makes the cases
    // independent of each other and of their order.
    const QByteArray start = projectFileBytes();
    ASSERT_FALSE(start.isEmpty());
    const QUuid unknown = QUuid::createUuid();
    kelvast::OrganizeRelocation relocation;
    relocation.moves = {{QStringLiteral("2026/Alpen"), QStringLiteral("2027/Alpen")}};

    // One row is one operation on a fresh store: run performs it and checks its result, saves
    // tells whether a file must exist afterwards, and check, which may be empty, looks at the list
    // in memory.
    const struct {
        const char* name;
        std::function<void(ProjectStore&)> run;
        bool saves;
        std::function<void(const ProjectStore&)> check;
    } cases[] = {
        {"create",
         [](ProjectStore& s) {
             // A name of blanks alone does not fail; the new project gets the default name.
             // Renaming to blanks, further down, keeps the old name instead.
             EXPECT_EQ(s.create(QStringLiteral("  "), std::nullopt)->name, QStringLiteral("Neues Projekt"));
         },
         true,
         {}},
        {"create under a deleted parent", [&](ProjectStore& s) { EXPECT_FALSE(s.create(QStringLiteral("X"), old)); },
         true, [](const ProjectStore& s) { EXPECT_EQ(s.list().projects().size(), 3); }},
        {"rename", [&](ProjectStore& s) { s.rename(summer, QStringLiteral("Herbst")); }, true,
         [&](const ProjectStore& s) { EXPECT_EQ(s.list().project(summer)->name, QStringLiteral("Herbst")); }},
        {"rename to blanks", [&](ProjectStore& s) { s.rename(summer, QStringLiteral(" \n")); }, true,
         [&](const ProjectStore& s) { EXPECT_EQ(s.list().project(summer)->name, QStringLiteral("Sommer")); }},
        {"rename an unknown id", [&](ProjectStore& s) { s.rename(unknown, QStringLiteral("X")); }, true, {}},
        {"move to the top", [&](ProjectStore& s) { EXPECT_TRUE(s.move(summer, std::nullopt)); }, true, {}},
        {"move to the parent it has", [&](ProjectStore& s) { EXPECT_TRUE(s.move(summer, campaign)); }, true, {}},
        {"move under itself", [&](ProjectStore& s) { EXPECT_FALSE(s.move(campaign, campaign)); }, false, {}},
        {"move under a descendant", [&](ProjectStore& s) { EXPECT_FALSE(s.move(campaign, summer)); }, false, {}},
        {"move under a deleted project", [&](ProjectStore& s) { EXPECT_FALSE(s.move(summer, old)); }, false, {}},
        {"move a deleted project", [&](ProjectStore& s) { EXPECT_FALSE(s.move(old, campaign)); }, false, {}},
        {"delete",
         [&](ProjectStore& s) {
             // The returned ids hold the project itself first and then the subproject that went
             // with it, which is the form restore takes.
             EXPECT_EQ(s.delete_(campaign), (QList<QUuid>{campaign, summer}));
         },
         true, [&](const ProjectStore& s) { EXPECT_FALSE(s.list().project(summer)); }},
        {"delete a deleted project", [&](ProjectStore& s) { EXPECT_TRUE(s.delete_(old).isEmpty()); }, true, {}},
        {"restore", [&](ProjectStore& s) { s.restore({old}); }, true,
         [&](const ProjectStore& s) { EXPECT_TRUE(s.list().project(old)); }},
        {"add", [&](ProjectStore& s) { EXPECT_EQ(s.add({QStringLiteral("2026//./Alpen/B.jpg")}, summer), 1); }, true,
         [&](const ProjectStore& s) {
             // "2026//./Alpen/B.jpg" is stored in its normal form "2026/Alpen/B.jpg" and placed
             // after the item already there.
             EXPECT_EQ(s.list().project(summer)->items(),
                       (QList<kelvast::RelativePath>{projectPath(QStringLiteral("2026/Alpen/A.jpg")),
                                                     projectPath(QStringLiteral("2026/Alpen/B.jpg"))}));
         }},
        {"add only present and invalid paths",
         [&](ProjectStore& s) {
             // None of the four counts as added: the first is in the project already, the second
             // is absolute, the third climbs with "..", and the last is empty. With a count of 0
             // nothing is saved.
             EXPECT_EQ(s.add({QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("/etc/passwd"),
                              QStringLiteral("2026/../x.jpg"), QString()},
                             summer),
                       0);
         },
         false,
         {}},
        {"add to an unknown project",
         [&](ProjectStore& s) { EXPECT_EQ(s.add({QStringLiteral("b.jpg")}, unknown), 0); },
         false,
         {}},
        {"remove",
         [&](ProjectStore& s) {
             // The count is of items taken out and not of paths passed, so naming the same path
             // twice gives 1.
             EXPECT_EQ(s.remove({QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/A.jpg")}, summer), 1);
         },
         true, [&](const ProjectStore& s) { EXPECT_TRUE(s.list().project(summer)->items().isEmpty()); }},
        {"remove an absent path",
         [&](ProjectStore& s) { EXPECT_EQ(s.remove({QStringLiteral("x.jpg")}, summer), 0); },
         false,
         {}},
        {"restore items", [&](ProjectStore& s) { s.restoreItems({}, summer); }, true, {}},
        {"relocate", [&](ProjectStore& s) { s.relocate(relocation); }, true,
         [&](const ProjectStore& s) {
             // The relocation names only the folder, yet the item below it follows:
             // "2026/Alpen/A.jpg" becomes "2027/Alpen/A.jpg".
             EXPECT_EQ(s.list().project(summer)->items(),
                       QList<kelvast::RelativePath>{projectPath(QStringLiteral("2027/Alpen/A.jpg"))});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectStore store;
        // The size is 3 and not 2 because a deleted project stays in projects(), while project(id)
        // no longer finds it. This is also why old can be restored.
        ASSERT_EQ(store.list().projects().size(), 3);
        (void)SupportFile::waitForWrite(ProjectStore::file());
        // The store has loaded by now, so its file can go. Only then does the existence of a file
        // after the operation prove a write; otherwise the old one would pass for a save.
        ASSERT_TRUE(QFile::remove(ProjectStore::file()));
        QSignalSpy changed(&store, &ProjectStore::listChanged);
        c.run(store);
        // The signal comes exactly once for each operation, also for a refused move or an add that
        // changes nothing. It tells that an operation ran, not that the list differs.
        EXPECT_EQ(changed.size(), 1);
        (void)SupportFile::waitForWrite(ProjectStore::file());
        EXPECT_EQ(QFile::exists(ProjectStore::file()), c.saves);
        if (c.check)
            c.check(store);
        // What was written reads back as the list in memory.
        if (c.saves) {
            // A new store reads the file just written, and both lists are compared in their
            // encoded form. Rows that do not save are left out, as their file is gone and a new
            // store would start empty.
            EXPECT_EQ(kelvast::LibraryDocument::encode(ProjectStore().list().toJson()),
                      kelvast::LibraryDocument::encode(store.list().toJson()));
        }
        (void)SupportFile::waitForWrite(ProjectStore::file());
        // The file object lives until the end of the round, where its destructor closes it and
        // flushes the bytes. The store of the next round is built after that and sees the whole
        // file.
        QFile restored(ProjectStore::file());
        ASSERT_TRUE(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        restored.write(start);
    }
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

// setList differs from the operations above in both respects: an equal list sends no signal, and
// even a changed one leaves the file alone. Whoever sets a list must not count on it being saved.
TEST_F(ProjectStoreTest, SettingTheListTellsOnlyARealChangeAndNeverWrites)
{
    ProjectStore store;
    QSignalSpy changed(&store, &ProjectStore::listChanged);
    store.setList(store.list());
    EXPECT_EQ(changed.size(), 0);
    kelvast::CampaignProjectList other = store.list();
    // The project is created in a copy, so the store knows nothing of it until setList hands the
    // copy over.
    other.create(QStringLiteral("Neu"), QDateTime::currentDateTimeUtc());
    store.setList(other);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(store.list(), other);
    (void)SupportFile::waitForWrite(ProjectStore::file());
    EXPECT_FALSE(QFile::exists(ProjectStore::file()));
}

TEST_F(ProjectStoreTest, AMissingOrDamagedFileStartsEmptyAndOnlyAChangeWritesANewOne)
{
    {
        // Building a store and reading from it must not create the file, which the check after
        // this block confirms.
        ProjectStore store;
        EXPECT_TRUE(store.list().projects().isEmpty());
        EXPECT_EQ(store.list().schemaVersion, 1);
    }
    (void)SupportFile::waitForWrite(ProjectStore::file());
    EXPECT_FALSE(QFile::exists(ProjectStore::file()));

    QDir().mkpath(SupportFile::supportFolder());
    (void)SupportFile::waitForWrite(ProjectStore::file());
    QFile damaged(ProjectStore::file());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The JSON breaks off inside the array, so the file opens and reads well but cannot be parsed.
    // That is the damaged case, as opposed to the unreadable one tested further down.
    damaged.write("{\"projects\": [");
    damaged.close();
    ProjectStore store;
    EXPECT_TRUE(store.list().projects().isEmpty());
    // The damaged content is not thrown away: exactly one copy is set aside under a name of its
    // own, which leaves "projekte.json" free for a new file.
    EXPECT_EQ(
        QDir(SupportFile::supportFolder()).entryList({QStringLiteral("projekte.defekt-*.json")}, QDir::Files).size(),
        1);
    // The notice need not be there yet when the constructor returns, so the test waits for it.
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    EXPECT_TRUE(
        AppNotices::shared().messages().first().startsWith(QStringLiteral("Die Projekte ließen sich nicht lesen.")));
    // After a damaged file saving goes on as usual, since the old content is kept in the copy.
    // After an unreadable file it does not.
    store.create(QStringLiteral("Neu"), std::nullopt);
    EXPECT_TRUE(projectFileBytes().contains("\"Neu\""));
}

// The mark of a file that could not be read lasts for the process, so this
// runs as the second process of the test below.
TEST_F(ProjectStoreTest, UnreadableFileStaysAsItWas)
{
    // In an ordinary run the variable is not set and the test skips itself, which keeps the
    // lasting mark out of the process that runs the other tests.
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_UNREADABLE_PROJECTS"))
        GTEST_SKIP() << "runs as the second process of AFileThatCouldNotBeReadIsNeverOverwrittenInThisRun";
    QDir().mkpath(SupportFile::supportFolder());
    // A user is stopped by a file without permissions; root only by a
    // folder in the file's place.
    const bool asRoot = geteuid() == 0;
    // The content is valid, so a failed read can only come from the missing rights, and the same
    // bytes serve at the end to show that nothing overwrote them.
    const QByteArray bytes = R"({"projects": [], "schemaVersion": 1})";
    if (asRoot) {
        ASSERT_TRUE(QDir().mkpath(ProjectStore::file()));
    } else {
        (void)SupportFile::waitForWrite(ProjectStore::file());
        QFile file(ProjectStore::file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The empty set of flags takes away reading and writing from the owner too.
        ASSERT_TRUE(QFile::setPermissions(ProjectStore::file(), {}));
    }
    ProjectStore store;
    EXPECT_TRUE(store.list().projects().isEmpty());
    // The failed read accounts for exactly one notice. The later count is measured against it, so
    // it must have arrived before the operations start.
    ASSERT_TRUE(waitFor([] { return AppNotices::shared().messages().size() == 1; }));
    // Create, add, rename, delete and restore would each save in a normal run. Here they must
    // still work on the list in memory, which the name after the restore shows.
    const QUuid made = store.create(QStringLiteral("Nur im Speicher"), std::nullopt)->id;
    store.add({QStringLiteral("2026/Alpen/A.jpg")}, made);
    store.rename(made, QStringLiteral("Umbenannt"));
    store.delete_(made);
    store.restore({made});
    EXPECT_EQ(store.list().project(made)->name, QStringLiteral("Umbenannt"));
    // No write was tried: a failed one would have told the user.
    waitFor([] { return false; }, 100);
    // The pause before this line gives a late notice time to arrive; without it the count could
    // still be 1 although a write had failed.
    EXPECT_EQ(AppNotices::shared().messages().size(), 1);
    if (asRoot) {
        EXPECT_TRUE(QFileInfo(ProjectStore::file()).isDir());
    } else {
        // The rights have to come back before the comparison, because projectFileBytes gives an
        // empty array for a file it cannot open.
        QFile::setPermissions(ProjectStore::file(), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(projectFileBytes(), bytes);
    }
}

TEST_F(ProjectStoreTest, AFileThatCouldNotBeReadIsNeverOverwrittenInThisRun)
{
    // With the variable set this process is itself the second one and must not start another.
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_UNREADABLE_PROJECTS"))
        GTEST_SKIP() << "the second process runs its own half";
    expectSecondProcessPasses(QStringLiteral("ProjectStoreTest.UnreadableFileStaysAsItWas"),
                              QStringLiteral("QUORVEL_TEST_UNREADABLE_PROJECTS"));
}

// The second process of the test below: another opening of the lock file
// holds the instance lock, so this process is the read-only second instance.
TEST_F(ProjectStoreTest, SecondInstanceKeepsProjectsInMemory)
{
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_INSTANCE"))
        GTEST_SKIP() << "runs as the second process of ASecondInstanceWritesNoProjects";
    // The lock has to be taken before the process asks for its own lock state. Taken later, the
    // process could get the lock itself and would then count as the first instance.
    const LockAttempt firstWindow =
        SupportFile::tryLock(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
    ASSERT_EQ(firstWindow.state, LockState::held);
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::heldElsewhere);
    QUuid written;
    {
        // The file is written by hand because a store in this process would not save. The block
        // closes the file, so its bytes are complete before they are read as the comparison value.
        kelvast::CampaignProjectList list;
        written = list.create(QStringLiteral("Vom ersten Fenster"), QDateTime::currentDateTimeUtc()).id;
        (void)SupportFile::waitForWrite(ProjectStore::file());
        QFile file(ProjectStore::file());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kelvast::LibraryDocument::encode(list.toJson()));
    }
    const QByteArray before = projectFileBytes();
    ProjectStore store;
    // A second instance still reads the projects of the first; only writing is withheld.
    ASSERT_TRUE(store.list().project(written));
    store.rename(written, QStringLiteral("Vom zweiten Fenster"));
    store.create(QStringLiteral("Neu"), std::nullopt);
    EXPECT_EQ(store.list().project(written)->name, QStringLiteral("Vom zweiten Fenster"));
    EXPECT_EQ(projectFileBytes(), before);
    // The rename and the new project stay in memory without a notice, unlike the unreadable file,
    // which is reported once.
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

TEST_F(ProjectStoreTest, ASecondInstanceWritesNoProjects)
{
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_INSTANCE"))
        GTEST_SKIP() << "the second process runs its own half";
    expectSecondProcessPasses(QStringLiteral("ProjectStoreTest.SecondInstanceKeepsProjectsInMemory"),
                              QStringLiteral("QUORVEL_TEST_SECOND_INSTANCE"));
}

// ---- lookups --------------------------------------------------------------------

TEST_F(ProjectStoreTest, LookupsFindByLiveIdThenByNameInOutlineOrder)
{
    ProjectStore store;
    const QUuid gone = store.create(QStringLiteral("Weg"), std::nullopt)->id;
    store.delete_(gone);
    const QString goneText = kelvast::json::uuidText(gone);
    // "Zeta" holds "straße" below it; "Alpha" comes first in the outline,
    // so its "STRASSE" wins over the later one.
    const QUuid zeta = store.create(QStringLiteral("Zeta"), std::nullopt)->id;
    // This one is created before "STRASSE", so a lookup that went by order of creation would
    // return it and fail the "Strasse" case.
    const QUuid lateStreet = store.create(QStringLiteral("straße"), zeta)->id;
    const QUuid alpha = store.create(QStringLiteral("Alpha"), std::nullopt)->id;
    const QUuid street = store.create(QStringLiteral("STRASSE"), alpha)->id;
    // A live project bears the deleted project's id as its name, in lower case. Looking up that id
    // text must pass over the deleted project and find this one by name, whatever the case of the
    // letters.
    const QUuid namedByGone = store.create(goneText.toLower(), std::nullopt)->id;
    ASSERT_NE(lateStreet, street);

    // An expected nullopt means that nothing may be found. Those rows show that a name must match
    // as a whole: "Alp" is too short, " Alpha" has a blank too many, and a deleted project's name
    // finds nothing.
    const struct {
        QString text;
        std::optional<QUuid> expected;
    } cases[] = {
        {kelvast::json::uuidText(alpha), alpha},
        {alpha.toString(QUuid::WithoutBraces), alpha},
        {QStringLiteral("zETA"), zeta},
        {QStringLiteral("Strasse"), street},
        {goneText, namedByGone}, // the deleted id names no project: its name does
        {kelvast::json::uuidText(QUuid::createUuid()), std::nullopt},
        {QStringLiteral("Weg"), std::nullopt},
        {QStringLiteral(" Alpha"), std::nullopt},
        {QStringLiteral("Alp"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<kelvast::CampaignProject> found = store.project(c.text);
        // The assertion ends the test on a mismatch, so the expected id below is dereferenced only
        // when there is one.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->id, *c.expected);
        }
    }

    EXPECT_EQ(store.breadcrumb(zeta), QStringLiteral("Zeta"));
    const QUuid deep = store.create(QStringLiteral("Tief"), lateStreet)->id;
    EXPECT_EQ(store.breadcrumb(deep), QStringLiteral("Zeta › straße › Tief"));
    // A deleted project and an id that never existed give the same text, so a breadcrumb cannot
    // tell the two apart.
    EXPECT_EQ(store.breadcrumb(gone), QStringLiteral("Gelöschtes Projekt"));
    EXPECT_EQ(store.breadcrumb(QUuid::createUuid()), QStringLiteral("Gelöschtes Projekt"));

    const QStringList texts = projectIDStrings({alpha, zeta});
    // Compared as sets, so the order of the texts plays no part.
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()),
              (QSet<QString>{kelvast::json::uuidText(alpha), kelvast::json::uuidText(zeta)}));
}

TEST(ProjectPromptTest, IdentityEqualityAndHashFollowTheCaseAndItsFields)
{
    const QUuid parent = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    const QUuid other = QUuid::createUuid();
    // The identity joins the kind of prompt, the parent's id in upper case or "oben" without a
    // parent, and the number of paths. Two paths under parent thus end in "-2", and a default
    // prompt equals a create at the top without paths.
    const struct {
        ProjectPrompt prompt;
        QString id;
    } identities[] = {
        {ProjectPrompt::create(std::nullopt), QStringLiteral("create-oben-0")},
        {ProjectPrompt{}, QStringLiteral("create-oben-0")},
        {ProjectPrompt::create(parent, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}),
         QStringLiteral("create-1B4E28BA-2FA1-11D2-883F-0016D3CCA427-2")},
        {ProjectPrompt::rename(parent), QStringLiteral("rename-1B4E28BA-2FA1-11D2-883F-0016D3CCA427")},
    };
    for (const auto& c : identities)
        EXPECT_EQ(c.prompt.id(), c.id);

    // The same identity text, yet other paths: another prompt.
    const ProjectPrompt a = ProjectPrompt::create(parent, {QStringLiteral("a.jpg")});
    const ProjectPrompt b = ProjectPrompt::create(parent, {QStringLiteral("b.jpg")});
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    // Equal prompts must have equal hashes for QSet to work. That these two differ shows that the
    // paths go into the hash and not just the identity text, which is the same for both.
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(a, ProjectPrompt::create(parent, {QStringLiteral("a.jpg")}));
    EXPECT_EQ(qHash(a), qHash(ProjectPrompt::create(parent, {QStringLiteral("a.jpg")})));
    EXPECT_NE(ProjectPrompt::create(std::nullopt), ProjectPrompt::create(parent));
    EXPECT_NE(ProjectPrompt::rename(parent), ProjectPrompt::rename(other));
    EXPECT_NE(ProjectPrompt::rename(parent), ProjectPrompt::create(parent));
    // Four entries make three members, because a is given twice, while b stays beside it despite
    // the shared identity text.
    EXPECT_EQ(QSet<ProjectPrompt>({a, b, a, ProjectPrompt::rename(parent)}).size(), 3);

    const ProjectPickerRequest picker{parent};
    EXPECT_EQ(picker.id(), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(picker, ProjectPickerRequest{parent});
    EXPECT_EQ(qHash(picker), qHash(ProjectPickerRequest{parent}));
    EXPECT_NE(picker, ProjectPickerRequest{other});
}

// ---- undoable project actions ----------------------------------------------------------

class ProjectActionsTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The files go before the base class sets up, so that the model's store cannot load
        // projects left by an earlier test.
        removeProjectFiles();
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
    }
    void TearDown() override
    {
        // Here the base class goes first, so that a file written while the model is being taken
        // down is removed as well.
        SidebarModelTest::TearDown();
        removeProjectFiles();
    }
    QString toast() const { return toastLine(*model); }
    QList<kelvast::RelativePath> items(const QUuid& id) const
    {
        const auto project = model->projects().list().project(id);
        // An unknown or deleted project also gives an empty list, so an empty result alone does
        // not prove that the project exists.
        return project ? project->items() : QList<kelvast::RelativePath>{};
    }
    // The model gets the address of this stack, so it must not use it after the fixture is gone.
    // GoogleTest builds a new fixture for each test, so the step counts start at zero.
    QUndoStack undo;
};

TEST_F(ProjectActionsTest, AddingAndTakingOutUndoToTheListBefore)
{
    ProjectStore& projects = model->projects();
    const QUuid id = projects.create(QStringLiteral("Sommer"), std::nullopt)->id;
    // Calls made on the store directly leave no undo step; only those through the model do. That
    // is why the stack holds a single step after the first addToProject.
    ASSERT_EQ(projects.add({QStringLiteral("2026/Alpen/A.jpg")}, id), 1);
    const QList<kelvast::RelativePath> before = items(id);
    const QStringList three{QStringLiteral("2026/Alpen/B.jpg"), QStringLiteral("2026/Alpen/C.jpg"),
                            QStringLiteral("2026/Alpen/D.jpg")};

    EXPECT_EQ(model->addToProject(three, id), 3);
    const QList<kelvast::RelativePath> withThree = items(id);
    ASSERT_EQ(withThree.size(), 4);
    EXPECT_EQ(toast(), QStringLiteral("folder.badge.plus | 3 Medien in „Sommer“ | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Zu Projekt hinzufügen"));
    undo.undo();
    EXPECT_EQ(items(id), before);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Zu Projekt hinzufügen"));
    undo.redo();
    EXPECT_EQ(items(id), withThree);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Zu Projekt hinzufügen"));
    // The store wrote what the undo steps did.
    EXPECT_EQ(ProjectStore().list().project(id)->items(), withThree);

    // Everything present already: no step, no undo offered.
    EXPECT_EQ(model->addToProject({three[0]}, id), 0);
    EXPECT_EQ(toast(), QStringLiteral("checkmark | Schon in „Sommer“"));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(model->addToProject({QStringLiteral("x.jpg")}, QUuid::createUuid()), 0);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(model->addToProject({QStringLiteral("2026/Alpen/E.jpg")}, id), 1);
    EXPECT_EQ(toast(), QStringLiteral("folder.badge.plus | 1 Medium in „Sommer“ | undo"));

    // Taking out what is not in it does nothing at all.
    model->windowState().setToast(std::nullopt);
    // The toast was cleared just before, so finding none after the call proves that the call set
    // none. An old toast would hide that.
    const int steps = undo.count();
    model->projectChanges().removeFromProject({QStringLiteral("2025/Wald/X.jpg")}, id);
    EXPECT_FALSE(model->windowState().toast());
    EXPECT_EQ(undo.count(), steps);

    // By now the project holds five items, A to E. The two removals take out one and then two of
    // them as separate steps, so it takes two undos to get back here.
    const QList<kelvast::RelativePath> full = items(id);
    model->projectChanges().removeFromProject({three[0]}, id);
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | Aus dem Projekt genommen · die Datei bleibt | undo"));
    model->projectChanges().removeFromProject({three[1], three[2]}, id);
    EXPECT_EQ(toast(), QStringLiteral("minus.circle | 2 aus dem Projekt genommen · die Dateien bleiben | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Aus Projekt entfernen"));
    undo.undo();
    undo.undo();
    EXPECT_EQ(items(id), full);
}

TEST_F(ProjectActionsTest, DeletingMovesTheWindowOffAndUndoBringsEverythingBack)
{
    ProjectStore& projects = model->projects();
    const QUuid top = projects.create(QStringLiteral("Kunde"), std::nullopt)->id;
    const QUuid sub = projects.create(QStringLiteral("Dreh"), top)->id;
    projects.add({QStringLiteral("2026/Alpen/A.jpg")}, sub);
    const QUuid single = projects.create(QStringLiteral("Einzeln"), top)->id;
    // The whole list is kept, so the comparisons after an undo cover names, nesting and items
    // together and not just whether the projects exist.
    const kelvast::CampaignProjectList before = projects.list();

    // The open subproject goes: the window shows its parent.
    model->windowState().setCurrentSelection(SidebarSelection::project(single));
    model->deleteProject(single);
    EXPECT_EQ(toast(), QStringLiteral("trash | „Einzeln“ gelöscht | undo"));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::project(top));
    undo.undo();
    EXPECT_EQ(projects.list(), before);
    // The request is cleared so that the next check cannot pass on the one left by this deletion.
    model->setRequestedSelection(std::nullopt);

    // The top project with one subproject open: to the assignments.
    model->windowState().setCurrentSelection(SidebarSelection::project(sub));
    model->deleteProject(top);
    EXPECT_EQ(toast(), QStringLiteral("trash | „Kunde“ mit 2 Unterprojekten gelöscht | undo"));
    // The open page is the subproject, and its parent is deleted along with it, so there is no
    // parent left to show.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignments());
    EXPECT_FALSE(projects.list().project(sub));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Projekt löschen"));
    undo.undo();
    EXPECT_EQ(projects.list(), before);
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Projekt löschen"));
    // The redo has to take the subproject away again too, not only the project that the deletion
    // named.
    undo.redo();
    EXPECT_FALSE(projects.list().project(top));
    EXPECT_FALSE(projects.list().project(sub));
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Projekt löschen"));
    undo.undo();
    EXPECT_EQ(projects.list().project(sub)->items(), before.project(sub)->items());
    EXPECT_EQ(ProjectStore().list().project(sub)->items(), before.project(sub)->items());

    // A page that is not among the deleted stays; one subproject counts in
    // the plural.
    model->setRequestedSelection(std::nullopt);
    model->windowState().setCurrentSelection(SidebarSelection::today());
    // Deleting in the store directly leaves "Kunde" with one live subproject and adds no undo
    // step. The toast then counts 1, so subprojects deleted earlier are not counted again.
    projects.delete_(single);
    model->deleteProject(top);
    EXPECT_EQ(toast(), QStringLiteral("trash | „Kunde“ mit 1 Unterprojekten gelöscht | undo"));
    EXPECT_FALSE(model->windowState().requestedSelection());
    // The step before was undone and gave way to this one; a deleted project
    // adds no step.
    EXPECT_EQ(undo.count(), 1);
    model->deleteProject(top);
    EXPECT_EQ(undo.count(), 1);
}

// The undo stack is optional: adding and deleting still change the list, but the toast after the
// add lacks the "undo" ending because there is nothing to take back.
TEST_F(ProjectActionsTest, WithoutAnUndoStackTheChangesStillHappen)
{
    model->setUndoManager(nullptr);
    const QUuid id = model->projects().create(QStringLiteral("Ohne"), std::nullopt)->id;
    EXPECT_EQ(model->addToProject({QStringLiteral("a.jpg")}, id), 1);
    EXPECT_EQ(toast(), QStringLiteral("folder.badge.plus | 1 Medium in „Ohne“"));
    model->deleteProject(id);
    EXPECT_FALSE(model->projects().list().project(id));
    // The fixture's own stack stays empty, which shows that the model let go of it when it was
    // given nullptr.
    EXPECT_EQ(undo.count(), 0);
}

} // namespace quorvel::testing
