#pragma once
// The values of the window-wide state: which sheet, prompt, viewer or toast
// is open, and with what. Plain values, compared (and where a sheet is
// identified, hashed) by what they show.

#include "KelvastCloud/CloudProvider.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/GermanFormat.h"
#include "core/LibraryFile.h"
#include "core/PlatformWords.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <array>
#include <utility>

#include <optional>

namespace quorvel {

/// The help sheet that is open.
enum class HelpSheet { tour, whatsNew, shortcuts };
/// "tour", "whatsNew", "shortcuts".
QString toString(HelpSheet sheet);
namespace helpSheet {
/// Exactly one of the raw values; absent otherwise.
std::optional<HelpSheet> fromString(const QString& rawValue);
} // namespace helpSheet

/// The short confirmation message on screen.
struct Toast {
    QUuid id;
    QString symbol;
    QString text;
    bool canUndo = false;

    bool operator==(const Toast&) const = default;
};

/// The name prompt for a manual folder: create one, or rename the one with `folderID`.
struct FolderPrompt {
    enum class Case { create, rename };
    Case which = Case::create;
    QString folderID;

    /// The request to rename the collection (its id in the standard
    /// uppercase form).
    static FolderPrompt renaming(const QUuid& id)
    {
        return FolderPrompt{Case::rename, id.toString(QUuid::WithoutBraces).toUpper()};
    }
    /// The collection the prompt names; none for a text that is no UUID.
    std::optional<QUuid> folder() const
    {
        const QUuid id = QUuid::fromString(folderID);
        if (id.isNull())
            return std::nullopt;
        return id;
    }

    bool operator==(const FolderPrompt&) const = default;
};

/// The collection sheet that is open: a new collection, editing the one with
/// `collectionID`, or a new manual collection of the items in `adding`.
/// Only the payload of its own case counts: `collectionID` for "edit",
/// `adding` for "newManual".
struct CollectionSheet {
    enum class Case { create, edit, newManual };
    Case which = Case::create;
    /// "edit": the collection's UUID as text (any letter case, braces or not).
    QString collectionID;
    /// "newManual": the library path texts to put into the new collection.
    QStringList adding;

    static CollectionSheet create() { return {}; }
    static CollectionSheet edit(const QUuid& collection)
    {
        return {Case::edit, collection.toString(QUuid::WithoutBraces), {}};
    }
    static CollectionSheet newManual(const QStringList& paths) { return {Case::newManual, {}, paths}; }

    /// The collection `collectionID` names; null when it names none.
    QUuid collection() const;
    /// Whether a presented sheet is replaced: "new", "manual-<number of
    /// paths>" (two lists of one length share it), or the edited
    /// collection's UUID in upper case.
    QString id() const;

    /// The same case and the same payload of that case (the paths in order).
    bool operator==(const CollectionSheet& other) const;
};
size_t qHash(const CollectionSheet& sheet, size_t seed = 0) noexcept;

/// The setup sheet that is open: one case, with the payload of the cases
/// that carry one (the drive of "useAsBackup", the provider and iCloud flag
/// of "newCloudTarget"); the payload of every other case stays at its default.
struct SetupSheet {
    enum class Case {
        library,
        backup,
        useAsBackup,
        oneDrive,
        exportFolder,
        edits,
        account,
        deleteAccount,
        workTarget,
        routing,
        newCloudTarget,
        newTeam,
    };

    Case which = Case::library;
    /// "useAsBackup": the path of the mounted drive.
    QString drive;
    /// "newCloudTarget": the kind of target to create.
    kelvast::CloudProvider provider = kelvast::CloudProvider::folder;
    /// "newCloudTarget" of a folder: the folder lies in iCloud Drive.
    bool iCloud = false;

