#include "Quorvel/AdventurePage/AdventureKnowledge.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/UsageMode.h"
#include "tasks/MarkdownBlocks.h"

#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_adventureknowledge {

/// The note area is narrower than the section.
constexpr int noteWidth = 720;
constexpr int sectionWidth = 960;

} // namespace detail_adventureknowledge

using namespace detail_adventureknowledge;

QString AdventureKnowledgeSection::skeleton()
{
    return QStringLiteral("## Orte\n-\n\n## Geschichten\nWas ist passiert, was bleibt hängen?\n\n## Menschen\n-");
}

QString AdventureKnowledgeSection::prompt()
{
    return QStringLiteral("Wo warst du, was ist passiert? Zwei Sätze reichen Claude für Ideen.");
}

QString AdventureKnowledgeSection::emptyHint()
{
    return QStringLiteral("Noch nichts notiert. Orte, Geschichten, Menschen: Zwei Sätze reichen Claude für Ideen.");
}

QString AdventureKnowledgeSection::draftsToast(qsizetype drafts)
{
    if (drafts == 1)
        return QStringLiteral("Ein Entwurf im Eingang");
    return QString::number(drafts) + QStringLiteral(" Entwürfe im Eingang");
}

AdventureKnowledgeSection::AdventureKnowledgeSection(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent,
                                                     int messageDurationMs)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("knowledgeSection"));
    setMaximumWidth(sectionWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The header's trailing row: the ideas menu and the read toggle.
    auto* trailing = new QWidget(this);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(14);
    m_ideas = new QToolButton(trailing);
    m_ideas->setObjectName(QStringLiteral("ideasMenu"));
    m_ideas->setText(ideasTitle());
    m_ideas->setToolTip(
        QStringLiteral("Reel, Karussell, Story und Stock-Auswahl aus den Sternen, als Entwürfe im Eingang"));
    m_ideas->setIcon(Symbols::icon(QStringLiteral("sparkles"), Palette::accent(), 12));
    m_ideas->setIconSize(QSize(12, 12));
    m_ideas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ideas->setFont(Font::text(12, Font::Weight::semibold));
    m_ideas->setAutoRaise(true);
    m_ideas->setCursor(Qt::PointingHandCursor);
    m_ideas->setPopupMode(QToolButton::InstantPopup);
    // A plain look: no frame, no menu arrow, the label in the accent.
    m_ideas->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; color: %1; }"
                                          "QToolButton::menu-indicator { image: none; width: 0px; }")
                               .arg(Palette::css(Palette::accent())));
    m_menu = new QMenu(m_ideas);
    m_ideas->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AdventureKnowledgeSection::fillIdeasMenu);
    trailingRow->addWidget(m_ideas, 0, Qt::AlignVCenter);
    m_toggle = new LinkButton(QStringLiteral("Lesen"), false, trailing);
    m_toggle->setObjectName(QStringLiteral("knowledgeToggle"));
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    trailingRow->addWidget(m_toggle, 0, Qt::AlignVCenter);
    m_header = new AdventureSectionHeader(QStringLiteral("Wissen"), std::nullopt, trailing, this);
    column->addWidget(m_header);

    // The note area: the editor, the summary or the empty hint.
    m_noteArea = new QWidget(this);
    m_noteArea->setMaximumWidth(noteWidth);
    m_noteColumn = new QVBoxLayout(m_noteArea);
    m_noteColumn->setContentsMargins(0, 0, 0, 0);
    m_noteColumn->setSpacing(0);
    m_summary = makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_noteArea);
    m_summary->setObjectName(QStringLiteral("knowledgeSummary"));
    m_summary->setWordWrap(true);
    m_summary->setMaximumHeight(2 * QFontMetrics(m_summary->font()).lineSpacing());
    m_noteColumn->addWidget(m_summary);
    m_emptyRow = new QWidget(m_noteArea);
    auto* emptyRow = new QHBoxLayout(m_emptyRow);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(12);
    m_hint = makeLabel(emptyHint(), Font::text(13), Palette::inkMuted(), m_emptyRow);
    m_hint->setObjectName(QStringLiteral("knowledgeHint"));
    // On one line the hint asks for no width of its own (see `fitHint`).
    m_hint->setMinimumWidth(1);
    emptyRow->addWidget(m_hint, 0, Qt::AlignTop);
    m_write = new LinkButton(QStringLiteral("Schreiben"), false, m_emptyRow);
    m_write->setObjectName(QStringLiteral("knowledgeWrite"));
    connect(m_write, &QAbstractButton::clicked, this, [this] { setWriting(true); });
    emptyRow->addWidget(m_write, 0, Qt::AlignTop);
    emptyRow->addStretch(1);
    m_noteColumn->addWidget(m_emptyRow);
    column->addWidget(m_noteArea);

    // The brand service's last word, for a while.
    m_message = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_message->setObjectName(QStringLiteral("knowledgeMessage"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(messageDurationMs);
    connect(&m_messageTimer, &QTimer::timeout, this, &AdventureKnowledgeSection::clearTimedMessage);

    if (AdventureModel* model = m_model) {
        model->connectAdventureNoteChanges(this, [this] { refreshNote(); });
        if (BrandsModel* brands = m_model.brands())
            brands->connectBrandChanges(this, [this] { refreshHeader(); });
        if (BrandDraftsModel* drafts = m_model.brandDrafts())
            drafts->connectMessageChanges(this, [this] { refreshMessage(); });
        if (WorkingModeModel* mode = m_model.workingMode())
            mode->connectUsageModeChanges(this, [this] { refreshHeader(); });
    }
    refreshNote();
    refreshMessage();
}

AdventureKnowledgeSection::~AdventureKnowledgeSection()
{
    // Leaving the page ends the message's time at once.
    if (m_timedText)
        clearTimedMessage();
    // The editor goes first, while the section still exists; by then the
    // section no longer follows the notes.
    if (BrandsModel* brands = m_model.brands())
        disconnect(brands->brandsObject(), nullptr, this, nullptr);
    delete m_editor;
    m_editor = nullptr;
}

void AdventureKnowledgeSection::setTrip(const kelvast::Trip& trip)
{
    const bool otherNote = trip.folder != m_trip.folder;
    m_trip = trip;
    if (otherNote)
        refreshNote();
}

QString AdventureKnowledgeSection::note() const
{
    return m_model ? m_model->adventureNote(m_trip.folder) : QString();
}

QString AdventureKnowledgeSection::summary() const
{
    return kelvast::tasks::MarkdownBlocks::summary(note());
}

void AdventureKnowledgeSection::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    refreshNote();
}

