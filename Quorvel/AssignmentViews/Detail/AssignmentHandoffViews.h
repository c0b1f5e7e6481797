#pragma once

// The smaller views of an assignment's hand-off and publishing sections and
// the rules they word: the button kind (`kindOfButton`), the line about the
// finished versions in the export folder (`AssignmentExportsLine`, with its
// take-over into the adventure's "bearbeitet" folder), and the row that
// shows and changes the planned post time (`PostDateRow`).

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class LinkButton;
class QuickDatePicker;

/// The look of a hand-off button: the dark call to action when `primary`,
/// otherwise a text link (which greys itself when disabled).
QAbstractButton* kindOfButton(bool primary, const QString& title, QWidget* parent = nullptr);

namespace HandoffWording {

/// Where the assignment stands between material and finished file, first
/// rule that applies: no material, one or more exports, a team's versions,
/// no export folder, no version in it yet. `exportsFound`, when given, is
/// the number of listed exports that lie in the export folder now (what
/// the exports line shows); it counts instead of the listed ones.
QString statusText(const AssignmentEntry& entry, bool exportFolderSet,
                   std::optional<qsizetype> exportsFound = std::nullopt);
/// "Export-Ordner wählen …" is offered: a solo assignment with material, no
/// exports and no export folder.
bool offersExportFolder(const AssignmentEntry& entry, bool exportFolderSet);
/// "Eine Datei", otherwise the number and " Dateien" (also for 0).
QString fileCount(qint64 count);
/// What a take-over into "<adventure>/bearbeitet" did, from its four counts.
QString adoptionOutcome(const EditedCopyCounts& counts, const QString& adventure);

} // namespace HandoffWording

/// The assignment's exports inside the export folder, in order; paths that
/// do not resolve are dropped, and all of them while no folder is set.
/// Existence on disk is not tested.
QStringList resolvedExports(const AssignmentEntry& entry, const std::optional<QString>& exportFolder);

class AssignmentExportsLine : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;
    /// Shows files selected in the file manager.
    using Reveal = std::function<void(const QStringList& files)>;

    AssignmentExportsLine(const ContentPlanFaces& faces, AssignmentEntry entry, Report report,
                          QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    /// The finished versions shown: the resolved exports that lie on disk.
    const QStringList& files() const { return m_files; }
    /// Replaces the file manager (tests); empty restores it.
    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }

    QLabel* countLabel() const { return m_count; }
    LinkButton* showButton() const { return m_show; }
    /// "In die Bibliothek übernehmen"; hidden unless a ready library and an
    /// adventure are there.
    LinkButton* adoptButton() const { return m_adopt; }

    /// "Zeigen".
    void reveal();
    /// Copies the files into the adventure's "bearbeitet" folder, reports
    /// the outcome and refreshes the library. Not blocked while one runs.
    void adopt();

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    Report m_report;
    Reveal m_reveal;
    QStringList m_files;
    QLabel* m_count;
    LinkButton* m_show;
    LinkButton* m_adopt;
};

class PostDateRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    PostDateRow(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    /// This computer's zone (tests); default: the system's.
    void setLocalTimeZone(const QTimeZone& zone);

    /// The proposal for a chosen day: the home hour at home on that day.
    QDateTime adjust(const QDateTime& picked) const;
    /// Stores the new post time (none clears it) as the undoable change
    /// "Posttermin ändern".
    void set(const std::optional<QDateTime>& date);
    /// "online " and the post time; none without one.
    std::optional<QString> onlineText() const;

    QuickDatePicker* picker() const { return m_picker; }
    QLabel* onlineLabel() const { return m_online; }

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    QTimeZone m_home;
    QTimeZone m_local;
    QuickDatePicker* m_picker;
    QLabel* m_online;
};

} // namespace quorvel
