/*
 * Supplies what the hand-off sections show and do: the German sentences for the state of an
 * assignment, the line of finished versions in the export folder, and the row for the post date.
 * The exports line resolves the listed paths against the export folder, keeps the files that
 * exist, and reveals them or copies them into the library. That copy runs in the background; its
 * counts become a sentence for the report callback, and the library is then read again. The post
 * date row does not change its own entry: it sends a new date to the changes model and shows what
 * setEntry() brings.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffViews.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Handoff/AssignmentHandoffModel.h"
#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "library/EditedVersionIndex.h"
#include "platform/FileReveal.h"
#include "tasks/AssignmentDocument.h"
#include "workflow/PostTime.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

// Returned as the common base class, so a caller can connect to clicked() without knowing which
// look it got. The button belongs to `parent`.
QAbstractButton* kindOfButton(bool primary, const QString& title, QWidget* parent)
{
    if (primary)
        return new PrimaryButton(title, parent);
    return new LinkButton(title, false, parent);
}

// ---- wording -----------------------------------------------------------------

namespace HandoffWording {

// The first matching case wins: missing material, then versions in the export folder, then the
// team's own files, then a missing folder. With 3 listed exports of which 2 exist, `exportsFound`
// is 2 and the text speaks of 2; without a count it would speak of 3.
QString statusText(const AssignmentEntry& entry, bool exportFolderSet, std::optional<qsizetype> exportsFound)
{
    const kelvast::tasks::Assignment& assignment = entry.assignment;
    if (assignment.material.isEmpty())
        return QStringLiteral("Erst Material, dann geht es in Lightroom oder DaVinci weiter.");
    const qsizetype exports = exportsFound.value_or(assignment.exports.size());
    if (exports == 1)
        return QStringLiteral("Eine Fassung liegt im Export-Ordner.");
    if (exports > 1)
        return kelvast::GermanFormat::number(exports) + QStringLiteral(" Fassungen liegen im Export-Ordner.");
    // A team assignment never gets the hint to choose an export folder; with no exports to count
    // it is described by its project versions.
    if (!entry.scope.isSolo()) {
        if (!assignment.versions.isEmpty())
            return kelvast::tasks::AssignmentDocument::versionLine(assignment);
        return QStringLiteral("Noch keine fertige Datei im Projekt.");
    }
    if (!exportFolderSet)
        return QStringLiteral("Wähl in Einstellungen › Übergeben den Export-Ordner.");
    return QStringLiteral("Noch keine Fassung im Export-Ordner.");
}

// True in the same cases in which statusText(), called without a found count, asks for the export
// folder. Change both together, or the hint and the button drift apart.
bool offersExportFolder(const AssignmentEntry& entry, bool exportFolderSet)
{
    return entry.scope.isSolo() && !entry.assignment.material.isEmpty() && entry.assignment.exports.isEmpty()
        && !exportFolderSet;
}

// Names what was copied and what failed, for example 3 copied, 1 failed and 2 already there: the
// files copied, then ", 1 nicht.", then a sentence for the 2. Those already there are mentioned
// only beside at least one copied file.
QString adoptionOutcome(const EditedCopyCounts& counts, const QString& adventure)
{
    QString text;
    if (counts.copied != 0 || counts.failed != 0) {
        text = kelvast::GermanFormat::files(counts.copied) + QStringLiteral(" geprüft nach „") + adventure
            + QStringLiteral("/bearbeitet“ kopiert");
        if (counts.failed == 0)
            text += QLatin1Char('.');
        else
            text += QStringLiteral(", ") + QString::number(counts.failed) + QStringLiteral(" nicht.");
        if (counts.copied > 0 && counts.alreadyThere > 0)
            text += QLatin1Char(' ') + kelvast::GermanFormat::files(counts.alreadyThere)
                + QStringLiteral(" lagen schon da.");
    } else {
        text = QStringLiteral("Die Fassungen liegen schon in der Bibliothek.");
    }
    // Added after either wording, since a file stored under another name is worth telling whatever
    // the other counts are.
    if (counts.underOtherName > 0)
        text += QLatin1Char(' ') + kelvast::GermanFormat::files(counts.underOtherName)
            + QStringLiteral(" mit gleichem Namen, aber anderem Inhalt liegen als neue Fassung daneben.");
    return text;
}

} // namespace HandoffWording

// The result can be shorter than the list of exports: a path that gives no location in the folder
// is skipped. Whether a file exists is not tested here; AssignmentExportsLine::refresh() does
// that.
QStringList resolvedExports(const AssignmentEntry& entry, const std::optional<QString>& exportFolder)
{
    if (!exportFolder)
        return {};
    QStringList files;
    for (const kelvast::RelativePath& path : entry.assignment.exports)
        if (const std::optional<QString> file = path.url(*exportFolder))
            files.append(*file);
    return files;
}

// ---- AssignmentExportsLine ---------------------------------------------------

namespace detail_assignmenthandoffviews {

constexpr double lineSize = 12;
constexpr int exportsSpacing = 10;

} // namespace detail_assignmenthandoffviews

AssignmentExportsLine::AssignmentExportsLine(const ContentPlanFaces& faces, AssignmentEntry entry, Report report,
                                             QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("assignmentExportsLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(detail_assignmenthandoffviews::exportsSpacing);
    row->addWidget(new SymbolGlyph(QStringLiteral("checkmark.circle.fill"), detail_assignmenthandoffviews::lineSize,
                                   Palette::ok(), QSize(16, 16), this),
                   0, Qt::AlignVCenter);
    m_count = makeLabel(QString(), Font::text(detail_assignmenthandoffviews::lineSize, Font::Weight::semibold),
                        Palette::ink(), this);
    m_count->setObjectName(QStringLiteral("exportsCount"));
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_show = new LinkButton(QStringLiteral("Zeigen"), false, this);
    m_show->setObjectName(QStringLiteral("showExports"));
    connect(m_show, &QAbstractButton::clicked, this, &AssignmentExportsLine::reveal);
    row->addWidget(m_show, 0, Qt::AlignVCenter);
    m_adopt = new LinkButton(QStringLiteral("In die Bibliothek übernehmen"), false, this);
    m_adopt->setObjectName(QStringLiteral("adoptExports"));
    m_adopt->setToolTip(
        QStringLiteral("Kopiert geprüft in die Bibliothek, damit Backup und OneDrive die Fassungen mitnehmen."));
    connect(m_adopt, &QAbstractButton::clicked, this, &AssignmentExportsLine::adopt);
    row->addWidget(m_adopt, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The export folder decides which files are listed, the library's folder and state decide
    // whether they can be adopted. A change in any of them therefore refreshes the line.
    if (faces.plan) {
        faces.workflow->connectExportFolderChanges(this, [this] { refresh(); });
        faces.library->connectFolderChanges(this, [this] { refresh(); });
        faces.library->connectStateChanges(this, [this] { refresh(); });
    }
    refresh();
}

// Refreshes even for an equal entry, because files can appear in or vanish from the export folder
// without the assignment changing. HandoffSection relies on this when it reads the count right
// afterwards.
void AssignmentExportsLine::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

void AssignmentExportsLine::refresh()
{
    // Cleared first, so that without a model the list is empty and the line hides.
    m_files.clear();
    if (m_model) {
        // A version listed but gone from the export folder is neither counted nor shown.
        for (const QString& file : resolvedExports(m_entry, m_model.workflow()->exportFolder()))
            if (QFileInfo::exists(file))
                m_files.append(file);
    }
    // Without a parent yet, showing would make a window: the line then
    // appears with the section it is placed in.
    if (parentWidget() || m_files.isEmpty())
        setVisible(!m_files.isEmpty());
    m_count->setText(kelvast::EditedVersionIndex::versionsLabel(m_files.size()));
    const LibraryReadingsModel* library = m_model.library();
    // Shows the button under the same conditions that adopt() tests again: a library folder, a
    // library that is ready, and an adventure to file the versions under.
    m_adopt->setVisible(library && library->folder() && library->state() == LibraryReadingsModel::State::ready
                        && m_entry.assignment.adventureID);
}

void AssignmentExportsLine::reveal()
{
    if (m_files.isEmpty())
        return;
    // A set m_reveal takes the place of the platform's file manager.
    if (m_reveal)
        m_reveal(m_files);
    else
        kelvast::platform::FileReveal::showItems(m_files);
}

// Checks everything again at the click, since the library can have changed after the last
// refresh().
void AssignmentExportsLine::adopt()
{
    if (!m_model || m_files.isEmpty() || !m_entry.assignment.adventureID)
        return;
    const std::optional<QString> library = m_model.library()->folder();
    if (!library || m_model.library()->state() != LibraryReadingsModel::State::ready)
        return;
    // Copied out of the entry, because setEntry() may replace m_entry while the files are still
    // being copied, and the sentence has to name the adventure they went to.
    const QString adventure = *m_entry.assignment.adventureID;
    QPointer<AssignmentExportsLine> self(this);
    // Captured on its own, so the follow-up can reach the hand-off model without going through
    // this line, which may be gone by then.
    AssignmentHandoffPointer handoff(m_model.handoff());
    // The copy finishes on the model; the line hears of it while it is there.
    kelvast::whenFinished(m_model.object(), WorkflowStore::copyEditedExports(m_files, adventure, *library),
                          [self, handoff, adventure](const QFuture<EditedCopyCounts>& done) {
                              // A cancelled or failed run finishes without a result, and result()
                              // must not be called then. Nothing is reported and the library is
                              // not read again.
                              if (done.resultCount() == 0)
                                  return;
                              const QString outcome = HandoffWording::adoptionOutcome(done.result(), adventure);
                              if (self && self->m_report)
                                  self->m_report(outcome);
                              // Stands outside the check for the line: the copied files belong to
                              // the library even if the page was closed meanwhile.
                              if (handoff)
                                  handoff->rereadLibrary();
                          });
}

// ---- PostDateRow -------------------------------------------------------------

PostDateRow::PostDateRow(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_home(WorkflowStore::homeTimeZone()),
      m_local(QTimeZone::systemTimeZone())
{
    setObjectName(QStringLiteral("postDateRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // The callbacks may capture `this` plainly, as the picker is a child of the row and is
    // destroyed with it. The first turns a picked date into the proposed time, the second stores
    // the choice, where none clears the date.
    m_picker = new QuickDatePicker(
        m_entry.assignment.postAt, WorkflowStore::homeHour(), true, true,
        [this](const QDateTime& picked) { return adjust(picked); },
        [this](std::optional<QDateTime> date) { set(date); }, this);
    m_picker->setObjectName(QStringLiteral("postDatePicker"));
    column->addWidget(m_picker, 0, Qt::AlignLeading);
    m_online = makeLabel(QString(), Font::text(detail_assignmenthandoffviews::lineSize), Palette::inkMuted(), this);
    m_online->setObjectName(QStringLiteral("onlineLine"));
    column->addWidget(m_online, 0, Qt::AlignLeading);
    refresh();
}

void PostDateRow::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

// Affects both the text of the online line and the times that adjust() proposes from now on.
void PostDateRow::setLocalTimeZone(const QTimeZone& zone)
{
    m_local = zone;
    refresh();
}

QDateTime PostDateRow::adjust(const QDateTime& picked) const
{
    // The hour is read anew for every proposal.
    return kelvast::PostTime::suggestion(picked, m_local, m_home, WorkflowStore::homeHour());
}

// Neither m_entry nor the online line changes here; they follow when the changed assignment comes
// back through setEntry(). Without a changes model the choice is dropped.
void PostDateRow::set(const std::optional<QDateTime>& date)
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    // The edit holds its own copy of the date and sets postAt alone, so no other field of this
    // row's possibly older entry is written back.
    changes->changeAssignment(
        m_entry.assignment.id, QStringLiteral("Posttermin ändern"),
        [date](kelvast::tasks::Assignment& assignment, const QString&) { assignment.postAt = date; });
}

// None without a post date, which makes refresh() hide the line. The time is worded from both the
// home and the local zone.
std::optional<QString> PostDateRow::onlineText() const
{
    const std::optional<QDateTime>& postAt = m_entry.assignment.postAt;
    if (!postAt)
        return std::nullopt;
    return QStringLiteral("online ") + kelvast::postTimeText(*postAt, m_home, m_local);
}

void PostDateRow::refresh()
{
    m_picker->setDate(m_entry.assignment.postAt);
    const std::optional<QString> online = onlineText();
    m_online->setText(online.value_or(QString()));
    m_online->setVisible(online.has_value());
}

} // namespace quorvel