void AdventureKnowledgeSection::setWriting(bool writing)
{
    if (writing == m_writing)
        return;
    m_writing = writing;
    refreshNote();
}

QString AdventureKnowledgeSection::ideasTitle() const
{
    // "Abenteuer" and "Projekt" are both neuter: only the noun follows the mode.
    const kelvast::UsageMode mode =
        m_model.workingMode() ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo;
    return QStringLiteral("Ideen für dieses ") + kelvast::ModeProfile::forMode(mode).words.adventure;
}

void AdventureKnowledgeSection::refreshHeader()
{
    const bool assignments = m_model.workingMode()
        && kelvast::ModeProfile::forMode(m_model.workingMode()->usageMode())
               .shows(kelvast::ModeProfile::Area::assignments);
    m_ideas->setVisible(assignments);
    if (m_ideas->text() != ideasTitle()) {
        m_ideas->setText(ideasTitle());
        m_ideas->updateGeometry();
    }
    m_toggle->setVisible(hasSummary());
    m_toggle->setText(m_open ? QStringLiteral("Zuklappen") : QStringLiteral("Lesen"));
    m_toggle->updateGeometry();
}

void AdventureKnowledgeSection::fillIdeasMenu()
{
    m_menu->clear();
    const QList<kelvast::tasks::BrandProfile> brands =
        m_model.brands() ? m_model.brands()->activeBrands() : QList<kelvast::tasks::BrandProfile>();
    for (const kelvast::tasks::BrandProfile& brand : brands) {
        QAction* item = m_menu->addAction(QStringLiteral("Für ") + brand.name);
        // The brand as it was when the menu opened.
        connect(item, &QAction::triggered, this, [this, brand] { requestIdeas(brand); });
    }
    if (!brands.isEmpty())
        m_menu->addSeparator();
    QAction* last = m_menu->addAction(brands.isEmpty() ? ideasTitle() : QStringLiteral("Ohne Marke"));
    connect(last, &QAction::triggered, this, [this] { requestIdeas(std::nullopt); });
}

