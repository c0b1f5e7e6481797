/*
 * Shows the finished files of one assignment as cards, takes in new files and collects notes on
 * the newest version. Each widget keeps the assignment's id, not its entry, and reads the entry
 * again from m_faces.assignments whenever that model reports a change; that model must exist
 * before a widget is built. Edits go out through assignmentChanges, uploads and checks through
 * assignmentCommands, and the result comes back by the same change report. The panel decides which
 * cards exist, while each card redraws its own content.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"

#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Text.h"

#include "core/MediaKind.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale.h>
#include <memory>
#include <stdlib.h>

namespace quorvel {

namespace detail_assignmentdetailsections {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentVersion;
using kelvast::tasks::VersionNote;

/// The popover's own margin lies 4 inside its drawn body; this makes 16.
constexpr int popoverInset = 12;

/// The C locale for reading numbers, made once for the process: the C
/// library's own locale follows the user's environment.
locale_t numberLocale()
{
    // A function-local static is made on first use, once even with several threads, and is kept
    // until the process ends. With a German environment the plain strtod would stop at the point
    // in "1.5".
    static const locale_t made = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return made;
}

/// A label that shows its whole text, or the text shortened in the middle
/// when it is narrower.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
        : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setLabelColour(this, colour);
        // The tooltip and the accessible name keep the whole text, since text() may later hold the
        // shortened one.
        setToolTip(text);
        setAccessibleName(text);
        setText(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    const QString& fullText() const { return m_full; }
    QSize sizeHint() const override
    {
        // Measured on the full text, not on what is shown: QLabel's own hint would follow the
        // shortened text, and a label once narrowed would not ask for its full width again.
        return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        // Without this small minimum a long file name would keep the card from getting narrower;
        // three ellipses' width is the least the label accepts.
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Shortens from m_full each time, so a label that grows again gets its text back. The
        // middle goes first, which keeps the start of the name and its extension.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, event->size().width()));
    }

private:
    QString m_full;
};

/// The name filter of the photo and video types, in both letter cases.
QString mediaFilter()
{
    QStringList extensions = kelvast::mediakind::photoExtensions().values();
    extensions += kelvast::mediakind::videoExtensions().values();
    // std::unique drops only equal neighbours, so the list must be sorted first; an extension
    // found in both groups then appears once, and the filter's order is fixed.
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    QStringList patterns;
    for (const QString& extension : extensions) {
        // Name patterns may be matched by letter case, so "jpg" gives both "*.jpg" and "*.JPG".
        patterns << QStringLiteral("*.") + extension.toLower();
        patterns << QStringLiteral("*.") + extension.toUpper();
    }
    return QStringLiteral("Fotos und Videos (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

/// The window a dialog belongs over: never a popup, which a dialog would close.
QWidget* dialogOwner(QWidget* over)
{
    QWidget* window = over ? over->window() : nullptr;
    // Climbs from a popup to the window of its parent, and on through nested popups. A null `over`
    // gives a null owner.
    while (window && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

/// Takes a replaced body out of its view at once and deletes it once control
/// is back in the event loop: a button inside may be the one whose click
/// replaced it.
void retire(QPointer<QWidget>& body)
{
    if (!body)
        return;
    body->hide();
    // Leaving the parent also takes the body out of the parent's layout, so the next body can be
    // added without a gap and searches below the parent no longer find the old one.
    body->setParent(nullptr);
    body->deleteLater();
    // With the pointer cleared, a second call before the deletion does nothing.
    body = nullptr;
}

} // namespace detail_assignmentdetailsections

using namespace detail_assignmentdetailsections;

// ---- VersionCard -------------------------------------------------------------

VersionCard::VersionCard(const ContentPlanFaces& faces, const QUuid& id, qint64 number, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_id(id), m_number(number), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(12, 12, 12, 12);
    // With `this` as context the callback ends with the card.
    m_faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

void VersionCard::refresh()
{
    // The old body goes before the lookups below, so a card whose entry or version is gone ends up
    // empty instead of showing old content.
    retire(m_body);
    const std::optional<AssignmentEntry> entry = m_faces.assignments->entry(m_id);
    if (!entry)
        return;
    const QList<AssignmentVersion>& versions = entry->assignment.versions;
    // The card is tied to the version's number, not its place in the list, so versions added or
    // removed around it don't change what it shows.
    const auto found = std::find_if(versions.begin(), versions.end(),
                                    [this](const AssignmentVersion& v) { return v.number == m_number; });
    if (found == versions.end())
        return;
    const AssignmentVersion& version = *found;
    const AssignmentReadingsModel& assignments = *m_faces.assignments;

    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel* label = makeLabel(version.label(), Font::text(15, 600.0), Palette::ink(), m_body);
    label->setObjectName(QStringLiteral("versionLabel"));
    header->addWidget(label);
    auto* file = new MiddleElidedLabel(version.file, Font::text(13), Palette::ink(), m_body);
    file->setObjectName(QStringLiteral("versionFile"));
    header->addWidget(file, 1);
    // The right end of the header holds one of two things: the approval, with the approver's name
    // if one is stored, or the time the file was detected.
    if (version.approved) {
        QString text = QStringLiteral("passt so");
        if (version.approvedBy)
            text += QStringLiteral(" · ") + assignments.personName(version.approvedBy, entry->scope);
        auto* pill = new StatusPill(text, StatusPill::Style::approved, std::nullopt, false, m_body);
        pill->setObjectName(QStringLiteral("versionApproval"));
        header->addWidget(pill);
    } else {
        QLabel* detected =
            makeLabel(GermanDate::dateTime(version.detected), Font::text(11), Palette::inkMuted(), m_body);
        detected->setObjectName(QStringLiteral("versionDetected"));
        header->addWidget(detected);
    }
    column->addLayout(header);

    for (const VersionNote& note : version.notes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // A note without a timecode gets no place label, and its text starts at the left edge of
        // the row.
        if (const std::optional<QString> timecode = note.timecode()) {
            QLabel* place = makeLabel(*timecode, Font::figures(12, Font::Weight::semibold), Palette::ink(), m_body);
            place->setObjectName(QStringLiteral("noteTimecode"));
            row->addWidget(place, 0, Qt::AlignTop);
        }
        QLabel* text = makeLabel(note.text, Font::text(13), Palette::ink(), m_body);
        text->setObjectName(QStringLiteral("noteText"));
        text->setWordWrap(true);
        row->addWidget(text, 1, Qt::AlignTop);
        QLabel* author =
            makeLabel(assignments.personName(note.by, entry->scope), Font::text(11), Palette::inkMuted(), m_body);
        author->setObjectName(QStringLiteral("noteAuthor"));
        row->addWidget(author, 0, Qt::AlignTop);
        column->addLayout(row);
    }

    if (version.approved) {
        auto* back = new LinkButton(QStringLiteral("Doch nicht abgenommen"), false, m_body);
        // The click leads to a change that may replace the body holding this very button, which is
        // why retire() puts off the deletion.
        connect(back, &QAbstractButton::clicked, this, &VersionCard::withdrawApproval);
        column->addWidget(back, 0, Qt::AlignLeading);
    }
    m_column->addWidget(m_body);
}

void VersionCard::withdrawApproval()
{
    // Nothing is redrawn here; the card follows when the model reports the changed entry. The
    // card's number is not passed on, as revokeApproval() is called on the assignment as a whole.
    if (m_faces.assignmentChanges)
        m_faces.assignmentChanges->changeAssignment(
            m_id, QStringLiteral("Abnahme zurücknehmen"),
            [](Assignment& a, const QString& me) { a.revokeApproval(me, QDateTime::currentDateTimeUtc()); });
}

// Fills the card's background behind its child widgets; a card without a body shows just this
// shape.
void VersionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::well());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- VersionsPanel -------------------------------------------------------------

VersionsPanel::FileChooser VersionsPanel::fileDialog()
{
    // The returned function comes back while the dialog is still open, and the answer arrives
    // later through `chosen`. What `chosen` captures must therefore outlast the call.
    return [](QWidget* over, std::function<void(std::optional<QString>)> chosen) {
        auto* dialog = new QFileDialog(dialogOwner(over));
        // Nobody keeps a pointer to the dialog, so it has to delete itself on closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(mediaFilter());
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Hochladen"));
        dialog->setWindowModality(Qt::ApplicationModal);
        // Exactly one answer: a chosen file, or none when the dialog closes
        // without one.
        auto answered = std::make_shared<bool>(false);
        // Both handlers copy the same shared pointer and so see one flag. It is set before
        // `chosen` runs, so a signal raised from inside the callback can't answer a second time.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, answered](const QString& file) {
            if (*answered)
                return;
            *answered = true;
            chosen(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
        });
        QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, answered](int) {
            if (*answered)
                return;
            *answered = true;
            chosen(std::nullopt);
        });
        dialog->open();
    };
}

VersionsPanel::VersionsPanel(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_id(id), m_chooser(fileDialog()), m_list(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_list->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_list);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_add = new SecondaryButton(QStringLiteral("Fertige Datei hinzufügen …"), this);
    m_check = new LinkButton(QStringLiteral("Jetzt nachsehen"), false, this);
    footer->addWidget(m_add, 0, Qt::AlignVCenter);
    footer->addWidget(m_check, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    column->addLayout(footer);

    connect(m_add, &QAbstractButton::clicked, this, &VersionsPanel::addFinishedFile);
    connect(m_check, &QAbstractButton::clicked, this, &VersionsPanel::checkNow);
    // Connected before any future is set, so the end of an upload can't be missed. This is the one
    // place that makes the add button usable again.
    connect(&m_upload, &QFutureWatcher<void>::finished, this, [this] { setAdding(false); });
    m_faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

QList<VersionCard*> VersionsPanel::cards() const
{
    // Looks only at direct children of the present body, so cards of a retired body are left out
    // even while they wait for deletion.
    return m_body ? m_body->findChildren<VersionCard*>(QString(), Qt::FindDirectChildrenOnly) : QList<VersionCard*>();
}

void VersionsPanel::refresh()
{
    const std::optional<AssignmentEntry> entry = m_faces.assignments->entry(m_id);
    QList<qint64> numbers;
    if (entry)
        for (const auto& version : entry->assignment.versions)
            numbers.prepend(version.number);
    // The cards follow their version themselves; only another set of
    // versions builds the list again.
    if (m_shownNumbers == numbers)
        return;
    m_shownNumbers = numbers;
    // Deletes the old cards along with their body. A note added to version 2 leaves 3, 2, 1 as it
    // was and returns before this point, so existing cards aren't rebuilt for it.
    retire(m_body);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (numbers.isEmpty()) {
        QLabel* none =
            makeLabel(QStringLiteral("Noch keine fertige Datei."), Font::text(14), Palette::inkMuted(), m_body);
        none->setObjectName(QStringLiteral("noVersions"));
        column->addWidget(none);
    }
    for (qint64 number : numbers)
        column->addWidget(new VersionCard(m_faces, m_id, number, m_body));
    m_list->addWidget(m_body);
    // A popover that shows the panel takes the new height.
    if (QWidget* shown = window(); shown != this && shown->windowType() == Qt::Popup && shown->isVisible())
        shown->adjustSize();
}

void VersionsPanel::setAdding(bool adding)
{
    m_adding = adding;
    m_add->setText(adding ? QStringLiteral("Lädt hoch …") : QStringLiteral("Fertige Datei hinzufügen …"));
    m_add->setEnabled(!adding);
    // The two captions differ in width, so the layout has to measure the button again.
    m_add->updateGeometry();
}

void VersionsPanel::addFinishedFile()
{
    // One upload at a time: nothing more is asked while one is running.
    if (m_adding || !m_chooser)
        return;
    // A panel closed while the dialog was open still hands the chosen file
    // to the service: the user asked for the upload.
    QPointer<VersionsPanel> self(this);
    // The pointer and the id are copied because the callback may run after the panel is gone, when
    // its members can't be read.
    AssignmentCommandsPointer commands(m_faces.assignmentCommands);
    const QUuid id = m_id;
    m_chooser(this, [self, commands, id](std::optional<QString> file) {
        if (!file || file->isEmpty())
            return;
        // A living panel goes through its own upload(), which also shows the progress on the
        // button; the direct call is for a panel that has been closed.
        if (self)
            self->upload(*file);
        else if (commands)
            commands->uploadVersion(*file, id);
    });
}

void VersionsPanel::upload(const QString& file)
{
    if (m_adding)
        return;
    // The button is blocked before the service is called; the watcher's finished signal undoes it,
    // also when the future was cancelled.
    setAdding(true);
    m_upload.setFuture(m_faces.assignmentCommands->uploadVersion(file, m_id));
}

void VersionsPanel::checkNow()
{
    m_faces.assignmentCommands->checkNewVersions(m_id);
}

// ---- VersionNoteButton -----------------------------------------------------------

std::optional<double> VersionNoteButton::parseTimecode(const QString& text)
{
    // Reads pieces split by colons as digits to the base 60, first piece highest. Empty pieces are
    // dropped, so ":12" reads as 12, and a text without any piece gives none.
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    double total = 0;
    for (const QString& piece : pieces) {
        // Each piece is trimmed by itself, so "0: 12" is still read as 12 seconds.
        const QByteArray bytes = trimSpacesAndTabs(piece).toUtf8();
        // The C library skips other white space before a number; a piece
        // must be the number and nothing else.
        if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
            return std::nullopt;
        // strtod_l sets this to the first byte it did not use; comparing it with the end of the
        // piece is what refuses "12s".
        char* end = nullptr;
        const double value = strtod_l(bytes.constData(), &end, numberLocale());
        // The C library also accepts "inf" and "nan" and turns a number that is too large into
        // infinity; the finite check refuses these.
        if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
            return std::nullopt;
        // For "1:02:03" the total goes 1, then 1 * 60 + 2 = 62, then 62 * 60 + 3 = 3723. A single
        // piece such as "12.5" stays as it is.
        total = total * 60 + value;
    }
    // Many pieces can overflow the sum although each was finite. The limit is 2 to the power of
    // 63, the first value too large for a signed 64-bit integer.
    if (!std::isfinite(total) || !(total < 9223372036854775808.0))
        return std::nullopt;
    return total;
}

VersionNoteButton::VersionNoteButton(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_id(id), m_button(new LinkButton(QStringLiteral("Anmerkung …"), false, this))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, &VersionNoteButton::open);
    // Also keeps an open popover current: its title follows a version that arrives while the user
    // is writing.
    m_faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

void VersionNoteButton::refresh()
{
    const std::optional<AssignmentEntry> entry = m_faces.assignments->entry(m_id);
    const bool hasVersions = entry && !entry->assignment.versions.isEmpty();
    m_button->setEnabled(hasVersions);
    // The title exists only while the popover's content does; refresh() also runs without one.
    if (m_title)
        m_title->setText(QStringLiteral("Anmerkung zu ")
                         + (hasVersions ? entry->assignment.versions.last().label() : QString()));
}

void VersionNoteButton::open()
{
    // A second click while the popover is open must not build another one, as the field pointers
    // below hold just one set.
    if (m_popover || !m_button->isEnabled())
        return;
    m_popover = new Popover(m_button);
    auto* inset = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(popoverInset, popoverInset, popoverInset, popoverInset);
    column->setSpacing(10);

    m_title = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::inkMuted(), inset);
    column->addWidget(m_title);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    // Both fields start from the kept draft, so closing the popover without saving loses nothing;
    // only save() empties the draft.
    m_timecodeField = new QLineEdit(m_timecode, inset);
    m_timecodeField->setFont(Font::text(13));
    m_timecodeField->setFixedWidth(60);
    m_timecodeField->setPlaceholderText(QStringLiteral("0:12"));
    m_timecodeField->setToolTip(QStringLiteral("Stelle im Video, z. B. 0:12"));
    m_timecodeField->setAccessibleName(QStringLiteral("Stelle im Video, z. B. 0:12"));
    m_noteField = new QLineEdit(m_note, inset);
    m_noteField->setFont(Font::text(13));
    m_noteField->setFixedWidth(280);
    m_noteField->setPlaceholderText(QStringLiteral("Was soll anders werden?"));
    m_noteField->setAccessibleName(QStringLiteral("Was soll anders werden?"));
    fields->addWidget(m_timecodeField);
    fields->addWidget(m_noteField);
    column->addLayout(fields);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_save = new PrimaryButton(QStringLiteral("Anmerken"), inset);
    actions->addWidget(m_save);
    column->addLayout(actions);
    m_popover->contentLayout()->addWidget(inset);

    // The draft is written on each keystroke, which leaves nothing to collect when the popover
    // closes.
    connect(m_timecodeField, &QLineEdit::textChanged, this, [this](const QString& text) { m_timecode = text; });
    connect(m_noteField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_note = text;
        updateSaveButton();
    });
    // Return in either field is the default action; the button is the same.
    connect(m_noteField, &QLineEdit::returnPressed, this, &VersionNoteButton::save);
    connect(m_timecodeField, &QLineEdit::returnPressed, this, &VersionNoteButton::save);
    connect(m_save, &QAbstractButton::clicked, this, &VersionNoteButton::save);

    // Clearing the pointer is what lets the next click get past the check at the top of open().
    connect(m_popover, &Popover::closed, this, [this] { m_popover = nullptr; });

    // Both calls need the widgets made above: the first fills in the empty title, the second sets
    // the save button for a draft that may already hold text.
    refresh();
    updateSaveButton();
    m_popover->present();
    // The note is required and the timecode is not, so typing starts in the note, although it is
    // the second field.
    m_noteField->setFocus();
}

void VersionNoteButton::updateSaveButton()
{
    // The button exists only with the popover. Spaces and tabs alone don't count as a note.
    if (m_save)
        m_save->setEnabled(!trimSpacesAndTabs(m_note).isEmpty());
}

void VersionNoteButton::save()
{
    const QString text = trimSpacesAndTabs(m_note);
    // Return in a field reaches save() without passing the button, so the rule of
    // updateSaveButton() is checked again here.
    if (text.isEmpty())
        return;
    const std::optional<AssignmentEntry> entry = m_faces.assignments->entry(m_id);
    // The entry is read afresh, since the versions may have gone while the popover was open; the
    // draft then stays, because nothing has been cleared yet.
    if (!entry || entry->assignment.versions.isEmpty())
        return;
    // The note goes to the highest number wherever it stands in the list: 1, 3, 2 gives 3.
    // Starting from first() relies on the check for an empty list above.
    qint64 number = entry->assignment.versions.first().number;
    for (const auto& version : entry->assignment.versions)
        number = std::max(number, version.number);
    // Must be read before the draft is cleared below. An empty timecode gives none, and the note
    // is then added without a place.
    const std::optional<double> seconds = parseTimecode(m_timecode);

    m_note.clear();
    m_timecode.clear();
    if (m_popover) {
        // The fields go with the popover; what they held is cleared above.
        const QSignalBlocker quietNote(m_noteField.data());
        const QSignalBlocker quietTimecode(m_timecodeField.data());
        // With signals blocked, clear() doesn't run the textChanged handlers. Each field is
        // checked by itself, as it may already be gone.
        if (m_noteField)
            m_noteField->clear();
        if (m_timecodeField)
            m_timecodeField->clear();
        m_popover->finish();
    }

    // The number, seconds and text are captured by value: the draft is already empty here, and a
    // version arriving later doesn't move the note to another one.
    if (m_faces.assignmentChanges)
        m_faces.assignmentChanges->changeAssignment(
            m_id, QStringLiteral("Anmerkung"), [number, seconds, text](Assignment& a, const QString& me) {
                a.addNote(number, seconds, text, me, QDateTime::currentDateTimeUtc());
            });
}

} // namespace quorvel
