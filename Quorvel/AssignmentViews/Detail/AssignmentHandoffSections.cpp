/*
 * Builds the "Übergeben" and "Posten" groups of an assignment's page and keeps them in step with
 * one assignment entry. Each constructor lays out its widgets once and leaves texts and visibility
 * to refresh(), which setEntry() runs again for an entry that differs; the hand-off group also
 * refreshes when the export folder or the library folder changes. refresh() passes the entry on to
 * the child rows and last decides, from the display model's next action, whether the group has its
 * own button as accessory. What that button answers comes back through a callback into
 * setMessage(), which fills the answer line.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"

#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffViews.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/TeamViews/TeamSharing.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/UsageMode.h"
#include "platform/Clipboard.h"
#include "tasks/MarkdownBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_assignmenthandoffsections {

constexpr double statusSize = 13;
constexpr double lineSize = 12;
constexpr double captionSize = 13;
constexpr int rowSpacing = 12;

// Becomes the layout of `content`, so content()->layout() finds it later. A widget takes one
// layout, so call this once per content widget.
QVBoxLayout* column(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

// Starts hidden because a hidden widget takes no room or spacing in the column; setMessage() shows
// it once there is text.
QLabel* messageLabel(QWidget* parent)
{
    QLabel* label = makeLabel(QString(), Font::text(lineSize), Palette::inkMuted(), parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

} // namespace detail_assignmenthandoffsections

// ---- HandoffSection ----------------------------------------------------------

HandoffSection::HandoffSection(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : DetailGroup(QStringLiteral("Übergeben"), nullptr, new QWidget, parent), m_model(faces), m_entry(std::move(entry))
{
    namespace here = detail_assignmenthandoffsections;
    setObjectName(QStringLiteral("handoffSection"));
    QVBoxLayout* column = here::column(content());

    auto* status = new QWidget(content());
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(here::rowSpacing);
    m_status = makeLabel(QString(), Font::text(here::statusSize), Palette::inkMuted(), status);
    m_status->setObjectName(QStringLiteral("handoffStatus"));
    statusRow->addWidget(m_status, 0, Qt::AlignTop);
    m_chooseFolder = new LinkButton(QStringLiteral("Export-Ordner wählen …"), false, status);
    m_chooseFolder->setObjectName(QStringLiteral("chooseExportFolder"));
    // The click comes long after the constructor has returned, when the reference `faces` may no
    // longer be valid. The lambda therefore holds its own copy of the pointer and tests it at each
    // click.
    const SetupWindowPointer sheets(faces.setupWindow);
    connect(m_chooseFolder, &QAbstractButton::clicked, this, [sheets] {
        if (sheets)
            sheets->setSetupSheet(SetupSheet::exportFolder());
    });
    statusRow->addWidget(m_chooseFolder, 0, Qt::AlignTop);
    statusRow->addStretch(1);
    column->addWidget(status);

    m_messageLine = here::messageLabel(content());
    m_messageLine->setObjectName(QStringLiteral("handoffAnswer"));
    column->addWidget(m_messageLine);

    // refresh() uses m_exports and m_steps without a null check once it has a model, so both have
    // to be built before it first runs.
    if (faces.plan) {
        // The exports line copies files in the background and reports afterwards. The guarded
        // pointer drops an answer that arrives when the section is already gone.
        QPointer<HandoffSection> self(this);
        m_exports = new AssignmentExportsLine(
            faces, m_entry,
            [self](const QString& message) {
                if (self)
                    self->setMessage(message);
            },
            content());
        column->addWidget(m_exports);
        m_steps = new StepsList(faces, m_entry, content());
        column->addWidget(m_steps);
        // Both changes alter the status while the entry stays equal. They call refresh() directly,
        // since setEntry() would return early.
        faces.workflow->connectExportFolderChanges(this, [this] { refresh(); });
        faces.library->connectFolderChanges(this, [this] { refresh(); });
    }
    refresh();
}

void HandoffSection::setEntry(const AssignmentEntry& entry)
{
    // An equal entry costs nothing: no child row is updated and the export folder is not looked at
    // again.
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

void HandoffSection::refresh()
{
    if (!m_model)
        return;
    const bool exportFolderSet = m_model.workflow()->exportFolder().has_value();
    // Has to come before files() is read: setEntry() makes the line resolve its files again, so
    // the count below belongs to this entry and to the current export folder.
    m_exports->setEntry(m_entry);
    // The status counts the versions the line below shows: a listed one
    // gone from the export folder is in neither.
    const std::optional<qsizetype> found =
        exportFolderSet ? std::optional<qsizetype>(m_exports->files().size()) : std::nullopt;
    // Without an export folder `found` is empty, and statusText() counts the exports listed in the
    // assignment instead. A `found` of 0 is a real count and does not fall back.
    m_status->setText(HandoffWording::statusText(m_entry, exportFolderSet, found));
    m_chooseFolder->setVisible(HandoffWording::offersExportFolder(m_entry, exportFolderSet));
    m_steps->setEntry(m_entry);

    // A team's finished files, placed before the checklist.
    const bool team = !m_entry.scope.isSolo();
    // The row exists only while the scope is a team's, so an assignment that moves between
    // personal and team scope gains or loses it here.
    if (team && !m_finished) {
        m_finished = new FinishedFilesRow(m_model.faces(), m_entry.assignment.id, content());
        // The cast relies on the constructor having installed a QVBoxLayout through column().
        // Inserting at the index of the checklist pushes that down by one: with status 0, message
        // 1, exports 2 and steps 3, the finished files take 3 and the steps move to 4.
        auto* column = static_cast<QVBoxLayout*>(content()->layout());
        column->insertWidget(column->indexOf(m_steps), m_finished);
    } else if (!team && m_finished) {
        // Deleting a widget also takes it out of its layout. The pointer has to be cleared, as the
        // test above uses it to decide whether to build a new row.
        delete m_finished;
        m_finished = nullptr;
    }

    // The next step offers the editor hand-off itself; the section then
    // leaves its own button out.
    const bool offered =
        m_model.display()->nextAction(m_entry) == kelvast::tasks::AssignmentDocument::NextAction::openInEditor;
    if (offered) {
        // The pointer is cleared together with the accessory: null tells a later refresh() to
        // build a new button, and it is what editorButton() reports in the meantime.
        if (m_editor) {
            setAccessory(nullptr);
            m_editor = nullptr;
        }
        return;
    }
    // The existing button is kept and only given the new entry. It holds the busy flag of a
    // running hand-off, and a new button would start out as not busy.
    if (m_editor) {
        m_editor->setEntry(m_entry);
        return;
    }
    QPointer<HandoffSection> self(this);
    m_editor = new OpenInEditorButton(m_model.faces(), m_entry, false, [self](const QString& message) {
        if (self)
            self->setMessage(message);
    });
    setAccessory(m_editor);
}

// An empty message hides the line but still counts as an answer, so message() then holds an empty
// string and no longer none.
void HandoffSection::setMessage(const QString& message)
{
    m_message = message;
    m_messageLine->setText(message);
    m_messageLine->setVisible(!message.isEmpty());
}

// ---- PublishSection ----------------------------------------------------------

PublishSection::PublishSection(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> showCaption,
                               QWidget* parent)
    : DetailGroup(QStringLiteral("Posten"), nullptr, new QWidget, parent), m_model(faces), m_entry(std::move(entry)),
      m_showCaption(std::move(showCaption))
{
    namespace here = detail_assignmenthandoffsections;
    setObjectName(QStringLiteral("publishSection"));
    QVBoxLayout* column = here::column(content());

    m_messageLine = here::messageLabel(content());
    m_messageLine->setObjectName(QStringLiteral("publishAnswer"));
    column->addWidget(m_messageLine);

    // The date row and the share link are built only with a plan, so refresh() tests both for
    // null. The caption row and the posted mark exist in either case.
    if (faces.plan) {
        m_postDate = new PostDateRow(faces, m_entry, content());
        column->addWidget(m_postDate);
    }

    // The caption: its first block, the way to its page and the copy.
    auto* caption = new QWidget(content());
    caption->setObjectName(QStringLiteral("captionRow"));
    auto* captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(here::rowSpacing);
    // Two lines of the caption at most, the second cut with "…"; a word
    // longer than the row is broken, so it never widens the page.
    m_preview = new ClampedText(QString(), Font::text(here::captionSize), Palette::ink(), 2, caption);
    m_preview->setObjectName(QStringLiteral("captionPreview"));
    captionRow->addWidget(m_preview, 1, Qt::AlignTop);
    m_captionButton = new LinkButton(QStringLiteral("Caption"), false, caption);
    m_captionButton->setObjectName(QStringLiteral("showCaption"));
    m_captionButton->setToolTip(QStringLiteral("Zeigt die Seite „Caption“ im Dokument"));
    // `showCaption` may be empty; the click then does nothing.
    connect(m_captionButton, &QAbstractButton::clicked, this, [this] {
        if (m_showCaption)
            m_showCaption();
    });
    captionRow->addWidget(m_captionButton, 0, Qt::AlignTop);
    m_copy = new LinkButton(QStringLiteral("Kopieren"), false, caption);
    m_copy->setObjectName(QStringLiteral("copyCaption"));
    connect(m_copy, &QAbstractButton::clicked, this, &PublishSection::copyCaption);
    captionRow->addWidget(m_copy, 0, Qt::AlignTop);
    column->addWidget(caption);

    // Posted, and when.
    m_posted = new QWidget(content());
    m_posted->setObjectName(QStringLiteral("postedMark"));
    auto* posted = new QHBoxLayout(m_posted);
    posted->setContentsMargins(0, 0, 0, 0);
    posted->setSpacing(6);
    posted->addWidget(new SymbolGlyph(QStringLiteral("checkmark.circle.fill"), here::lineSize, Palette::ink(),
                                      QSize(16, 16), m_posted),
                      0, Qt::AlignVCenter);
    m_postedText = makeLabel(QString(), Font::text(here::lineSize, Font::Weight::semibold), Palette::ink(), m_posted);
    m_postedText->setObjectName(QStringLiteral("postedText"));
    posted->addWidget(m_postedText, 0, Qt::AlignVCenter);
    posted->addStretch(1);
    column->addWidget(m_posted);

    if (faces.plan) {
        m_teamLink = new TeamShareLink(faces, m_entry, content());
        column->addWidget(m_teamLink, 0, Qt::AlignLeading);
        if (faces.workingMode)
            faces.workingMode->connectUsageModeChanges(this, [this] { refreshTitle(); });
    }
    // The title depends on the usage mode and not on the entry, so it is set here and on a mode
    // change, while refresh() leaves it alone.
    refreshTitle();
    refresh();
}

void PublishSection::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    // Another caption text: the copy on the clipboard is no longer it.
    if (entry.assignment.caption != m_entry.assignment.caption)
        m_copied = false;
    // Replaced only after the caption comparison, which needs the old text. A new post date alone
    // leaves "Kopiert" standing; an edited caption brings back "Kopieren".
    m_entry = entry;
    refresh();
}

// Without a working mode model the title stays "Posten".
void PublishSection::refreshTitle()
{
    const WorkingModeModel* mode = m_model.workingMode();
    const bool clients = mode && kelvast::profile(mode->usageMode()).shows(kelvast::ModeProfile::Area::clients);
    titleLabel()->setText(clients ? QStringLiteral("Abgeben") : QStringLiteral("Posten"));
}

void PublishSection::refresh()
{
    if (!m_model)
        return;
    const kelvast::tasks::Assignment& assignment = m_entry.assignment;
    if (m_postDate)
        m_postDate->setEntry(m_entry);
    if (m_teamLink)
        m_teamLink->setEntry(m_entry);

    // An empty caption shows a muted placeholder and hides the copy button; the "Caption" link
    // stays, so its page can still be reached.
    const bool empty = assignment.caption.isEmpty();
    m_preview->setText(empty ? QStringLiteral("Noch keine Caption.")
                             : kelvast::tasks::MarkdownBlocks::preview(assignment.caption));
    m_preview->setColour(empty ? Palette::inkMuted() : Palette::ink());
    m_copy->setVisible(!empty);
    refreshCopy();

    // Both parts are needed: the time is dereferenced below, and an assignment marked posted
    // without a time shows no mark. When the mark is hidden its label keeps the former text.
    const bool posted = assignment.status == kelvast::tasks::AssignmentStatus::posted && assignment.postedAt;
    if (posted)
        m_postedText->setText(QStringLiteral("Gepostet ") + GermanDate::dateTime(*assignment.postedAt));
    m_posted->setVisible(posted);

    // The next step offers planning in Edits itself; the section then leaves
    // its own button out.
    const bool offered =
        m_model.display()->nextAction(m_entry) == kelvast::tasks::AssignmentDocument::NextAction::planInEdits;
    if (offered) {
        // Works like the accessory of HandoffSection: a null m_edits makes a later refresh() build
        // the button anew once the next step is something else.
        if (m_edits) {
            setAccessory(nullptr);
            m_edits = nullptr;
        }
        return;
    }
    // Keeping the button also keeps its hold on a connect or planning sheet that is open; a new
    // one would know of neither.
    if (m_edits) {
        m_edits->setEntry(m_entry);
        return;
    }
    QPointer<PublishSection> self(this);
    m_edits = new OpenInEditsButton(m_model.faces(), m_entry, false, [self](const QString& message) {
        if (self)
            self->setMessage(message);
    });
    setAccessory(m_edits);
}

// The accessible name says what is copied, which the short text does not. "Kopiert" and "Kopieren"
// differ in width, so the layout is asked to measure the button again.
void PublishSection::refreshCopy()
{
    m_copy->setText(m_copied ? QStringLiteral("Kopiert") : QStringLiteral("Kopieren"));
    m_copy->setAccessibleName(m_copied ? QStringLiteral("Caption kopiert") : QStringLiteral("Caption kopieren"));
    m_copy->updateGeometry();
}

// Copies the stored caption in full, not the shortened preview. The empty check matters because
// the method is public and can be called while the button is hidden.
void PublishSection::copyCaption()
{
    if (m_entry.assignment.caption.isEmpty())
        return;
    kelvast::platform::Clipboard::setText(m_entry.assignment.caption);
    m_copied = true;
    refreshCopy();
}

void PublishSection::setMessage(const QString& message)
{
    m_message = message;
    m_messageLine->setText(message);
    m_messageLine->setVisible(!message.isEmpty());
}

} // namespace quorvel