void AdventureKnowledgeSection::requestIdeas(std::optional<kelvast::tasks::BrandProfile> brand)
{
    if (!m_model)
        return;
    // The answer continues on the model: the section may be gone by then.
    AdventurePointer model = m_model.data();
    m_model->proposeShootIdeas(m_trip, std::move(brand)).then(model.object(), [model](qsizetype drafts) {
        if (!model || drafts == 0)
            return;
        model->showToast(draftsToast(drafts), QStringLiteral("tray"), false);
    });
}

void AdventureKnowledgeSection::makeEditor()
{
    MarkdownPageView::Page page;
    page.text = note();
    page.skeleton = skeleton();
    page.prompt = prompt();
    page.minHeight = minimumEditorHeight;
    page.startsEditing = m_writing;
    // The editor may save while it is destroyed, so the saving reads
    // nothing of the section.
    page.save = [model = m_model, folder = m_trip.folder](const QString& text) {
        if (model)
            model->setAdventureNote(text, folder);
    };
    // Ending the editor is called from inside it: the editor goes later.
    page.onFinish = [section = QPointer<AdventureKnowledgeSection>(this)] {
        if (section)
            QMetaObject::invokeMethod(
                section,
                [section] {
                    if (section)
                        section->setWriting(false);
                },
                Qt::QueuedConnection);
    };
    m_editor = new MarkdownPageView(std::move(page), m_noteArea);
    m_editor->setObjectName(QStringLiteral("knowledgeEditor"));
    m_noteColumn->insertWidget(0, m_editor);
    if (isVisible())
        m_editor->show();
}

void AdventureKnowledgeSection::dropEditor()
{
    if (!m_editor)
        return;
    // Typing within the pause is saved before the editor goes.
    m_editor->saveNow();
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
}

void AdventureKnowledgeSection::refreshNote()
{
    const bool editing = m_open || m_writing;
    if (editing) {
        if (!m_editor) {
            makeEditor();
        } else {
            m_editor->setText(note());
            // Writing asked for while the editor reads: it opens to write.
            if (m_writing && !m_editor->isEditing())
                m_editor->beginEditing();
        }
    } else {
        dropEditor();
    }
    const QString digest = summary();
    m_summary->setText(digest);
    m_summary->setVisible(!editing && !digest.isEmpty());
    m_emptyRow->setVisible(!editing && digest.isEmpty());
    refreshHeader();
}

void AdventureKnowledgeSection::refreshMessage()
{
    const std::optional<QString> message = m_model.brandDrafts() ? m_model.brandDrafts()->message() : std::nullopt;
    const bool shows = message && !message->isEmpty();
    m_message->setText(shows ? *message : QString());
    m_message->setVisible(shows);
    if (!shows) {
        m_messageTimer.stop();
        m_timedText.reset();
        return;
    }
    // A new text gets its own time; the older timer no longer counts.
    if (m_timedText != message && isVisible()) {
        m_timedText = message;
        m_messageTimer.start();
    }
}

void AdventureKnowledgeSection::clearTimedMessage()
{
    m_messageTimer.stop();
    const std::optional<QString> timed = std::exchange(m_timedText, std::nullopt);
    BrandDraftsModel* drafts = m_model.brandDrafts();
    if (drafts && timed && drafts->message() == timed)
        drafts->setMessage(std::nullopt);
}

void AdventureKnowledgeSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshMessage();
}

void AdventureKnowledgeSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHint();
}

void AdventureKnowledgeSection::fitHint()
{
    // The hint keeps to one line while it fits beside "Schreiben", so the
    // link follows the text; else it wraps in the room left. The width
    // decides: on one line the hint must not hold the section (and the
    // page) at the width of its whole sentence, or a page that narrows
    // later would never see it wrap.
    const int room = std::min(width(), noteWidth) - m_write->sizeHint().width() - 12;
    const bool wraps = QFontMetrics(m_hint->font()).horizontalAdvance(m_hint->text()) + 2 > room;
    if (wraps == m_hint->wordWrap())
        return;
    m_hint->setWordWrap(wraps);
    // Wrapped, the longest word is as narrow as it goes.
    m_hint->setMinimumWidth(wraps ? 0 : 1);
    static_cast<QBoxLayout*>(m_emptyRow->layout())->setStretchFactor(m_hint, wraps ? 1 : 0);
}

void AdventureKnowledgeSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends the message's time at once.
    if (m_timedText)
        clearTimedMessage();
}

} // namespace quorvel
