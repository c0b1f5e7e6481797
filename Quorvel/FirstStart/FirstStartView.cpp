/*
 * Shows the first start as a stepper sheet in the middle of a paper background, with pages for old
 * data, old settings and folder access and a summary at the end. The state lives in the
 * FirstStartFlow: clicks and step moves call the flow, and its `changed` signal brings the result
 * back. Two listeners answer that signal: the view brings the sheet's trail and busy state up to
 * date, and a page rebuilds its own content. A page therefore stores no answers, apart from the
 * last shown choice, which it needs to animate the cards.
 */
#include "Quorvel/FirstStart/FirstStartView.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_firststartview {

constexpr double explanationSize = 15;
constexpr double detailSize = 13;
// Also enters folderNameRoom below, so a wider symbol shortens the room for the folder's name by
// the same amount.
constexpr int symbolSide = 22;
/// What the sheet's body leaves for a folder's name beside its symbol.
constexpr int folderNameRoom = int(FirstStartView::sheetWidth) - 2 * 56 - symbolSide - 10;

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = makeLabel(text, Font::text(explanationSize), Palette::inkMuted(), parent);
    label->setObjectName(QStringLiteral("explanation"));
    label->setWordWrap(true);
    return label;
}

// The symbol's name doubles as the accessible name, so the picture is not silent to assistive
// tools. The fixed size keeps the text beside it in place even when the icon yields a smaller
// pixmap.
QLabel* symbolLabel(const QString& symbol, const QColor& colour, int side, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("symbol"));
    icon->setAccessibleName(symbol);
    icon->setPixmap(Symbols::icon(symbol, colour, side).pixmap(side));
    icon->setFixedSize(side, side);
    return icon;
}

