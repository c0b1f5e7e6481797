/*
 * Shows one team post and walks it through its steps: assign, fetch the material, mark as edited,
 * plan, publish. The post is looked up afresh from the posts service for each use, while the
 * answers being chosen (person, due date, schedule, platforms, caption) live in the sheet and are
 * copied from the post by load() when the sheet is shown. Setters and service signals end in
 * refresh(), which pushes both into the controls. Step buttons pass a change to the work service
 * through run(), which blocks further steps until it ends; the caption saves itself after a delay.
 */
#include "Quorvel/TeamViews/TeamPostSheet.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "core/RunDetached.h"
#include "team/ProjectLayout.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::team::TeamActivity;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;

namespace detail_teampostsheet {

namespace colours = TeamViewColours;

QColor selectedChip()
{
    return QColor(0xE3, 0xF3, 0xFA);
}

// Shared by the sheet's window, its scrolled content and the ground behind the caption, so the
// three blend into one surface.
QColor paperColour()
{
    return QColor(0xFC, 0xFF, 0xFF);
}

// The weight is a plain number rather than a named step, which allows values in between, such as
// the 650 of the post's title.
QLabel* sheetText(const QString& content, double size, double weight, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(content, Font::text(size, weight), colour, parent);
    label->setWordWrap(true);
    return label;
}

/// A card-coloured box with a title above its content.
class SectionBox : public QWidget {
public:
    // The title is the first entry of the column; callers add their rows below it through
    // column().
    SectionBox(const QString& title, QWidget* parent) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 16, 16, 16);
        m_column->setSpacing(10);
        m_column->addWidget(sheetText(title, 13, Font::axisValue(Font::Weight::semibold), colours::ink(), this));
    }
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedShape(QRectF(rect()), 16), colours::card());
    }

private:
    QVBoxLayout* m_column;
};

/// The caption's paper ground, radius 12.
class PaperGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedShape(QRectF(rect()), 12), paperColour());
    }
};

/// Where a step button sits: the button is made anew when its title or its
/// being the next step changes, since the two styles are two classes.
class StepSlot : public QWidget {
public:
    // The slot starts without a button; the first set() makes it. The fixed size policy keeps the
    // slot at its button's size, so the stretches in the surrounding rows take up the free space.
    StepSlot(std::function<void()> action, QWidget* parent) : QWidget(parent), m_action(std::move(action))
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Brings the slot to the given look. A mere change of enabled or help keeps the button, and
    // with it the keyboard focus; a new title or emphasis replaces it. A pointer taken from
    // button() earlier is therefore good only until such a change.
    void set(const QString& title, bool isNext, bool enabled, const QString& help = {})
    {
        // For example, going from "Planen" to "Neu planen" rebuilds the button, while becoming
        // busy with the title unchanged does not.
        if (!m_button || title != m_title || isNext != m_isNext) {
            delete m_button;
            m_button = StepButton::make(title, isNext, m_action, this);
            m_row->addWidget(m_button);
            m_title = title;
            m_isNext = isNext;
        }
        // Set on each call, since a button just made has neither the help text nor the enabled
        // state yet. Leaving out the help clears an earlier one.
        m_button->setToolTip(help);
        m_button->setEnabled(enabled);
    }
    QAbstractButton* button() const { return m_button; }
    const QString& title() const { return m_title; }
    bool isNext() const { return m_isNext; }

private:
    std::function<void()> m_action;
    QHBoxLayout* m_row;
    // A guarded pointer: it turns null when the button is deleted, so the check in set() also
    // holds if the button goes away by another route.
    QPointer<ButtonChrome> m_button;
    QString m_title;
    bool m_isNext = false;
};

/// A member to choose under "Zuständig": avatar and name on a capsule that
/// is filled while chosen.
class MemberChip : public QAbstractButton {
public:
    // A member without a display name is shown by address. The address is also what the sheet
    // compares to find the chosen chip, so two members with the same name stay distinct.
    MemberChip(const TeamMember& member, QWidget* parent) : QAbstractButton(parent), m_email(member.email)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const QString name = member.displayName.isEmpty() ? member.email : member.displayName;
        setText(name);
        setAccessibleName(name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(6);
        auto* avatar = new MemberAvatar(member, 24, this);
        // Avatar and name let mouse events through to the chip; otherwise a press on them would go
        // to the child widget first instead of the button.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        m_name = makeLabel(name, Font::text(13), colours::ink(), this);
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_name);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString& email() const { return m_email; }
    // Sets the state directly. setChecked() does not pass through nextCheckState(), so it works
    // although a click does not toggle the chip; and since the sheet listens to clicked, not
    // toggled, marking a chip from refresh() does not come back as a choice.
    void setSelected(bool selected)
    {
        setChecked(selected);
        m_name->setFont(Font::text(13, selected ? Font::Weight::semibold : Font::Weight::regular));
        update();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // The full hint is the minimum too, so a crowded row cannot squeeze a chip below the width of
    // its avatar and name.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the height as radius makes the ends round: a chip 32 high leaves an area of 31 and
        // a radius of 15.5. The inset of half a pixel keeps the focus outline, which is centred on
        // the path, nearer to the inside of the widget.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked())
            painter.fillPath(roundedShape(area, area.height() / 2), selectedChip());
        if (hasFocus()) {
            painter.setPen(QPen(Palette::accent(), 1.5));
            painter.drawPath(roundedShape(area, area.height() / 2));
        }
    }
    // The chip only asks; the sheet decides whether it is chosen.
    void nextCheckState() override {}

private:
    QString m_email;
    QLabel* m_name;
};

