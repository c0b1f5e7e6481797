/*
 * Checks how a picked folder or file is judged, which grants reach the preferences and which
 * folders are opened again from them. Scripted panels hand out prepared answers and record each
 * question, while sandboxed(), locked and readOnly steer what the run may reach. A kept folder
 * grant has two parts, data under "grant.ordner:" plus the path and an entry in "grantFolders"; a
 * card grant has only its own key, and a file grant leaves nothing behind. The later tests cover
 * writable folders and the file panel with its filter OnlyThisFile.
 */
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/tests/AccessTestSupport.h"

#include <QFileInfo>

namespace quorvel::testing {

class FolderAccessTest : public AccessCoreTest {};

// A pick counts when it is the wanted folder or contains it. The answer carries the picked folder,
// not the wanted one: picking "platte" for "platte/Bibliothek" gives granted("platte"). A folder
// inside covers only a part and is refused like a sibling. "/" contains everything and is still
// refused, with its own message, so it must not pass as an ordinary parent.
TEST_F(FolderAccessTest, APickIsJudgedAgainstTheWantedFolder)
{
    const QString parent = folder(QStringLiteral("platte"));
    const QString wanted = folder(QStringLiteral("platte/Bibliothek"));
    const QString sibling = folder(QStringLiteral("platte/Anderes"));
    const QString inside = folder(QStringLiteral("platte/Bibliothek/2026"));
    struct Case {
        std::optional<QString> picked;
        FolderAccess::Answer expected;
    };
    const Case cases[] = {
        {wanted, FolderAccess::Answer::granted(wanted)},
        {wanted + QStringLiteral("/"), FolderAccess::Answer::granted(wanted)},
        {parent, FolderAccess::Answer::granted(parent)},
        {sibling,
         FolderAccess::Answer::refused(QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."))},
        {inside,
         FolderAccess::Answer::refused(QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."))},
        {QStringLiteral("/"),
         FolderAccess::Answer::refused(
             QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Bibliothek“."))},
        {std::nullopt, FolderAccess::Answer::cancelled()},
    };
    for (const Case& c : cases) {
        // A new access and panel for each case keep the count of questions at one and the cases
        // independent.
        FolderAccess access;
        ScriptedPanel panel;
        panel.answers = {c.picked};
        access.setPicker(panel.picker());
        EXPECT_EQ(access.requestGrant(wanted, QStringLiteral("Bitte"), false, std::nullopt, false), c.expected)
            << c.picked.value_or(QStringLiteral("<cancel>")).toStdString();
        // One question per request: a refused pick does not open the panel again by itself.
        ASSERT_EQ(panel.asked.size(), 1);
        EXPECT_EQ(panel.asked.first(),
                  (FolderAccess::Panel{wanted, QStringLiteral("Bitte"), QStringLiteral("Erlauben")}));
    }
}

TEST_F(FolderAccessTest, ThePanelOpensAtTheNearestExistingFolder)
{
    const QString base = folder(QStringLiteral("da"));
    // Two missing levels are climbed, "auch" and then "fehlt", until "da" exists. The second path
    // has no existing part, so the climb ends at the root.
    EXPECT_EQ(FolderAccess::nearestExisting(base + QStringLiteral("/fehlt/auch")), base);
    EXPECT_EQ(FolderAccess::nearestExisting(QStringLiteral("/gibt/es/nicht")), QStringLiteral("/"));
}

TEST_F(FolderAccessTest, GrantsAreKeptOnlyInAConfinedRunAndListedOnce)
{
    const QString wanted = folder(QStringLiteral("Backup"));
    FolderAccess access;
    ScriptedPanel panel;
    access.setPicker(panel.picker());

    // Outside a confined run the pick is granted, but neither the data nor the list entry is
    // written, although the last argument asks for remembering.
    panel.answers = {wanted};
    EXPECT_EQ(access.requestGrant(wanted, {}, false, std::nullopt, true).kind, FolderAccess::Answer::Kind::granted);
    EXPECT_FALSE(defaults().contains(QStringLiteral("grant.ordner:") + wanted));
    EXPECT_FALSE(defaults().contains(QStringLiteral("grantFolders")));

    sandboxed(true);
    // Each request uses up one answer. Granting the same folder twice must leave a single entry in
    // "grantFolders".
    panel.answers = {wanted, wanted};
    access.requestGrant(wanted, {}, false, std::nullopt, true);
    access.requestGrant(wanted, {}, false, std::nullopt, true);
    EXPECT_TRUE(defaults().data(QStringLiteral("grant.ordner:") + wanted).has_value());
    EXPECT_EQ(defaults().array(QStringLiteral("grantFolders")), QVariantList{wanted});

    // Not remembered when asked not to.
    const QString other = folder(QStringLiteral("Exporte"));
    panel.answers = {other};
    access.requestGrant(other, {}, true, std::nullopt, false);
    EXPECT_FALSE(defaults().contains(QStringLiteral("grant.ordner:") + other));
}

TEST_F(FolderAccessTest, ACardGrantIsKeptUnderItsCardKeyOnly)
{
    sandboxed(true);
    const QString card = folder(QStringLiteral("media/KARTE"));
    // The key joins the card's identifier and its name with "|", and "ohne" takes the place of a
    // missing identifier. Two cards without one that share a name therefore share a key.
    const QString key = FolderAccess::cardGrantKey(std::nullopt, QStringLiteral("KARTE"));
    EXPECT_EQ(key, QStringLiteral("karte:ohne|KARTE"));
    EXPECT_EQ(FolderAccess::cardGrantKey(QStringLiteral("1234-ABCD"), QStringLiteral("EOS")),
              QStringLiteral("karte:1234-ABCD|EOS"));
    FolderAccess access;
    ScriptedPanel panel;
    panel.answers = {card};
    access.setPicker(panel.picker());
    EXPECT_EQ(access.requestGrant(card, {}, true, key, true), FolderAccess::Answer::granted(card));
    EXPECT_TRUE(defaults().data(QStringLiteral("grant.karte:ohne|KARTE")).has_value());
    // A card stays out of the folder list even though remembering was asked for; its grant can be
    // found only through the card key.
    EXPECT_FALSE(defaults().contains(QStringLiteral("grantFolders")));
}

TEST_F(FolderAccessTest, RestoringOpensOnlyUnreadableFoldersWithAGrantThatStillFits)
{
    const QString readable = folder(QStringLiteral("lesbar"));
    const QString lockedFolder = folder(QStringLiteral("gesperrt"));
    const QString noGrant = folder(QStringLiteral("ohneGrant"));
    // Has to come before rememberGrant(), as grants are kept only in a confined run.
    sandboxed(true);
    FolderAccess access;
    access.rememberGrant(readable, false, std::nullopt);
    access.rememberGrant(lockedFolder, false, std::nullopt);
    QVariantList folders = defaults().array(QStringLiteral("grantFolders")).value_or(QVariantList{});
    folders.append(noGrant);
    // The folder is entered in the list by hand without any grant data, the case of an entry that
    // cannot be opened.
    defaults().setArray(QStringLiteral("grantFolders"), folders);
    locked = {lockedFolder, noGrant};

    // Outside a confined run nothing is opened, although the grants are stored and two folders are
    // locked.
    sandboxed(false);
    access.restoreGrants();
    EXPECT_TRUE(access.openedGrants().isEmpty());

    sandboxed(true);
    access.restoreGrants();
    // Of the three listed folders "lesbar" is left out because it can be read already, and
    // "ohneGrant" because it has no data, which leaves "gesperrt".
    EXPECT_EQ(access.openedGrants(), QStringList{lockedFolder});
}

TEST_F(FolderAccessTest, CanReadMeansReadableInsideAndExistingOutside)
{
    const QString there = folder(QStringLiteral("da"));
    // The lock has no effect until the run is confined: before that existence decides, afterwards
    // readability does.
    locked = {there};
    EXPECT_TRUE(FolderAccess::canRead(there));
    EXPECT_FALSE(FolderAccess::canRead(tempPath(QStringLiteral("fehlt"))));
    sandboxed(true);
    EXPECT_FALSE(FolderAccess::canRead(there));
    locked.clear();
    EXPECT_TRUE(FolderAccess::canRead(there));
}

TEST_F(FolderAccessTest, TheFileSystemCheckRefusesAFolderWithoutRights)
{
    // An empty function takes away the steered check, so isReadable() asks the file system itself.
    FolderAccess::setReadableCheckForTesting({});
    const QString closed = folder(QStringLiteral("zu"));
    EXPECT_TRUE(FolderAccess::isReadable(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    // The result is held in a variable and the mode is restored before anything is judged, so a
    // failure or the skip cannot leave behind a folder that is hard to remove.
    const bool readable = FolderAccess::isReadable(closed);
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    // Root passes the mode check, so the expectation below would fail there; the skip leaves the
    // test before it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its mode";
    EXPECT_FALSE(readable);
}

} // namespace quorvel::testing

#include "Quorvel/AccessRequests/FilePanel.h"
#include "Quorvel/FolderAccess/OnlyThisFile.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>

namespace quorvel::testing {

TEST_F(FolderAccessTest, AWritableFolderIsAskedForOnlyWhenItsNearestFolderCannotBeWritten)
{
    const QString base = folder(QStringLiteral("platte"));
    // Neither "Neu" nor "Bibliothek" exists, so rights are judged at "platte", the nearest folder
    // that does.
    const QString wanted = base + QStringLiteral("/Neu/Bibliothek"); // does not exist yet
    const QString other = folder(QStringLiteral("anders"));
    FolderAccess access;
    ScriptedPanel panel;
    access.setPicker(panel.picker());

    // Outside a confined run: granted as asked, no panel.
    EXPECT_EQ(access.requestWritableGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::granted(wanted));
    sandboxed(true);
    // The nearest existing folder can be read and written.
    EXPECT_EQ(access.requestWritableGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::granted(wanted));
    EXPECT_TRUE(panel.asked.isEmpty());

    // From here on "platte" can be read but not written, which alone is enough to bring up the
    // panel.
    readOnly = {base};
    struct Case {
        std::optional<QString> picked;
        FolderAccess::Answer expected;
    };
    const Case cases[] = {
        {std::nullopt, FolderAccess::Answer::cancelled()},
        {other, FolderAccess::Answer::refused(QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."))},
        {QStringLiteral("/"),
         FolderAccess::Answer::refused(
             QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Bibliothek“."))},
        {base, FolderAccess::Answer::granted(base)},
    };
    // The cases share one access, so the accepted pick comes last; the three before it run while
    // no grant is kept.
    for (const Case& c : cases) {
        panel.answers = {c.picked};
        EXPECT_EQ(access.requestWritableGrant(wanted, QStringLiteral("Bitte")), c.expected)
            << c.picked.value_or(QStringLiteral("<cancel>")).toStdString();
        // The panel opens at "platte", the nearest existing folder, while a refusal still names
        // "Bibliothek", the folder that was wanted.
        EXPECT_EQ(panel.asked.last(), (FolderAccess::Panel{base, QStringLiteral("Bitte"), QStringLiteral("Erlauben")}));
    }
    // Only the accepted one is kept, for reading and writing, under its own key.
    EXPECT_EQ(defaults().array(QStringLiteral("grantFolders")), QVariantList{base});
    EXPECT_TRUE(defaults().data(QStringLiteral("grant.ordner:") + base).has_value());
    EXPECT_FALSE(defaults().contains(QStringLiteral("grant.ordner:") + other));

    // A folder that cannot be read asks as well.
    readOnly.clear();
    // With readOnly cleared, only the missing right to read can cause the question.
    locked = {base};
    panel.answers = {wanted};
    EXPECT_EQ(access.requestWritableGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::granted(wanted));
    // Four questions from the cases and one from the unreadable folder; the two requests at the
    // start asked nothing.
    EXPECT_EQ(panel.asked.size(), 5);
}

TEST_F(FolderAccessTest, AFileGrantTakesOnlyThatFileAndKeepsNothing)
{
    const QString place = folder(QStringLiteral("alt"));
    const QString wanted = place + QStringLiteral("/einstellungen.plist");
    const QString other = place + QStringLiteral("/andere.plist");
    for (const QString& path : {wanted, other}) {
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // Unlike a writable folder, a file is asked for through the panel in both kinds of run.
    for (const bool confined : {false, true}) {
        sandboxed(confined);
        FolderAccess access;
        ScriptedFilePanel panel;
        access.setFilePicker(panel.picker());
        // One answer for each of the four requests below. The last spells the wanted file with
        // "/./" and must still be recognised, so paths are compared in their normalised form.
        panel.answers = {wanted, other, std::nullopt, place + QStringLiteral("/./einstellungen.plist")};
        EXPECT_EQ(access.requestFileGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::granted(wanted));
        EXPECT_EQ(access.requestFileGrant(wanted, QStringLiteral("Bitte")),
                  FolderAccess::Answer::refused(
                      QStringLiteral("Das ist eine andere Datei. Gemeint ist „einstellungen.plist“.")));
        EXPECT_EQ(access.requestFileGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::cancelled());
        EXPECT_EQ(access.requestFileGrant(wanted, QStringLiteral("Bitte")), FolderAccess::Answer::granted(wanted));
        // The second request asks again although the first was granted: an earlier file grant does
        // not shorten a later request.
        ASSERT_EQ(panel.asked.size(), 4);
        EXPECT_EQ(panel.asked.first(),
                  (FolderAccess::FilePanel{wanted, QStringLiteral("Bitte"), QStringLiteral("Erlauben")}));
    }
    // Filtering the keys for "grant" catches the folder list as well as the single entries,
    // whatever path or card they belong to.
    const QStringList kept = defaults().keys().filter(QStringLiteral("grant"));
    EXPECT_TRUE(kept.isEmpty()) << kept.join(QLatin1Char(',')).toStdString();
}

TEST_F(FolderAccessTest, TheFilePanelEnablesFoldersAndOnlyTheWantedFile)
{
    const QString place = folder(QStringLiteral("alt"));
    folder(QStringLiteral("alt/Unterordner"));
    const QString wanted = place + QStringLiteral("/einstellungen.plist");
    for (const QString& path : {wanted, place + QStringLiteral("/andere.plist")}) {
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    QFileSystemModel files;
    files.setRootPath(place);
    // The way through "/../alt/" names the same file, so the filter has to normalise its path
    // before comparing.
    OnlyThisFile only(place + QStringLiteral("/../alt/einstellungen.plist"));
    only.setSourceModel(&files);
    // Worked out anew at each call, because an index must not be kept while the model is still
    // loading and changing its rows.
    const auto rootIndex = [&] { return only.mapFromSource(files.index(place)); };
    // QFileSystemModel reads folders in the background, so the rows arrive later. All 3 are
    // expected, one folder and two files: the unwanted file is disabled, not hidden.
    ASSERT_TRUE(waitFor([&] { return only.rowCount(rootIndex()) == 3; }));
    const QModelIndex root = rootIndex();
    QStringList enabled;
    for (int row = 0; row < only.rowCount(root); ++row) {
        const QModelIndex item = only.index(row, 0, root);
        if (only.flags(item) & Qt::ItemIsEnabled)
            enabled.append(item.data().toString());
    }
    // The order of the rows does not matter here. Sorting goes by character code, which puts the
    // capital "U" before the small "e".
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("Unterordner"), QStringLiteral("einstellungen.plist")}));
    // The second argument tells whether the path is a folder; folders stay enabled so that one can
    // move through them to the file.
    EXPECT_TRUE(only.enables(place, true));
    EXPECT_FALSE(only.enables(place + QStringLiteral("/andere.plist"), false));

    // The panel: files only, read-only, "Erlauben", the message, opened at the file.
    const std::unique_ptr<QFileDialog> dialog =
        FilePanel::make({wanted, QStringLiteral("Zeig Quorvel die alten Einstellungen."), QStringLiteral("Erlauben")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // The proxy model and the added label work only in Qt's own dialog, as a native one ignores
    // them.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Erlauben"));
    EXPECT_EQ(dialog->directory().absolutePath(), place);
    EXPECT_NE(qobject_cast<OnlyThisFile*>(dialog->proxyModel()), nullptr);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("filePanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Zeig Quorvel die alten Einstellungen."));
    // Plain text keeps characters such as "<" in a message from being read as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

} // namespace quorvel::testing