/// A green line with a check mark: what a step has done.
QWidget* confirmation(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top so that the mark stays beside the first line when the text wraps; the
    // label's stretch of 1 gives it the rest of the row to wrap in.
    row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), Palette::ok(), 17, box), 0, Qt::AlignTop);
    auto* label = makeLabel(text, Font::text(explanationSize, Font::Weight::medium), Palette::ok(), box);
    label->setObjectName(QStringLiteral("confirmation"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

/// A file or folder title with a grey detail line below it and a grey
/// symbol before it.
QWidget* titledRow(const QString& title, const QString& detail, const QString& symbol, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(symbolLabel(symbol, Palette::inkMuted(), symbolSide, box), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = makeLabel(title, Font::text(explanationSize, Font::Weight::semibold), Palette::ink(), box);
    // The folder page gives its name label the same object name, so a lookup by "placeTitle" finds
    // the title on either kind of page.
    titleLabel->setObjectName(QStringLiteral("placeTitle"));
    texts->addWidget(titleLabel);
    auto* detailLabel = makeLabel(detail, Font::text(detailSize), Palette::inkMuted(), box);
    detailLabel->setObjectName(QStringLiteral("placeDetail"));
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    return box;
}

/// The hint above a folder: what the system shows next, in this system's words.
QString folderHint(FirstStartFlow::Step step)
{
    using Step = FirstStartFlow::Step;
    QString hint = kelvast::PlatformWords::word(QStringLiteral("macOS"));
    // The word opens the sentence, so its first letter is raised: "macOS" would become "MacOS
    // zeigt gleich den Ordner." An empty word has no character 0 to write to, hence the check.
    if (!hint.isEmpty())
        hint[0] = hint[0].toUpper();
    hint += QStringLiteral(" zeigt gleich den Ordner. Klick dort auf „Erlauben“.");
    switch (step) {
    case Step::library:
        return hint + QStringLiteral(" Nimmst du die ganze Platte, gilt das auch für ein Backup darauf.");
    case Step::backup:
        return hint + QStringLiteral(" Quorvel legt dort nur dazu und löscht nie.");
    case Step::exports:
        return hint + QStringLiteral(" Quorvel liest dort nur deine Fassungen aus Lightroom oder DaVinci.");
    // These two steps have no folder page. They are listed instead of a default label, so that a
    // compiler can warn here when a step is added to the enum.
    case Step::data:
    case Step::settings:
        break;
    }
    return hint;
}

QString folderSymbol(FirstStartFlow::Step step)
{
    using Step = FirstStartFlow::Step;
    switch (step) {
    case Step::library:
        return QStringLiteral("externaldrive.fill");
    case Step::backup:
        return QStringLiteral("externaldrive.badge.checkmark");
    case Step::exports:
        return QStringLiteral("tray.and.arrow.down");
    case Step::data:
    case Step::settings:
        break;
    }
    return QStringLiteral("folder");
}

/// One page of the sheet: a step's page with the problem line under it, or
/// the summary. It builds itself again whenever the flow changes; the
/// sheet replaces it when the position moves.
class FirstStartPage : public QWidget {
public:
    // Without a step the page is the summary. The step stays fixed for the page's life; only the
    // content below it changes with the flow.
    FirstStartPage(FirstStartFlow* flow, std::optional<FirstStartFlow::Step> step, QWidget* parent)
        : QWidget(parent), m_flow(flow), m_step(step)
    {
        setObjectName(step ? QStringLiteral("page-") + kelvast::FirstStartPlan::toString(*step)
                           : QStringLiteral("summary"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        // The page is the connection's receiver, so the connection ends when the sheet drops the
        // page. The signal reports changes only, which is why the first build is called directly.
        connect(flow, &FirstStartFlow::changed, this, &FirstStartPage::rebuild);
        rebuild();
    }

private:
    using Step = FirstStartFlow::Step;
    using DataChoice = FirstStartFlow::DataChoice;

    // Throws the whole content away and builds it anew from the flow's present state, so no widget
    // has to be updated in place. Anything a page builds must hang below m_inner, or it would
    // survive the next build and pile up.
    void rebuild()
    {
        // The pointer reads null once the flow is destroyed; the page then keeps its last content.
        if (!m_flow)
            return;
        if (m_inner) {
            m_layout->removeWidget(m_inner);
            // The rebuild may run inside the click of a button that sits in the old content, for
            // example when granting a folder changes the flow. Deleting at once would destroy that
            // button while it is still emitting, so the deletion waits for the event loop, and
            // hiding keeps the old content from showing through until then.
            m_inner->hide();
            m_inner->deleteLater();
        }
        m_inner = new QWidget(this);
        auto* column = new QVBoxLayout(m_inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        if (!m_step) {
            addSummary(column);
        } else {
            switch (*m_step) {
            case Step::data:
                addDataPage(column);
                break;
            case Step::settings:
                addSettingsPage(column);
                break;
            case Step::library:
            case Step::backup:
            case Step::exports:
                addFolderPage(column);
                break;
            }
            // A message stays until an action clears or replaces it.
            if (const std::optional<QString>& problem = m_flow->problem())
                column->addWidget(problemLine(*problem));
        }
        m_layout->addWidget(m_inner);
        // A child created under a parent that is already visible does not appear with it. During
        // construction the page is not visible yet, and showing the page later shows this child
        // too.
        if (isVisible())
            m_inner->show();
        // Stored only after the pages are built, because card() compares the choice shown before
        // with the flow's present one. Moving this line up would make both equal and the cards
        // would jump without animation.
        m_shownChoice = m_flow->choice();
    }

    // Belongs to m_inner, so the next rebuild removes it along with the rest; a problem the flow
    // has cleared needs no handling of its own.
    QWidget* problemLine(const QString& text)
    {
        auto* box = new QWidget(m_inner);
        box->setObjectName(QStringLiteral("problemLine"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(6);
        row->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), Palette::alert(), 14, box), 0,
                       Qt::AlignTop);
        auto* label = makeLabel(text, Font::text(detailSize), Palette::alert(), box);
        label->setObjectName(QStringLiteral("problem"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        return box;
    }

    // Has two states, told apart by the flow's report. Without one it offers the two answers, with
    // a progress row while the flow is busy; with one it shows the result and no longer offers the
    // cards.
    void addDataPage(QVBoxLayout* column)
    {
        const FirstStartFlow& flow = *m_flow;
        column->addWidget(explanation(
            QStringLiteral("Quorvel kopiert den Ordner „Brevlin“ und prüft jede Datei. Er bleibt, wie er ist."),
            m_inner));
        column->addWidget(titledRow(kelvast::DataTakeover::folderName(),
                                    QStringLiteral("Benutzerordner › Library › Application Support"),
                                    QStringLiteral("tray.full"), m_inner));
        if (!flow.report()) {
            auto* cards = new QWidget(m_inner);
            auto* grid = new ChoiceGrid(260, cards);
            auto* takeOver = card(QStringLiteral("takeOver"), QStringLiteral("Daten übernehmen"),
                                  QStringLiteral("Kopiert und prüft deine bisherigen Daten."),
                                  QStringLiteral("tray.and.arrow.down.fill"), DataChoice::takeOver, cards);
            auto* fresh = card(QStringLiteral("fresh"), QStringLiteral("Neu anfangen"),
                               QStringLiteral("Ohne die bisherigen Daten und Einstellungen. Der alte Ordner bleibt "
                                              "liegen."),
                               QStringLiteral("sparkles"), DataChoice::fresh, cards);
            grid->addWidget(takeOver);
            grid->addWidget(fresh);
            column->addWidget(cards);
            if (flow.isBusy()) {
                auto* busy = new QWidget(m_inner);
                busy->setObjectName(QStringLiteral("busyRow"));
                auto* row = new QHBoxLayout(busy);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(8);
                auto* spinner = new QProgressBar(busy);
                // Equal minimum and maximum put the bar into its busy mode, which shows movement
                // without a percentage; the page has no progress figure to show.
                spinner->setRange(0, 0);
                spinner->setTextVisible(false);
                spinner->setFixedSize(40, 6);
                row->addWidget(spinner, 0, Qt::AlignVCenter);
                row->addWidget(makeLabel(QStringLiteral("Quorvel kopiert und prüft jede Datei …"),
                                         Font::text(detailSize), Palette::inkMuted(), busy),
                               0, Qt::AlignVCenter);
                row->addStretch(1);
                column->addWidget(busy);
            }
            return;
        }
        column->addWidget(confirmation(QStringLiteral("Übernommen: ")
                                           + kelvast::GermanFormat::number(flow.report()->files)
                                           + QStringLiteral(" Dateien. Der alte Ordner ist unverändert."),
                                       m_inner));
        // An import that has happened wins over the missing notice. When neither holds, the page
        // says nothing about settings.
        if (flow.settingsImported()) {
            column->addWidget(confirmation(QStringLiteral("Deine Einstellungen sind mitgekommen."), m_inner));
        } else if (flow.settingsMissing()) {
            auto* missing = new QWidget(m_inner);
            missing->setObjectName(QStringLiteral("settingsMissing"));
            auto* row = new QHBoxLayout(missing);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            row->addWidget(titledRow(QStringLiteral("Einstellungen fehlen noch"),
                                     QStringLiteral("Heimatzeit, Backup und OneDrive, bekannte Karten"),
                                     QStringLiteral("gearshape"), missing),
                           0, Qt::AlignVCenter);
            row->addStretch(1);
            auto* button = new SecondaryButton(QStringLiteral("Übernehmen …"), missing);
            button->setObjectName(QStringLiteral("importSettings"));
            connect(button, &QAbstractButton::clicked, m_flow, &FirstStartFlow::importSettings);
            row->addWidget(button, 0, Qt::AlignVCenter);
            column->addWidget(missing);
        }
    }

    ChoiceCard* card(const QString& name, const QString& title, const QString& detail, const QString& symbol,
                     DataChoice choice, QWidget* parent)
    {
        // The card starts as it was shown before and moves to its new state,
        // so a change of the answer animates.
        auto* shown = new ChoiceCard(title, detail, symbol, m_shownChoice == choice, 96, nullptr, parent);
        shown->setObjectName(name);
        shown->setSelected(m_flow->choice() == choice);
        // Keeps the answer from being changed by a click while the flow works on it.
        shown->setEnabled(!m_flow->isBusy());
        // Captures the weak flow pointer and not the page, because choosing may rebuild the
        // content this card belongs to. The flow is also the receiver, so the connection ends with
        // it.
        connect(shown, &QAbstractButton::clicked, m_flow, [flow = m_flow, choice] {
            if (flow)
                flow->choose(choice);
        });
        return shown;
    }

    void addSettingsPage(QVBoxLayout* column)
    {
        column->addWidget(explanation(
            QStringLiteral(
                "Heimatzeit, Backup und bekannte Karten liegen in einer eigenen Datei. Sie ist schon markiert."),
            m_inner));
        // Looked up again at each build. The title row shows the bare file name without its path;
        // with no file found the title stays empty.
        const std::optional<QString> file = AppBoot::oldPreferencesFile();
        column->addWidget(titledRow(file ? QFileInfo(*file).fileName() : QString(),
                                    QStringLiteral("Benutzerordner › Library › Preferences"),
                                    QStringLiteral("gearshape"), m_inner));
        // Once imported, the confirmation takes the button's place, so this page does not offer
        // the import twice.
        if (m_flow->settingsImported()) {
            column->addWidget(confirmation(QStringLiteral("Übernommen. Die alte Datei ist unverändert."), m_inner));
            return;
        }
        auto* button = new SecondaryButton(QStringLiteral("Einstellungen übernehmen …"), m_inner);
        button->setObjectName(QStringLiteral("importSettings"));
        connect(button, &QAbstractButton::clicked, m_flow, &FirstStartFlow::importSettings);
        column->addWidget(button, 0, Qt::AlignLeft);
    }

    // Serves library, backup and exports alike: the step picks the hint, the symbol and the place,
    // and the rest is shared.
    void addFolderPage(QVBoxLayout* column)
    {
        const QList<AccessPlace>& places = m_flow->places();
        const Step step = *m_step;
        const auto found = std::find_if(places.cbegin(), places.cend(),
                                        [step](const AccessPlace& place) { return place.step == step; });
        // The flow may hold no place for this step. The page then stays empty, apart from a
        // problem line that rebuild() adds.
        if (found == places.cend())
            return;
        // A copy, because the click handler below keeps the place beyond this call, when a
        // reference into the flow's list might no longer be valid.
        const AccessPlace place = *found;
        column->addWidget(explanation(folderHint(step), m_inner));

        auto* folder = new QWidget(m_inner);
        auto* row = new QHBoxLayout(folder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(symbolLabel(folderSymbol(step), Palette::inkMuted(), symbolSide, folder), 0, Qt::AlignVCenter);
        const QString label = placeLabel(place.url);
        // Created without text because the shortening below measures with the label's own font,
        // which has to exist first.
        auto* name = makeLabel(QString(), Font::text(explanationSize, Font::Weight::semibold), Palette::ink(), folder);
        name->setObjectName(QStringLiteral("placeTitle"));
        // Cut in the middle, so the beginning and the end of a long name both stay readable. The
        // room is the sheet's width less 2 × 56 + 22 + 10 = 144 pixels; the 22 and the 10 are this
        // row's symbol and spacing, so changing either here means changing the constant. The full
        // name remains in the tooltip and the accessible name.
        name->setText(
            QFontMetrics(name->font()).elidedText(label, Qt::ElideMiddle, detail_firststartview::folderNameRoom));
        name->setToolTip(label);
        name->setAccessibleName(label);
        row->addWidget(name, 1, Qt::AlignVCenter);
        column->addWidget(folder);

        // A granted step shows the confirmation and leaves out the button, so access is asked for
        // until the flow lists the step as granted.
        if (m_flow->granted().count(step)) {
            column->addWidget(confirmation(QStringLiteral("Erlaubt."), m_inner));
            return;
        }
        auto* button = new SecondaryButton(QStringLiteral("Zugriff erlauben …"), m_inner);
        button->setObjectName(QStringLiteral("grant"));
        // Hands the flow the place this button was built for, even if the flow's list of places
        // has changed since.
        connect(button, &QAbstractButton::clicked, m_flow, [flow = m_flow, place] {
            if (flow)
                flow->grant(place);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }

    // Takes the rows as the flow gives them, in its order, as pairs of label and value. Their
    // wording is decided in the flow; this page adds only the card's title, subtitle and symbol.
    void addSummary(QVBoxLayout* column)
    {
        QList<SummaryCard::Row> rows;
        for (const auto& [label, value] : m_flow->summaryRows())
            rows.append({label, value, std::nullopt});
        auto* summary =
            new SummaryCard(QStringLiteral("Quorvel"),
                            QStringLiteral("Aus dem ") + kelvast::PlatformWords::word(QStringLiteral("Mac App Store")),
                            QStringLiteral("checkmark.seal.fill"), rows, {}, std::nullopt, m_inner);
        summary->setObjectName(QStringLiteral("summaryCard"));
        column->addWidget(summary);
    }

    // Weak, since the flow is not owned here and may go before the page does.
    QPointer<FirstStartFlow> m_flow;
    std::optional<FirstStartFlow::Step> m_step;
    QVBoxLayout* m_layout;
    // The current content, replaced on each rebuild; null only until the first one.
    QWidget* m_inner = nullptr;
    // The answer the cards showed at the last build, not the current one, which is the flow's.
    std::optional<DataChoice> m_shownChoice;
};

} // namespace detail_firststartview

FirstStartView::FirstStartView(FirstStartFlow* flow, QWidget* parent) : QWidget(parent), m_flow(flow)
{
    setObjectName(QStringLiteral("firstStart"));
    // Paper over the whole window, the sheet in its middle.
    Palette::fillWithPaper(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a flow the sheet gets an empty trail, and none of the connections below are made.
    // The content callback goes through makeContent(), which answers null in that case.
    m_sheet = new StepperSheet(
        QStringLiteral("Quorvel aus dem ") + kelvast::PlatformWords::word(QStringLiteral("Mac App Store")),
        flow ? flow->trail() : kelvast::StepTrail{}, QStringLiteral("Quorvel öffnen"), QStringLiteral("Alles bereit."),
        sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_sheet->heading()->setObjectName(QStringLiteral("question"));
    // The sheet cannot be dismissed and has no problem line of its own.
    m_sheet->setCanCancel(false);
    outer->addWidget(m_sheet, 0, Qt::AlignCenter);
    if (!flow)
        return;
    // Every move of the sheet goes through the flow's guard; the sheet shows
    // only what the flow stored.
    m_sheet->setTrailSetter([this](const kelvast::StepTrail& proposed) {
        // Nothing is set on the sheet here. The flow takes or refuses the proposal, and refresh()
        // carries the stored trail back to the sheet after `changed`.
        if (m_flow)
            m_flow->setTrail(proposed);
    });
    connect(m_sheet, &StepperSheet::finishRequested, flow, &FirstStartFlow::finish);
    connect(flow, &FirstStartFlow::changed, this, &FirstStartView::refresh);
    // The sheet was built with the trail but not with the busy state, and `changed` reports only
    // later changes, so the present state is fetched once by hand.
    refresh();
}

// Turns the sheet's step into a page. No step means the summary, and so does a step that exists
// but is not among those this flow asks for. The page is handed back without a parent, for the
// sheet to place.
QWidget* FirstStartView::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    if (!m_flow)
        return nullptr;
    std::optional<Step> shown;
    if (step) {
        shown = kelvast::FirstStartPlan::stepFromString(step->id);
        // An id of no step shows the summary.
        if (shown && std::find(m_flow->steps().cbegin(), m_flow->steps().cend(), *shown) == m_flow->steps().cend())
            shown.reset();
    }
    return new detail_firststartview::FirstStartPage(m_flow, shown, nullptr);
}

void FirstStartView::refresh()
{
    if (!m_flow)
        return;
    // Passed on only when it differs, because `changed` also fires for things like a busy state or
    // a problem. Those leave the position alone, and the page on show rebuilds itself for them, so
    // it keeps its remembered choice and can animate.
    if (!(m_sheet->trail() == m_flow->trail()))
        m_sheet->setTrail(m_flow->trail());
    m_sheet->setBusy(m_flow->isBusy());
}

} // namespace quorvel