/// The line of the post's two folders with their file counts.
QString materialLine(const TeamPost& post)
{
    // Both halves name the same subfolder, post.folder, once below the raw folder and once below
    // the edited one. The counts are those of the assets recorded in the post; the disk is not
    // looked at.
    return QStringLiteral("Material: ") + kelvast::team::ProjectLayout::rawFolderName + u'/' + post.folder
        + QStringLiteral(" (")
        + kelvast::GermanFormat::files(post.rawAssets.size(), kelvast::GermanFormat::Case::nominative)
        + QStringLiteral(") · Ergebnis: ") + kelvast::team::ProjectLayout::editedFolderName + u'/' + post.folder
        + QStringLiteral(" (")
        + kelvast::GermanFormat::files(post.editedAssets.size(), kelvast::GermanFormat::Case::nominative) + u')';
}

/// The member's name, else its address; the bare address for nobody.
QString personName(const std::optional<TeamMember>& member, const QString& who)
{
    // History entries can name someone who is not among the project's members; the address stored
    // with the entry then stands in for the name.
    if (!member)
        return who;
    return member->displayName.isEmpty() ? member->email : member->displayName;
}

/// The standard open dialog for one finished photo or video.
std::optional<QString> chooseFinishedFile(QWidget* parent)
{
    // The filter is gathered from three sets. A QSet has no fixed order, so the patterns are
    // sorted to read the same each time, and an extension found in more than one set is listed
    // once.
    QStringList patterns;
    for (const QSet<QString>* kind :
         {&kelvast::mediakind::photoExtensions(), &kelvast::mediakind::editedOnlyExtensions(),
          &kelvast::mediakind::videoExtensions()})
        for (const QString& extension : *kind)
            patterns.append(QStringLiteral("*.") + extension);
    patterns.sort();
    patterns.removeDuplicates();
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Fotos und Videos (") + patterns.join(u' ') + u')');
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Hochladen"));
    // A cancelled dialog and an accepted one without a selection both count as no file; the caller
    // then stops without a message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace detail_teampostsheet

using namespace detail_teampostsheet;

// The order matters here: the schedule hour is read before buildContent() hands it to the picker,
// and the closing refresh() needs the finished controls. The person, dates and caption are not
// filled in here but by load(), once the sheet is shown.
TeamPostSheet::TeamPostSheet(const ContentPlanFaces& faces, const TeamConnection& connection, const QUuid& postID,
                             QWidget* parent)
    : QDialog(parent), m_posts(faces.teamPosts), m_work(faces.teamWork), m_connection(connection), m_postID(postID),
      m_chooseFile(&chooseFinishedFile)
{
    setWindowTitle(QStringLiteral("Team-Post"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(600, 680);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, paperColour());
    setPalette(ground);

    m_scheduleHour = WorkflowStore::homeHour();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The stack switches between the "not found" page and the post's content. The footer lies
    // outside it, so the status line and "Fertig" stay in reach when the post is gone.
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack, 1);

    m_notFound = new QWidget(m_stack);
    {
        auto* column = new QVBoxLayout(m_notFound);
        column->addStretch(1);
        auto* icon =
            new SymbolGlyph(QStringLiteral("questionmark.folder"), 34, colours::secondary(), QSize(48, 48), m_notFound);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(makeLabel(QStringLiteral("Post nicht gefunden"), Font::text(17, Font::Weight::semibold),
                                    colours::ink(), m_notFound),
                          0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_stack->addWidget(m_notFound);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(true);
    content->setPalette(ground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(26);
    buildContent(column);
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_stack->addWidget(m_scroll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Palette::css(Palette::hairline())));
    outer->addWidget(divider);

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 16, 16, 16);
    footerRow->setSpacing(12);
    m_footer = makeLabel(QString(), Font::text(12), colours::secondary(), footer);
    m_footer->setWordWrap(true);
    // Room for two lines of the footer font plus two pixels: with a line spacing of 15 that is 32.
    // A long message wraps within that height instead of pushing the content up.
    m_footer->setMaximumHeight(QFontMetrics(m_footer->font()).lineSpacing() * 2 + 2);
    footerRow->addWidget(m_footer, 1);
    auto* done = new PrimaryButton(QStringLiteral("Fertig"), footer);
    done->setObjectName(QStringLiteral("doneButton"));
    // Closing writes no choices by itself: person, due date and schedule reach the post through
    // their own step buttons, the caption through its delayed save.
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    footerRow->addWidget(done);
    outer->addWidget(footer);

    // A caption typed just before closing is saved at the close, not dropped.
    m_captionSave = new AutoSave(
        this, [this] { saveCaption(); }, captionDelayMs);

    // The signals bring no data along; each just asks refresh() to read everything again. The
    // choices in progress survive this, because refresh() does not copy them from the post.
    if (m_posts && m_work) {
        m_posts->connectStateChanges(this, [this] { refresh(); });
        m_work->connectWorkChanges(this, [this] { refresh(); });
        m_posts->connectConnectionChanges(this, [this] { refresh(); });
    }
    refresh();
}

// saveCaption() needs the services, the base text and the caption field. The sheet's members are
// destroyed once this body has ended, so the waiting save has to be run and removed here.
TeamPostSheet::~TeamPostSheet()
{
    // Runs a save still waiting while every field is alive.
    delete m_captionSave;
    m_captionSave = nullptr;
}

// Searches the project's current state by ID and returns a copy. It is empty when there is no
// service, no state for the connection, or no such post in it. The actions call this at the moment
// they run, so they start from the latest record and not from the one last drawn.
std::optional<TeamPost> TeamPostSheet::post() const
{
    if (!m_posts)
        return std::nullopt;
    const auto state = m_posts->projectState(m_connection);
    if (!state)
        return std::nullopt;
    for (const TeamPost& candidate : state->posts)
        if (candidate.id == m_postID)
            return candidate;
    return std::nullopt;
}

// The order is fixed, Instagram before TikTok, whichever was ticked first. An empty list keeps
// "Planen" disabled.
QList<TeamPlatform> TeamPostSheet::platforms() const
{
    QList<TeamPlatform> list;
    if (m_instagram)
        list.append(TeamPlatform::instagram);
    if (m_tiktok)
        list.append(TeamPlatform::tiktok);
    return list;
}

// The text in the field, which can be ahead of the stored caption while a save is waiting.
QString TeamPostSheet::caption() const
{
    return m_captionEdit->toPlainText();
}

// Replaces the time against which refresh() judges whether publishing is unclear; an empty clock
// goes back to the system's time. The times written into the post by the step actions come from
// the system clock in either case.
void TeamPostSheet::setClock(Clock now)
{
    m_now = std::move(now);
    refresh();
}

QDateTime TeamPostSheet::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QCheckBox* TeamPostSheet::platformToggle(TeamPlatform platform) const
{
    return platform == TeamPlatform::tiktok ? m_tiktokToggle : m_instagramToggle;
}

// Lays out the sections once. Labels that depend on the post stay empty and the step slots have no
// button until refresh() has found a post. The slots and pickers call back into the sheet's own
// actions and setters, so the controls decide nothing themselves.
void TeamPostSheet::buildContent(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();

    // Header.
    auto* header = new QWidget(content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(10);
    m_title = sheetText(QString(), 19, 650, colours::ink(), header);
    m_title->setObjectName(QStringLiteral("postTitle"));
    m_titleRow->addWidget(m_title);
    m_pill = new StatusPill(QString(), StatusPill::Style::status, std::nullopt, false, header);
    m_titleRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_titleRow->addStretch(1);
    headerColumn->addLayout(m_titleRow);
    m_subtitle = sheetText(QString(), 13, 400, colours::secondary(), header);
    headerColumn->addWidget(m_subtitle);
    m_material = sheetText(QString(), 12, 400, colours::secondary(), header);
    m_material->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerColumn->addWidget(m_material);
    column->addWidget(header);

    // "Zuständig".
    auto* responsible = new SectionBox(QStringLiteral("Zuständig"), content);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    // The stretch stays last: rebuildChips() inserts the chips by index ahead of it, which keeps
    // them on the left.
    m_chipRow->addStretch(1);
    responsible->column()->addLayout(m_chipRow);
    auto* dueRow = new QHBoxLayout;
    dueRow->setSpacing(12);
    // The picker reports to setDue(), which changes the sheet's own date; the post gets it when
    // "Zuweisen" is pressed.
    m_duePicker = new QuickDatePicker(
        std::nullopt, 18, true, false, {}, [this](std::optional<QDateTime> date) { setDue(date); }, responsible);
    dueRow->addWidget(m_duePicker, 0, Qt::AlignTop);
    dueRow->addStretch(1);
    m_assign = new StepSlot([this] { assign(); }, responsible);
    dueRow->addWidget(m_assign, 0, Qt::AlignTop);
    responsible->column()->addLayout(dueRow);
    column->addWidget(responsible);

    // "Material und Bearbeiten".
    auto* material = new SectionBox(QStringLiteral("Material und Bearbeiten"), content);
    auto* materialRow = new QHBoxLayout;
    materialRow->setSpacing(12);
    m_fetch = new StepSlot([this] { fetchRaw(); }, material);
    materialRow->addWidget(m_fetch, 0, Qt::AlignVCenter);
    m_workFolder = new LinkButton(QStringLiteral("Arbeitsordner zeigen"), false, material);
    connect(m_workFolder, &QAbstractButton::clicked, this, &TeamPostSheet::revealWorkFolder);
    materialRow->addWidget(m_workFolder, 0, Qt::AlignVCenter);
    materialRow->addStretch(1);
    m_markEdited = new StepSlot([this] { markEdited(); }, material);
    materialRow->addWidget(m_markEdited, 0, Qt::AlignVCenter);
    m_backToEditing = new LinkButton(QStringLiteral("Zurück in die Bearbeitung"), false, material);
    connect(m_backToEditing, &QAbstractButton::clicked, this, &TeamPostSheet::backToEditing);
    materialRow->addWidget(m_backToEditing, 0, Qt::AlignVCenter);
    material->column()->addLayout(materialRow);
    m_upload = new SecondaryButton(QStringLiteral("Fertige Datei hochladen …"), material);
    connect(m_upload, &QAbstractButton::clicked, this, &TeamPostSheet::uploadFinishedFile);
    material->column()->addWidget(m_upload, 0, Qt::AlignLeft);
    column->addWidget(material);

    // "Planen und Posten".
    auto* planning = new SectionBox(QStringLiteral("Planen und Posten"), content);
    m_planning = planning;
    m_schedulePicker = new QuickDatePicker(
        std::nullopt, m_scheduleHour, false, true, {}, [this](std::optional<QDateTime> date) { setScheduled(date); },
        planning);
    planning->column()->addWidget(m_schedulePicker, 0, Qt::AlignLeft);
    auto* platformRow = new QHBoxLayout;
    platformRow->setSpacing(12);
    // Makes one checkbox and ties it to its platform. The lambda copies the pointers it needs, and
    // the connection captures the platform by value, so nothing refers to this function's locals
    // after it returns.
    const auto toggle = [this, planning, platformRow](TeamPlatform platform) {
        auto* box = new QCheckBox(kelvast::team::label(platform), planning);
        box->setFont(Font::text(13));
        connect(box, &QCheckBox::toggled, this, [this, platform](bool on) { setPlatform(platform, on); });
        platformRow->addWidget(box, 0, Qt::AlignVCenter);
        return box;
    };
    m_instagramToggle = toggle(TeamPlatform::instagram);
    m_tiktokToggle = toggle(TeamPlatform::tiktok);
    platformRow->addStretch(1);
    m_plan = new StepSlot([this] { plan(); }, planning);
    platformRow->addWidget(m_plan, 0, Qt::AlignVCenter);
    planning->column()->addLayout(platformRow);
    auto* captionGround = new PaperGround(planning);
    auto* captionBox = new QVBoxLayout(captionGround);
    captionBox->setContentsMargins(8, 8, 8, 8);
    m_captionEdit = new QPlainTextEdit(captionGround);
    m_captionEdit->setObjectName(QStringLiteral("captionEditor"));
    m_captionEdit->setAccessibleName(QStringLiteral("Bildunterschrift"));
    m_captionEdit->setFont(Font::text(13));
    m_captionEdit->setFrameShape(QFrame::NoFrame);
    // The editor and its viewport paint no background, so the rounded paper ground behind them
    // shows through.
    m_captionEdit->viewport()->setAutoFillBackground(false);
    m_captionEdit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Tab moves on to the next control instead of putting a tab character into the caption.
    m_captionEdit->setTabChangesFocus(true);
    captionBox->addWidget(m_captionEdit);
    captionGround->setMinimumHeight(70);
    captionGround->setMaximumHeight(120);
    planning->column()->addWidget(captionGround);
    connect(m_captionEdit, &QPlainTextEdit::textChanged, this, &TeamPostSheet::captionEdited);
    // A widget of its own, so that refresh() can show or hide both publishing controls together.
    m_publishRow = new QWidget(planning);
    auto* publishRow = new QHBoxLayout(m_publishRow);
    publishRow->setContentsMargins(0, 0, 0, 0);
    publishRow->setSpacing(12);
    publishRow->addStretch(1);
    m_publishNow = new StepSlot([this] { publishNow(); }, m_publishRow);
    publishRow->addWidget(m_publishNow, 0, Qt::AlignVCenter);
    m_confirm = new LinkButton(QStringLiteral("Als veröffentlicht markieren"), false, m_publishRow);
    connect(m_confirm, &QAbstractButton::clicked, this, &TeamPostSheet::confirmPublished);
    publishRow->addWidget(m_confirm, 0, Qt::AlignVCenter);
    planning->column()->addWidget(m_publishRow);
    // This note and the one below it are built up front; refresh() decides on their visibility by
    // the state of the post.
    m_handoverNote = sheetText(QString(), 12, 400, colours::ink(), planning);
    planning->column()->addWidget(m_handoverNote);
    m_unclearNote = sheetText(QStringLiteral("Das Posten hat begonnen, aber keine Rückmeldung gespeichert. Quorvel "
                                             "postet ihn nicht von selbst noch einmal: Ist er online, bestätige "
                                             "ihn, sonst „Jetzt in Edits posten“."),
                              12, 400, colours::warning(), planning);
    planning->column()->addWidget(m_unclearNote);
    column->addWidget(planning);

    // "Verlauf".
    auto* history = new SectionBox(QStringLiteral("Verlauf"), content);
    m_history = new QVBoxLayout;
    m_history->setSpacing(6);
    history->column()->addLayout(m_history);
    column->addWidget(history);
}

// A spontaneous show event comes from the window system, for instance when a minimised window
// returns. Loading again at that point would replace the unsaved choices and the typed caption, so
// load() runs just for shows made by the program.
void TeamPostSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        load();
}

// Copies the post's stored answers into the sheet. This is the one place where they overwrite what
// was chosen here, which is why it belongs to showing the sheet and not to refresh().
void TeamPostSheet::load()
{
    const std::optional<TeamPost> current = post();
    if (!current)
        return;
    m_assignee = current->assignee;
    m_due = current->due;
    m_scheduled = current->scheduled;
    // A post without platforms has none decided yet, so the ticks the sheet already holds are
    // kept. With TikTok alone in the list, Instagram is cleared and TikTok set.
    if (!current->platforms.isEmpty()) {
        m_instagram = current->platforms.contains(TeamPlatform::instagram);
        m_tiktok = current->platforms.contains(TeamPlatform::tiktok);
    }
    // The loaded caption is the post's own: it is never written back as an edit.
    m_captionBase = current->caption;
    {
        // Keeps textChanged silent while the text is put in, so captionEdited() does not run for a
        // change nobody typed.
        const QSignalBlocker quiet(m_captionEdit);
        m_captionEdit->setPlainText(current->caption);
    }
    // A save still waiting from earlier typing has lost its text, as the field now equals the
    // base; it is dropped.
    m_captionSave->cancel();
    refresh();
}

// Clicking the chosen person again clears the choice. With A chosen, a click on A leaves nobody
// and a click on B leaves B; two people cannot be chosen at once. The post is unchanged until
// assign().
void TeamPostSheet::toggleAssignee(const QString& email)
{
    m_assignee = m_assignee == email ? std::nullopt : std::optional<QString>(email);
    refresh();
}

void TeamPostSheet::setDue(const std::optional<QDateTime>& due)
{
    m_due = due;
    refresh();
}

// Held in the sheet until plan() writes it. Clearing the date disables the planning button through
// the refresh.
void TeamPostSheet::setScheduled(const std::optional<QDateTime>& scheduled)
{
    m_scheduled = scheduled;
    refresh();
}

// Any platform other than TikTok lands on the Instagram flag, matching platformToggle().
void TeamPostSheet::setPlatform(TeamPlatform platform, bool on)
{
    (platform == TeamPlatform::tiktok ? m_tiktok : m_instagram) = on;
    refresh();
}

// Remakes the chips when the list of members differs from the one they were made for. The early
// return matters for more than speed: a click on a chip leads through toggleAssignee() and
// refresh() back to here, and with unchanged members the chip whose signal is still running is
// left alive.
void TeamPostSheet::rebuildChips(const QList<TeamMember>& members)
{
    if (members == m_chipMembers && m_chips.size() == members.size())
        return;
    for (MemberChip* chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    m_chipMembers = members;
    QWidget* parent = m_chipRow->parentWidget();
    int index = 0;
    for (const TeamMember& member : members) {
        auto* chip = new MemberChip(member, parent);
        // Captured by value, since the loop's member does not outlive this call while the
        // connection does.
        const QString email = member.email;
        connect(chip, &QAbstractButton::clicked, this, [this, email] { toggleAssignee(email); });
        // Counting up from 0 keeps the members' order and leaves the trailing stretch behind the
        // last chip.
        m_chipRow->insertWidget(index++, chip);
        m_chips.append(chip);
    }
}

// Fills the history again when the entries or the members differ from those last shown. The
// members count because the rows show names: a changed display name has to appear although the
// activity is the same.
void TeamPostSheet::rebuildHistory(const std::optional<TeamPost>& current)
{
    const QList<TeamActivity> activity = current ? current->activity : QList<TeamActivity>();
    const auto state = m_posts ? m_posts->projectState(m_connection) : nullptr;
    const QList<TeamMember> members = state && state->project ? state->project->members : QList<TeamMember>();
    if (m_historyBuilt && activity == m_shownActivity && members == m_historyMembers)
        return;
    m_historyBuilt = true;
    m_shownActivity = activity;
    m_historyMembers = members;
    // The old rows are deleted along with their layout entries; otherwise they would remain as
    // children of the box and stay visible beneath the new ones.
    emptyLayout(m_history, HeldWidgets::deleted);
    QWidget* parent = m_history->parentWidget();
    // Newest first: the stored list read from its end.
    for (qsizetype i = activity.size() - 1; i >= 0; --i) {
        const TeamActivity& entry = activity[i];
        auto* row = new QWidget(parent);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        QLabel* when = makeLabel(GermanDate::dateTime(entry.at), Font::text(11), colours::secondary(), row);
        // A fixed width for the date lines up the names of all rows. The object names set on the
        // three labels are what historyLines() searches for, so they have to change together with
        // it.
        when->setFixedWidth(130);
        when->setObjectName(QStringLiteral("historyDate"));
        line->addWidget(when, 0, Qt::AlignBaseline);
        const QString person = personName(m_posts ? m_posts->member(entry.who, m_connection) : std::nullopt, entry.who);
        QLabel* who = makeLabel(person, Font::text(12, Font::Weight::semibold), colours::ink(), row);
        who->setObjectName(QStringLiteral("historyPerson"));
        line->addWidget(who, 0, Qt::AlignBaseline);
        QLabel* what = sheetText(entry.what, 12, 400, colours::ink(), row);
        what->setObjectName(QStringLiteral("historyWhat"));
        line->addWidget(what, 1, Qt::AlignBaseline);
        m_history->addWidget(row);
    }
}

// Brings every control in line with the post as stored now and the choices held in the sheet. It
// runs after each setter, at the start and end of an action and on service signals, so it has to
// be repeatable: it writes nothing to the post, and chips, history and step buttons are rebuilt
// just when their content differs.
void TeamPostSheet::refresh()
{
    if (!m_stack)
        return;
    const std::optional<TeamPost> current = post();

    // Footer: this post's transfer, else the service's last sentence.
    QString footer;
    if (m_work) {
        const TeamWorkReading reading = m_work->workReading();
        const auto progress = reading.transfers.constFind(m_postID);
        if (progress != reading.transfers.constEnd())
            footer = *progress;
        else if (reading.message)
            footer = *reading.message;
    }
    // Set before the post is checked, so a message from the service can still be read on the "not
    // found" page.
    m_footer->setText(footer);

    if (!current) {
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    m_stack->setCurrentWidget(m_scroll);
    // The status picks the highlighted step: shared leads to "Zuweisen", assigned to "Holen", in
    // edit to "Als bearbeitet markieren", edited to "Planen" and scheduled to "Jetzt in Edits
    // posten". A published post highlights none of them.
    const TeamPostStatus status = current->status;
    const bool published = status == TeamPostStatus::published;

    m_title->setText(current->title);
    m_pill->setText(kelvast::team::label(status));
    // The pill's style is fixed at birth; a published post gets a neutral one.
    if ((m_pill->style() == StatusPill::Style::neutral) != published) {
        // The replacement goes in at the old pill's index, and the old one is deleted afterwards:
        // indexOf() needs it to be still in the row. The new pill is then pushed right by nothing
        // and keeps its place beside the title.
        auto* pill = new StatusPill(kelvast::team::label(status),
                                    published ? StatusPill::Style::neutral : StatusPill::Style::status, std::nullopt,
                                    false, m_pill->parentWidget());
        m_titleRow->insertWidget(m_titleRow->indexOf(m_pill), pill, 0, Qt::AlignVCenter);
        delete m_pill;
        m_pill = pill;
    }
    m_subtitle->setText(current->kindLine() + QStringLiteral(" · ") + m_connection.projectName);
    m_material->setText(materialLine(*current));

    // "Zuständig".
    const auto state = m_posts ? m_posts->projectState(m_connection) : nullptr;
    // The chips have to match the members before the selection is marked, since new chips start
    // unselected. A chosen address that is no longer among the members leaves all chips unmarked.
    rebuildChips(state && state->project ? state->project->members : QList<TeamMember>());
    for (MemberChip* chip : std::as_const(m_chips))
        chip->setSelected(m_assignee && *m_assignee == chip->email());
    m_duePicker->setDate(m_due);
    // Needs a chosen person; the due date may be missing. Assigning stays possible in later states
    // up to publishing, just without the emphasis.
    m_assign->set(QStringLiteral("Zuweisen"), status == TeamPostStatus::shared, m_assignee && !m_busy && !published);

    // "Material und Bearbeiten".
    m_fetch->set(QStringLiteral("Holen"), status == TeamPostStatus::assigned, !m_busy && !current->rawAssets.isEmpty(),
                 QStringLiteral("Lädt „01 Roh“ geprüft in die Bibliothek. Was dort schon liegt, bleibt unberührt."));
    // The link depends on the folder being on this computer, which is checked on each refresh. It
    // can therefore appear with the refresh that ends a fetch, without a signal of its own.
    const std::optional<QString> work = m_work ? m_work->workFolder(*current, m_connection) : std::nullopt;
    m_workFolder->setVisible(work && QFileInfo::exists(*work));
    m_markEdited->set(QStringLiteral("Als bearbeitet markieren"), true, true);
    m_markEdited->setVisible(status == TeamPostStatus::inEdit);
    // The way back exists from edited and from scheduled, the two states in which planning is
    // possible too.
    m_backToEditing->setVisible(status == TeamPostStatus::edited || status == TeamPostStatus::scheduled);
    m_upload->setText(m_uploading ? QStringLiteral("Lädt hoch …") : QStringLiteral("Fertige Datei hochladen …"));
    // Uploading has its own flag, so the other steps stay usable during a long upload while a
    // second upload cannot be started.
    m_upload->setEnabled(!m_uploading && !published);

    // "Planen und Posten".
    m_planning->setEnabled(!published);
    // The sheet's own date, not the post's: a date picked but not yet planned would otherwise be
    // lost with the next service signal.
    m_schedulePicker->setDate(m_scheduled);
    {
        // Without the blockers setChecked() would emit toggled, which runs setPlatform() and from
        // there refresh() again in the middle of this one.
        const QSignalBlocker quietInstagram(m_instagramToggle);
        const QSignalBlocker quietTikTok(m_tiktokToggle);
        m_instagramToggle->setChecked(m_instagram);
        m_tiktokToggle->setChecked(m_tiktok);
    }
    const bool plannable = status == TeamPostStatus::edited || status == TeamPostStatus::scheduled;
    // Needs an edited or scheduled post, a date and at least one platform, with no action running.
    // An edited post with a date and Instagram ticked offers "Planen" as the next step; once
    // scheduled, the button reads "Neu planen" and the emphasis moves on to publishing.
    m_plan->set(status == TeamPostStatus::scheduled ? QStringLiteral("Neu planen") : QStringLiteral("Planen"),
                status == TeamPostStatus::edited, !m_busy && !platforms().isEmpty() && m_scheduled && plannable);
    m_publishRow->setVisible(plannable);
    // After a handover the post has already been passed on, so posting again is disabled and
    // confirming remains.
    m_publishNow->set(QStringLiteral("Jetzt in Edits posten"), status == TeamPostStatus::scheduled,
                      !m_busy && !current->handover);
    m_confirm->setText(current->handover ? QStringLiteral("Veröffentlichen bestätigen")
                                         : QStringLiteral("Als veröffentlicht markieren"));
    m_confirm->setEnabled(!m_busy);
    if (current->handover) {
        m_handoverNote->setText(QStringLiteral("Am ") + GermanDate::dateTime(current->handover->at)
                                + QStringLiteral(" an ") + current->handover->channel
                                + QStringLiteral(" übergeben. Ob der Post online ist, sieht Quorvel nicht. Bestätige "
                                                 "es, sobald er online ist."));
    }
    // The text is written just when there is a handover; without one the label is hidden, so
    // wording left from before does not show.
    m_handoverNote->setVisible(current->handover.has_value());
    // The answer depends on the time as well as on the post, so the note can appear on a later
    // refresh although the record is unchanged.
    m_unclearNote->setVisible(current->isPublishUnclear(now()));

    rebuildHistory(current);
}

// Finds a step by the title it carries now. For a scheduled post "Neu planen" gives a button and
// "Planen" gives null. Hidden steps and the "not found" page give null as well. Visibility is
// asked relative to the sheet, so the answer also holds before the sheet itself is on screen.
QAbstractButton* TeamPostSheet::stepButton(const QString& title) const
{
    for (const StepSlot* slot : {m_assign, m_fetch, m_markEdited, m_plan, m_publishNow})
        if (slot->title() == title && slot->isVisibleTo(this) && m_stack->currentWidget() == m_scroll)
            return slot->button();
    return nullptr;
}

bool TeamPostSheet::isNextStep(const QString& title) const
{
    for (const StepSlot* slot : {m_assign, m_fetch, m_markEdited, m_plan, m_publishNow})
        if (slot->title() == title && slot->isVisibleTo(this))
            return slot->isNext();
    return false;
}

// The pointers stay good until the project's members change and the chips are remade.
QList<QAbstractButton*> TeamPostSheet::memberChips() const
{
    QList<QAbstractButton*> chips;
    for (MemberChip* chip : m_chips)
        chips.append(chip);
    return chips;
}

// Reads the rows back as displayed, newest first, each as date, person and text with " | " between
// them. Layout entries without a widget are skipped.
QStringList TeamPostSheet::historyLines() const
{
    QStringList lines;
    for (int i = 0; i < m_history->count(); ++i) {
        QWidget* row = m_history->itemAt(i)->widget();
        if (!row)
            continue;
        const auto text = [row](const char* name) {
            const auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        lines.append(text("historyDate") + QStringLiteral(" | ") + text("historyPerson") + QStringLiteral(" | ")
                     + text("historyWhat"));
    }
    return lines;
}

// ---- actions ------------------------------------------------------------------------

template <typename T> void TeamPostSheet::run(QFuture<T> work)
{
    // The work has already been started by the caller; this follows it to its end. The flag
    // disables assigning, fetching, planning, publishing and confirming meanwhile, so two of these
    // changes do not overlap. The result is not examined here: whether it succeeded or not, the
    // end clears the flag, and the outcome shows through the post and the service's message.
    m_busy = true;
    refresh();
    TeamPostWorkModel* service = m_work;
    if (!service)
        return;
    // The service is the work's context: the sheet may be gone when it ends.
    kelvast::whenFinished(service->teamPostWorkObject(), work,
                          [sheet = QPointer<TeamPostSheet>(this)](const QFuture<T>&) {
                              if (!sheet)
                                  return;
                              sheet->m_busy = false;
                              sheet->refresh();
                          });
}

// The chosen address is looked up among the members at the time of the click; if the person is not
// found there, nothing is written.
void TeamPostSheet::assign()
{
    TeamPostWorkModel* service = m_work;
    const std::optional<TeamPost> current = post();
    if (!service || !m_posts || !current || !m_assignee)
        return;
    const std::optional<TeamMember> member = m_posts->member(m_assignee, m_connection);
    if (!member)
        return;
    const std::optional<QDateTime> due = m_due;
    // The change is passed as a function applied to the record the service supplies, together with
    // the acting person's address. It captures copies of the member and the date and nothing of
    // the sheet, so it can run after the sheet has closed. The time is taken when the change is
    // applied, not when the button is pressed.
    run(service->updatePost(*current, m_connection, [member = *member, due](TeamPost& record, const QString& me) {
        record.assign(member, due, me, QDateTime::currentDateTimeUtc());
    }));
}

void TeamPostSheet::fetchRaw()
{
    TeamPostWorkModel* service = m_work;
    if (const std::optional<TeamPost> current = post(); service && current)
        run(service->fetchRaw(*current, m_connection));
}

void TeamPostSheet::revealWorkFolder()
{
    const std::optional<TeamPost> current = post();
    if (m_work && current)
        m_work->revealWorkFolder(*current, m_connection);
}

void TeamPostSheet::markEdited()
{
    TeamPostWorkModel* service = m_work;
    if (const std::optional<TeamPost> current = post(); service && current)
        run(service->updatePost(*current, m_connection, [](TeamPost& record, const QString& me) {
            // The move carries the acting person and the time along with the new status.
            record.move(TeamPostStatus::edited, me, QDateTime::currentDateTimeUtc());
        }));
}

// Serves both the edited and the scheduled state; for the record it is the same kind of move as
// markEdited(), just back to being in edit.
void TeamPostSheet::backToEditing()
{
    TeamPostWorkModel* service = m_work;
    if (const std::optional<TeamPost> current = post(); service && current)
        run(service->updatePost(*current, m_connection, [](TeamPost& record, const QString& me) {
            record.move(TeamPostStatus::inEdit, me, QDateTime::currentDateTimeUtc());
        }));
}

void TeamPostSheet::uploadFinishedFile()
{
    if (!m_chooseFile)
        return;
    // The chooser's dialog runs its own event loop, during which service signals still arrive and
    // the post can change or vanish. The service and the post are therefore read after it returns,
    // not before.
    const std::optional<QString> file = m_chooseFile(this);
    TeamPostWorkModel* service = m_work;
    // The post as it stands when the dialog closed.
    const std::optional<TeamPost> current = post();
    if (!file || file->isEmpty() || !service || !current)
        return;
    m_uploading = true;
    refresh();
    // Does not go through run(), which would set the shared busy flag. The guarded pointer lets
    // the upload finish after the sheet is closed; there is then just no flag left to reset.
    kelvast::whenFinished(service->teamPostWorkObject(), service->uploadEdited(*file, *current, m_connection),
                          [sheet = QPointer<TeamPostSheet>(this)](const QFuture<void>&) {
                              if (!sheet)
                                  return;
                              sheet->m_uploading = false;
                              sheet->refresh();
                          });
}

void TeamPostSheet::plan()
{
    TeamPostWorkModel* service = m_work;
    const std::optional<TeamPost> current = post();
    if (!service || !current || !m_scheduled)
        return;
    // The caption goes along with the plan, so the scheduled post has the text as it stands in the
    // field even if its delayed save has not run yet. Text, date and platforms are copied first
    // because the change can be applied after further edits in the sheet.
    const QString text = caption();
    const QDateTime at = *m_scheduled;
    const QList<TeamPlatform> list = platforms();
    run(service->updatePost(*current, m_connection, [text, at, list](TeamPost& record, const QString& me) {
        record.caption = text;
        record.schedule(at, list, me, QDateTime::currentDateTimeUtc());
    }));
}

void TeamPostSheet::publishNow()
{
    TeamPostWorkModel* service = m_work;
    if (const std::optional<TeamPost> current = post(); service && current)
        run(service->publishNow(*current, m_connection));
}

void TeamPostSheet::confirmPublished()
{
    TeamPostWorkModel* service = m_work;
    if (const std::optional<TeamPost> current = post(); service && current)
        run(service->confirmPublished(*current, m_connection));
}

// Runs on each change of the text and compares it with the caption stored at that moment. With
// "Hallo" stored, typing "Hallo!" starts the delay; deleting the "!" again cancels it, and nothing
// is written. If the post cannot be found, the last known caption remains the measure.
void TeamPostSheet::captionEdited()
{
    const std::optional<TeamPost> current = post();
    m_captionBase = current ? current->caption : m_captionBase;
    if (caption() == m_captionBase) {
        m_captionSave->cancel();
        return;
    }
    m_captionSave->touch();
}

// Called by the delayed save, including the one run in the destructor. It leaves the busy flag
// alone, so saving while someone types does not make the step buttons flicker or block them.
void TeamPostSheet::saveCaption()
{
    TeamPostWorkModel* service = m_work;
    const std::optional<TeamPost> current = post();
    const QString text = caption();
    if (!service || !current || text == m_captionBase)
        return;
    // Sets the caption and nothing else on the record, so choices not yet assigned or planned are
    // not written along with it. The text is captured by value, as the field may be gone by the
    // time this is applied.
    service->updatePost(*current, m_connection, [text](TeamPost& record, const QString&) { record.caption = text; });
}

} // namespace quorvel
