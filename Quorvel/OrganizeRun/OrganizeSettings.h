#pragma once

// The organize settings the user chooses, kept in the user defaults: the
// template of the drive's order, whether this computer's pictures are
// surveyed, the chosen drives, the weekly check and the drive once set up.
// The organize page, its flow, the watcher, the night run and the model read
// and change them only here, so each key, its default and its stored form
// are spelled once.

#include "library/OrganizeTemplate.h"

#include <QMetaObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

class OrganizeSettings {
public:
    using TemplateID = kelvast::OrganizeTemplate::ID;

    /// One of the settings, as `connectChanges` names a change.
    enum class Setting { templateID, templateChosen, includesMac, drives, watches, setUpRoot };

    /// "organizeTemplate"; `ssd` when absent or unknown.
    static TemplateID templateID();
    /// "organizeTemplate" as stored; none when absent or unknown.
    static std::optional<TemplateID> storedTemplateID();
    static void setTemplateID(TemplateID id);
    /// "organizeTemplateChosen"; false when absent. Only read.
    static bool templateChosen();
    /// "organizeIncludesMac"; true when absent or of another type.
    static bool includesMac();
    static void setIncludesMac(bool includes);
    /// "organizeDrives" as stored: absolute paths, one per line; empty when absent.
    static QString drivesText();
    /// The non-empty lines of "organizeDrives".
    static QSet<QString> drives();
    /// Stores the paths sorted in plain text order, one per line.
    static void setDrives(const QSet<QString>& drives);
    /// Adds `root` to the drive list in plain text order; nothing when it is
    /// absent, not absolute or listed already.
    static void addDrive(const std::optional<QString>& root);
    /// "organizeWatch"; true when absent or of another type.
    static bool watches();
    static void setWatches(bool watches);
    /// "organizeSetUp" as stored: the drive set up, "eingerichtet" without
    /// one; none when nothing was set up.
    static std::optional<QString> storedSetUpRoot();
    /// "organizeSetUp"; empty when nothing was set up.
    static QString setUpRoot();
    static void setSetUpRoot(const QString& root);

    /// Calls `changed` with the setting on each change of one of them while
    /// `context` lives, on the GUI thread.
    static QMetaObject::Connection connectChanges(QObject* context, std::function<void(Setting)> changed);
};

} // namespace quorvel