    /// The library setup sheet.
    static SetupSheet library() { return of(Case::library); }
    /// The backup setup sheet.
    static SetupSheet backup() { return of(Case::backup); }
    /// The confirmation to use the drive at `drivePath` as the backup.
    static SetupSheet useAsBackup(const QString& drivePath)
    {
        SetupSheet sheet = of(Case::useAsBackup);
        sheet.drive = drivePath;
        return sheet;
    }
    /// The OneDrive sign-in and folder setup sheet.
    static SetupSheet oneDrive() { return of(Case::oneDrive); }
    /// The folder the editing programs export into.
    static SetupSheet exportFolder() { return of(Case::exportFolder); }
    /// The connection to the editing programs.
    static SetupSheet edits() { return of(Case::edits); }
    /// Signing in to the maker account.
    static SetupSheet account() { return of(Case::account); }
    /// Deleting the maker account.
    static SetupSheet deleteAccount() { return of(Case::deleteAccount); }
    /// The work account's target.
    static SetupSheet workTarget() { return of(Case::workTarget); }
    /// The sheet that decides what goes to the personal and the work side.
    static SetupSheet routing() { return of(Case::routing); }
    /// Starting a team (the onboarding opens it for someone who wants to create one).
    static SetupSheet newTeam() { return of(Case::newTeam); }
    /// The sheet that creates a further backup target of `provider`.
    static SetupSheet newCloudTarget(kelvast::CloudProvider provider, bool iCloud)
    {
        SetupSheet sheet = of(Case::newCloudTarget);
        sheet.provider = provider;
        sheet.iCloud = iCloud;
        return sheet;
    }
    /// Every case without a payload, in declaration order.
    static QList<SetupSheet> plainCases();

    bool isNewCloudTarget() const { return which == Case::newCloudTarget; }
    bool isUseAsBackup() const { return which == Case::useAsBackup; }

    /// Whether a presented sheet is replaced: "library", "backup",
    /// "backup-<path>", "onedrive", "export", "edits", "account",
    /// "delete-account", "work-target", "routing",
    /// "cloud-target-<provider>-true"/"-false".
    QString id() const;

    /// The same case and, where the case carries one, the same payload.
    bool operator==(const SetupSheet& other) const;

private:
    static SetupSheet of(Case which)
    {
        SetupSheet sheet;
        sheet.which = which;
        return sheet;
    }
};

/// The case, then its payload (as far as equality looks at it).
size_t qHash(const SetupSheet& sheet, size_t seed = 0) noexcept;

/// The name prompt for a campaign project: create one (under `parent`, none
/// for the top level, then add `paths` to it), or rename `project`. Each
/// case carries only its own fields; the others stay empty.
struct ProjectPrompt {
    enum class Case { create, rename };
    Case which = Case::create;
    std::optional<QUuid> parent;
    /// Library-relative path texts added to the new project.
    QStringList paths;
    QUuid project;

    static ProjectPrompt create(std::optional<QUuid> parent, QStringList paths = {})
    {
        return {Case::create, parent, std::move(paths), {}};
    }
    static ProjectPrompt rename(const QUuid& project) { return {Case::rename, std::nullopt, {}, project}; }

    /// "rename-<UUID>", or "create-<UUID of the parent, or "oben">-<number
    /// of paths>": two create prompts for one parent with as many paths
    /// share it.
    QString id() const;
    bool operator==(const ProjectPrompt& other) const;
};

/// Over the case and every field of it, the paths in order.
size_t qHash(const ProjectPrompt& prompt, size_t seed = 0) noexcept;

/// The request to pick media for a project; identified, compared and hashed
/// by the project.
struct ProjectPickerRequest {
    QUuid project;

    QString id() const;
    bool operator==(const ProjectPickerRequest&) const = default;
};

size_t qHash(const ProjectPickerRequest& request, size_t seed = 0) noexcept;

/// The large viewer: the items it pages through and the current index.
struct ViewerState {
    QList<MediaItem> items;
    qsizetype index = 0;

    bool operator==(const ViewerState&) const = default;
};

/// The summary of the grid selection for the inspector and the menus.
struct SelectionInfo {
    QList<MediaItem> selected;
    QList<MediaItem> all;
    bool canSetCover = false;
    bool canRemoveFromFolder = false;
    QString removeTitle;

    bool operator==(const SelectionInfo&) const = default;
};

/// Changes that a device which is not paired left in the workbench inbox.
struct WorkbenchDeviceRequest {
    QString device;
    qint64 changes = 0;

    bool operator==(const WorkbenchDeviceRequest&) const = default;

    /// "Auf der SSD liegt eine Änderung an Aufträgen von „…“, …".
    QString message() const
    {
        return QStringLiteral("Auf der SSD liegt ")
            + (changes == 1 ? QStringLiteral("eine Änderung")
                            : kelvast::GermanFormat::number(changes) + QStringLiteral(" Änderungen"))
            + QStringLiteral(" an Aufträgen von „") + device + QStringLiteral("“, ohne Kopplung mit ")
            + kelvast::PlatformWords::word(QStringLiteral("diesem Mac")) + QStringLiteral(". Quorvel ")
            + QStringLiteral("übernimmt sie erst, wenn das iPhone gekoppelt ist. Medien bleiben, wie sie sind.");
    }
};

} // namespace quorvel
