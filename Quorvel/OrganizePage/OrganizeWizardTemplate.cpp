/*
 * Builds the template step of the wizard: a fixed column of selectable cards at the left and a
 * scrolling explanation of the chosen template at the right. A click on a card only emits a
 * signal; the cards and the explanation change when setTemplateID comes back with a different
 * value. The explanation is built at two levels: buildDetail replaces the whole right side,
 * buildFolders replaces just the section on the user's folders. A new plan touches only that
 * section and, where possible, hands its examples to the existing preview instead of building
 * another. The library name is reduced to "a non-empty name or none" on the way in, so later code
 * needs to test only whether it is there.
 */
#include "Quorvel/OrganizePage/OrganizeWizardTemplate.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeMovePreview.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "library/OrganizeLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

using TemplateID = OrganizeWizardTemplate::TemplateID;

namespace detail_organizewizardtemplate {

/// An empty library name counts as none.
std::optional<QString> given(const std::optional<QString>& library)
{
    // Tests for a missing value first, because isEmpty may only be called on a name that exists.
    if (!library || library->isEmpty())
        return std::nullopt;
    return library;
}

// Labels lying on a card would otherwise be hit by the mouse in place of the button; with this
// attribute the press reaches the card below. Returns the same label so that it can wrap a
// makeLabel call.
QLabel* passive(QLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace detail_organizewizardtemplate

using namespace detail_organizewizardtemplate;

// ---- a card ------------------------------------------------------------------------------

OrganizeTemplateCard::OrganizeTemplateCard(TemplateID id, bool recommended, const std::optional<QString>& library,
                                           QWidget* parent)
    : QAbstractButton(parent), m_id(id)
{
    const kelvast::OrganizeTemplate& layout = kelvast::OrganizeTemplate::of(id);
    setObjectName(QStringLiteral("organizeTemplateCard:") + kelvast::toString(id));
    setText(layout.title);
    setAccessibleName(layout.title);
    // Checkable only so that assistive technologies read the selection;
    // the selection itself is the wizard's (see nextCheckState).
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(6);
    head->addWidget(passive(makeLabel(layout.title, Font::text(14, Font::Weight::semibold), Palette::ink(), this)), 1);
    m_mark = new SymbolGlyph(QStringLiteral("circle"), 14, Palette::inkFaint(), QSize(16, 16), this);
    head->addWidget(m_mark, 0, Qt::AlignVCenter);
    column->addLayout(head);
    if (recommended) {
        m_badge = passive(
            makeLabel(QStringLiteral("passt zu dir"), Font::text(11, Font::Weight::semibold), Palette::ok(), this));
        m_badge->setObjectName(QStringLiteral("organizeTemplateBadge"));
        column->addWidget(m_badge);
    }
    m_tree = passive(makeLabel(OrganizeWizardTemplate::cardTree(id, library).join(QLatin1Char('\n')),
                               Font::figures(10.5, Font::Weight::medium), Palette::inkMuted(), this));
    m_tree->setObjectName(QStringLiteral("organizeTemplateTree"));
    // Ignoring the width hint keeps a long folder line from demanding more room than the fixed
    // card column gives; the height still follows the number of lines.
    m_tree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_tree->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_tree);
    // The animation drives only m_shown, the painted strength of the selection from 0 to 1.
    // m_selected, the checked state and the mark switch at once in setSelected.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

void OrganizeTemplateCard::setSelected(bool selected, bool animated)
{
    // Has to be read before m_selected is overwritten, as it decides below whether anything needs
    // to be animated or repainted.
    const bool changed = selected != m_selected;
    m_selected = selected;
    setChecked(selected);
    m_mark->set(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                selected ? Palette::accent() : Palette::inkFaint());
    // A repeated call with the same value leaves a running animation alone instead of starting it
    // again.
    if (!changed)
        return;
    const double to = selected ? 1.0 : 0.0;
    if (!animated) {
        // Stopped before m_shown is set, since a further tick would overwrite the final value.
        m_animation.stop();
        m_shown = to;
        update();
        return;
    }
    // Starts from the strength shown now, not from the opposite end. A card deselected when it has
    // reached 0.4 fades from 0.4 to 0 without first jumping to 1.
    Motion::run(m_animation, Motion::pick(Motion::quick), m_shown, to);
}

QString OrganizeTemplateCard::markSymbol() const
{
    return m_mark->name();
}

void OrganizeTemplateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.setPen(Qt::NoPen);
    // Fill and border both follow m_shown: at 0 the card has the plain well colour and no border,
    // at 1 the full accent tint and an opaque accent border.
    painter.setBrush(Palette::blend(Palette::well(), Palette::accentTint(), m_shown));
    painter.drawPath(roundedShape(area, 12));
    if (m_shown > 0)
        strokeInside(painter, area, 12, Palette::withOpacity(Palette::accent(), m_shown), 1.5);
    // The focus ring lies 2 pixels inside the card edge, and its radius is smaller by the same 2
    // (12 to 10), so its corners run parallel to the outer border and both stay visible on a
    // selected card.
    if (hasFocus())
        strokeInside(painter, area.adjusted(2, 2, -2, -2), 10, Palette::withOpacity(Palette::accent(), 0.5), 1);
}

// ---- texts -------------------------------------------------------------------------------

QStringList OrganizeWizardTemplate::cardTree(TemplateID id, const std::optional<QString>& library)
{
    // A tree with fewer lines than the limit comes back whole, as mid stops at the end of the
    // list.
    return kelvast::OrganizeLayout(id, given(library)).tree().mid(0, treeLines);
}

QString OrganizeWizardTemplate::shownRulePath(const QString& path, const std::optional<QString>& library)
{
    const std::optional<QString> name = given(library);
    if (!name)
        return path;
    QString shown = path;
    // Replaces each occurrence, and only where the slash follows. With the library "Fotos",
    // "Bibliothek/2024/" becomes "Fotos/2024/", while a bare "Bibliothek" stays as it is.
    shown.replace(QStringLiteral("Bibliothek/"), *name + QLatin1Char('/'));
    return shown;
}

QString OrganizeWizardTemplate::lockLine(const QString& library)
{
    // Inserts the name unchecked, so it expects a non-empty one; buildDetail calls it only when
    // m_library is set.
    return QStringLiteral("„") + library
        + QStringLiteral("“ ist deine Bibliothek. Sie bleibt, wo sie ist; innen wird sie nach Jahr und ")
        + QStringLiteral("Abenteuer geordnet.");
}

// ---- the step ----------------------------------------------------------------------------

OrganizeWizardTemplate::OrganizeWizardTemplate(TemplateID templateID, TemplateID recommended,
                                               std::optional<QString> library, std::optional<Plan> plan,
                                               QList<kelvast::OrganizePlace> places, QWidget* parent)
    : QWidget(parent), m_templateID(templateID), m_recommended(recommended), m_library(given(library)),
      m_plan(std::move(plan)), m_places(std::move(places))
{
    setObjectName(QStringLiteral("organizeWizardTemplate"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    auto* cardColumn = new QWidget(this);
    cardColumn->setFixedWidth(cardColumnWidth);
    auto* cards = new QVBoxLayout(cardColumn);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    for (const TemplateID id : kelvast::OrganizeTemplate::allIds()) {
        auto* card = new OrganizeTemplateCard(id, id == m_recommended, m_library, cardColumn);
        // The first selection is set without animation, so the step opens with the chosen card
        // already in its final look.
        card->setSelected(id == m_templateID, false);
        // The id is captured by value because the loop variable is gone by the time of the click.
        connect(card, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        cards->addWidget(card);
        m_cards.append(card);
    }
    cards->addStretch(1);
    row->addWidget(cardColumn, 0, Qt::AlignTop);

    // Must exist before buildDetail runs at the end of the constructor, which parents the
    // explanation to it and installs it there.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("organizeTemplateDetail"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always present keeps the text width constant, so labels don't wrap anew when a
    // section grows or shrinks past the visible height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // An opaque viewport: while the step fades in, a see-through one shows
    // what the step before left in the window's backing store.
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    Palette::fillWithPaper(m_scroll->viewport());
    row->addWidget(m_scroll, 1);
    buildDetail();
}

void OrganizeWizardTemplate::choose(TemplateID id)
{
    // The same card again writes the same value: nothing changes.
    emit templateIDChosen(id);
}

void OrganizeWizardTemplate::setTemplateID(TemplateID id)
{
    // Without this test, a click on the card already chosen could tear down the explanation and
    // its preview for nothing.
    if (id == m_templateID)
        return;
    // Stored before the rebuild, as buildDetail and buildFolders read the template from this
    // member.
    m_templateID = id;
    for (OrganizeTemplateCard* card : std::as_const(m_cards))
        card->setSelected(card->templateId() == id, true);
    // Uses the plan held at this moment. If another one follows through setPlan, the preview made
    // here takes its examples, because it already belongs to the new template.
    buildDetail();
}

void OrganizeWizardTemplate::setPlan(const std::optional<Plan>& plan)
{
    if (plan == m_plan)
        return;
    m_plan = plan;
    // While the template stays, its preview stays too and takes the new
    // examples; otherwise the section is made anew.
    if (m_preview && m_previewTemplate == m_templateID && m_plan) {
        const QList<kelvast::OrganizeCleanup::Action> examples = m_plan->examples(exampleLimit);
        // With no examples left, the preview can't stay: control falls through to buildFolders,
        // which shows the line that nothing moves. A plan that was taken away ends there too and
        // brings the spinner back.
        if (!examples.isEmpty()) {
            m_preview->setExamples(examples);
            return;
        }
    }
    buildFolders();
}

void OrganizeWizardTemplate::buildDetail()
{
    // Deleting the old explanation deletes its children as well. The QPointer members among them
    // become null by themselves; plain pointers such as m_lock don't and are reset by hand. On the
    // first call the pointer is null and the delete does nothing.
    delete m_detail;
    m_ruleRows.clear();
    m_lock = nullptr;
    const kelvast::OrganizeTemplate& layout = kelvast::OrganizeTemplate::of(m_templateID);
    auto* detail = new QWidget(m_scroll);
    m_detail = detail;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(18);

    m_audience = makeLabel(layout.audience(), Font::text(15, Font::Weight::semibold), Palette::ink(), detail);
    m_audience->setObjectName(QStringLiteral("organizeTemplateAudience"));
    m_audience->setWordWrap(true);
    column->addWidget(m_audience);

    auto* rules = new QWidget(detail);
    auto* rulesColumn = new QVBoxLayout(rules);
    rulesColumn->setContentsMargins(0, 0, 0, 0);
    rulesColumn->setSpacing(0);
    QLabel* rulesTitle = makeLabel(QStringLiteral("Was wohin gehört"), Font::text(12, Font::Weight::semibold),
                                   Palette::inkMuted(), rules);
    rulesTitle->setAccessibleDescription(QStringLiteral("Überschrift"));
    rulesColumn->addWidget(rulesTitle);
    rulesColumn->addSpacing(8);
    const QList<kelvast::OrganizeTemplate::Rule>& list = layout.rules();
    // The check for an empty list is needed because last() must not be called on one.
    const QString lastWhat = list.isEmpty() ? QString() : list.last().what;
    for (const kelvast::OrganizeTemplate::Rule& rule : list) {
        auto* line = new QWidget(rules);
        line->setObjectName(QStringLiteral("organizeTemplateRule"));
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 7, 0, 7);
        lineRow->setSpacing(12);
        QLabel* what = makeLabel(rule.what, Font::text(13, Font::Weight::semibold), Palette::ink(), line);
        // One fixed width for the left column makes the paths of all rows begin at the same x
        // position.
        what->setFixedWidth(150);
        what->setWordWrap(true);
        lineRow->addWidget(what, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        const QString path = shownRulePath(rule.path, m_library);
        QLabel* pathLabel = makeLabel(path, Font::figures(12, Font::Weight::semibold), Palette::accent(), line);
        pathLabel->setWordWrap(true);
        texts->addWidget(pathLabel);
        QLabel* why = makeLabel(rule.why, Font::text(12), Palette::inkMuted(), line);
        why->setWordWrap(true);
        texts->addWidget(why);
        lineRow->addLayout(texts, 1);
        rulesColumn->addWidget(line);
        // Lines separate the rows, so the last one gets none: rules A, B and C have a line below A
        // and below B. Rows are told apart by their what text, not by position.
        const bool hairline = rule.what != lastWhat;
        if (hairline)
            rulesColumn->addWidget(new HairlineRule(rules));
        m_ruleRows.append(RuleRow{rule.what, path, hairline});
    }
    column->addWidget(rules);

    auto* folders = new QWidget(detail);
    auto* foldersColumn = new QVBoxLayout(folders);
    foldersColumn->setContentsMargins(0, 0, 0, 0);
    foldersColumn->setSpacing(8);
    QLabel* foldersTitle = makeLabel(QStringLiteral("An deinen Ordnern"), Font::text(12, Font::Weight::semibold),
                                     Palette::inkMuted(), folders);
    foldersTitle->setAccessibleDescription(QStringLiteral("Überschrift"));
    foldersColumn->addWidget(foldersTitle);
    // This layout outlives the section put into it, which lets buildFolders swap the content while
    // title, rules and scroll area stay untouched.
    m_foldersSlot = new QVBoxLayout;
    m_foldersSlot->setContentsMargins(0, 0, 0, 0);
    foldersColumn->addLayout(m_foldersSlot);
    column->addWidget(folders);

    if (m_library) {
        auto* lock = new QWidget(detail);
        auto* lockRow = new QHBoxLayout(lock);
        lockRow->setContentsMargins(0, 0, 0, 0);
        lockRow->setSpacing(6);
        lockRow->addWidget(new SymbolGlyph(QStringLiteral("lock.fill"), 11, Palette::inkMuted(), QSize(14, 14), lock),
                           0, Qt::AlignTop);
        m_lock = makeLabel(lockLine(*m_library), Font::text(12), Palette::inkMuted(), lock);
        m_lock->setObjectName(QStringLiteral("organizeTemplateLock"));
        m_lock->setWordWrap(true);
        lockRow->addWidget(m_lock, 1);
        column->addWidget(lock);
    }
    column->addStretch(1);
    m_preview = nullptr;
    m_previewTemplate.reset();
    // Needs m_detail as parent and m_foldersSlot as target, so it can run only after both are set.
    buildFolders();
    // Installed last, once its layout is complete; the scroll area takes ownership of the widget.
    m_scroll->setWidget(detail);
}

void OrganizeWizardTemplate::buildFolders()
{
    // Deleting the widget also takes it out of the slot layout. After a fresh buildDetail it is
    // already gone with its parent and the pointer is null.
    delete m_folders;
    m_preview = nullptr;
    m_previewTemplate.reset();
    m_calculating = nullptr;
    m_nothing = nullptr;
    auto* folders = new QWidget(m_detail);
    m_folders = folders;
    auto* column = new QVBoxLayout(folders);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Exactly one of three contents results: the spinner without a plan, a sentence for a plan
    // without examples, or the preview. The matching member is set and the other two stay null.
    if (!m_plan) {
        auto* calculating = new QWidget(folders);
        calculating->setObjectName(QStringLiteral("organizeTemplateCalculating"));
        auto* row = new QHBoxLayout(calculating);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ActivitySpinner(12, calculating));
        row->addWidget(makeLabel(QStringLiteral("Rechnet …"), Font::text(12), Palette::inkMuted(), calculating));
        row->addStretch(1);
        column->addWidget(calculating);
        m_calculating = calculating;
    } else {
        const QList<kelvast::OrganizeCleanup::Action> examples = m_plan->examples(exampleLimit);
        if (examples.isEmpty()) {
            m_nothing = makeLabel(QStringLiteral("Deine Ordner liegen schon so. Es zieht nichts um."), Font::text(13),
                                  Palette::inkMuted(), folders);
            m_nothing->setObjectName(QStringLiteral("organizeTemplateNothing"));
            m_nothing->setWordWrap(true);
            column->addWidget(m_nothing);
        } else {
            m_preview = new OrganizeMovePreview(examples, m_places, m_library, folders);
            // Remembers which template the preview was built for; setPlan compares this with the
            // current one before it reuses the preview.
            m_previewTemplate = m_templateID;
            column->addWidget(m_preview);
        }
    }
    m_foldersSlot->addWidget(folders);
}

} // namespace quorvel
