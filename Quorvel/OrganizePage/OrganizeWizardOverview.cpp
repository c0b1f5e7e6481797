/*
 * Builds the overview step of the organize wizard from an OrganizeRunModel: a plan card with
 * figures and notes, one section per part of the run, and a footer with a warning and a
 * confirmation box. The model holds what is chosen and excluded; the checkboxes write there, and
 * its change signals bring the new state back into the widgets. Signals that can change the kind
 * of view or the controls of a section go to rebuild(), which deletes and recreates header and
 * sections; the others go to refresh() or refreshRun(), which update widgets in place. lookOf()
 * picks one of three looks (calculating, plan, run), and rebuild() must store it before anything
 * else is built. The static functions make the German texts from the model alone, without a
 * widget.
 */
#include "Quorvel/OrganizePage/OrganizeWizardOverview.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/CleanupRow.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/OrganizeViews/OrganizeStateMark.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "library/OrganizeCloudOnly.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::GermanFormat::bytes;
using kelvast::GermanFormat::number;
using Kind = kelvast::OrganizeCleanup::Action::Kind;
using Part = OrganizeWizardOverview::Part;

namespace detail_organizewizardoverview {

// The texts below take their word for the machine from here, so the lookup stands in one place.
QString computer()
{
    return kelvast::PlatformWords::word(QStringLiteral("Mac"));
}

// Only exactly 1 takes the singular; 0 reads "0 Einträge" like any larger count.
QString entries(qint64 n)
{
    return n == 1 ? QStringLiteral("1 Eintrag") : number(n) + QStringLiteral(" Einträge");
}

// "Ordner" is the same word in singular and plural, so only the number changes.
QString folders(qint64 n)
{
    return n == 1 ? QStringLiteral("1 Ordner") : number(n) + QStringLiteral(" Ordner");
}

QString files(qint64 n)
{
    return n == 1 ? QStringLiteral("1 Datei") : number(n) + QStringLiteral(" Dateien");
}

// Joins the pieces of a detail sentence without a final stop, which the callers add. No pieces
// means that the part has entries but all were unticked; a part without entries returns its own
// sentence earlier.
QString fragments(const QStringList& parts)
{
    return parts.isEmpty() ? QStringLiteral("Nichts gewählt") : parts.join(QStringLiteral(", "));
}

// Adds through addSizes() instead of a plain +, as figures() does, so both totals follow the same
// rule. An empty list gives 0.
qint64 sumBytes(const QList<OrganizeWizardOverview::Action>& actions)
{
    qint64 sum = 0;
    for (const auto& action : actions)
        sum = kelvast::OrganizeCleanup::addSizes(sum, action.bytes);
    return sum;
}

// The test is a plain function pointer, so the small predicates below can be passed by name.
qint64 countOf(const QList<OrganizeWizardOverview::Action>& actions, bool (*test)(Kind))
{
    return std::count_if(actions.cbegin(), actions.cend(), [test](const auto& action) { return test(action.kind); });
}

bool isMove(Kind kind)
{
    return kind == Kind::move;
}
bool isNotMove(Kind kind)
{
    return kind != Kind::move;
}
// Two kinds end in the trash: plain entries and duplicates. Both must be listed here, or figures()
// would count one of them as a move.
bool isTrash(Kind kind)
{
    return kind == Kind::trash || kind == Kind::trashDuplicate;
}
// Wider than isMove(): a transfer passes too, so a catalog that is copied over counts among the
// moves in figures().
bool isNotTrash(Kind kind)
{
    return !isTrash(kind);
}

// The list of the part as planned, whether or not the part is chosen and entries are unticked.
// Callers compare it with the filtered lists to tell "nothing there" from "nothing chosen".
// Without a plan it is empty.
QList<OrganizeWizardOverview::Action> fullList(const OrganizeRunModel& model, Part part)
{
    return model.plan() ? kelvast::OrganizeRun::actions(part, *model.plan()) : QList<OrganizeWizardOverview::Action>();
}

/// A red dot before each note of the plan card.
class NoteDot : public QWidget {
public:
    explicit NoteDot(QWidget* parent) : QWidget(parent) { setFixedSize(5, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::signal());
        // The dot is 5 high and starts at 3, so it covers 3 to 8 of the 12 pixels and stays whole
        // inside the fixed size.
        painter.drawEllipse(QRectF(0, 3, 5, 5));
    }
};

/// The plan card: a rounded rectangle with a red edge.
class PlanCard : public QWidget {
public:
    explicit PlanCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The pen is 1.5 wide and drawn centred on the path, so an inset of half of it, 0.75,
        // keeps the edge inside the widget. The radius 11.25 plus that half gives an outer corner
        // of 12.
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 11.25, 11.25);
        painter.setPen(QPen(Palette::signal(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
};

/// Lays the paper colour over a section at 45 %, so that the section shows
/// at 0.55 of its strength (a graphics effect per section would render
/// every section's children through its own offscreen picture, and nested
/// in the sheet's cross-fade they come out faded for good). Clicks go through.
class Veil : public QWidget {
public:
    // The veil lies on top of the section, so without this attribute it would catch the very click
    // that ticks a dimmed part again.
    explicit Veil(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::withOpacity(Palette::paper(), 1.0 - OrganizeWizardOverview::dimmed));
    }
};

/// One part of the run: its head row, its list when open, its accent bar
/// and the hairline under it.
class OverviewSection : public QWidget {
public:
    OverviewSection(OrganizeWizardOverview& overview, Part part, QWidget* parent)
        : QWidget(parent), m_overview(overview), m_part(part)
    {
        OrganizeRunModel& model = overview.m_model;
        const std::optional<OrganizeWizardOverview::State> state = model.state(part);
        // Fixed for the life of the section: it decides between mark and checkbox. A part that
        // gains or loses its state needs a new section, which is why statesChanged leads to
        // rebuild() and not to refresh().
        m_hasState = state.has_value();
        // A snapshot of the plan. It stays right because planChanged recreates the sections.
        m_full = fullList(model, part);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        head->setContentsMargins(0, 0, 0, 0);
        if (m_hasState) {
            m_mark = new OrganizeStateMark(state, this);
            head->addWidget(m_mark, 0, Qt::AlignTop);
        } else {
            m_box = new QCheckBox(this);
            m_box->setAccessibleName(kelvast::OrganizeRun::title(part));
            m_box->setFocusPolicy(Qt::StrongFocus);
            // The handler changes a copy of the model's set and hands it back. The model's
            // chosenChanged signal then refreshes the sections in place, so the box that is still
            // sending its signal is not deleted under itself.
            QObject::connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
                OrganizeRunModel& runModel = m_overview.m_model;
                QSet<Part> chosen = runModel.chosen();
                if (on)
                    chosen.insert(m_part);
                else
                    chosen.remove(m_part);
                runModel.setChosen(chosen);
            });
            head->addWidget(m_box, 0, Qt::AlignTop);
        }
        auto* titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->setContentsMargins(0, 0, 0, 0);
        titles->addWidget(
            makeLabel(kelvast::OrganizeRun::title(part), Font::text(14, Font::Weight::semibold), Palette::ink(), this));
        m_detail = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
        m_detail->setWordWrap(true);
        titles->addWidget(m_detail);
        head->addLayout(titles, 1);
        // The list can be opened only before the run and only when there is something to list;
        // otherwise m_list stays null and refresh() skips it.
        if (!m_hasState && !m_full.isEmpty()) {
            m_list = new LinkButton(QStringLiteral("Liste"), false, this);
            QObject::connect(m_list, &QAbstractButton::clicked, this, [this] { m_overview.toggleList(m_part); });
            head->addWidget(m_list, 0, Qt::AlignTop);
        }
        column->addLayout(head);
        // An empty slot under the head row. openList() puts the rows in and closeList() takes them
        // out, without touching the rest of the section.
        m_listSlot = new QVBoxLayout;
        m_listSlot->setContentsMargins(28, 0, 0, 0);
        m_listSlot->setSpacing(0);
        column->addLayout(m_listSlot);
        m_veil = new Veil(this);
        m_veil->hide();
        // Comes last because it uses the label, the slot and the veil made above. It also reopens
        // the list when this part was open before a rebuild, since m_open lives in the overview
        // and not in the section.
        refresh();
    }

    // Brings the section in line with the model and with m_open. It can be called at any time and
    // repeatedly: it sets states instead of toggling them, and builds or removes the list only on
    // a change.
    void refresh()
    {
        OrganizeRunModel& model = m_overview.m_model;
        const std::optional<OrganizeWizardOverview::State> state = model.state(m_part);
        if (m_mark)
            m_mark->setState(state);
        m_detail->setText(m_overview.partDetail(m_part, state));
        const bool chosen = model.chosen().contains(m_part);
        const bool work = model.hasWork(m_part);
        if (m_box) {
            // Without the blocker, setChecked() would send toggled and write into the model. A
            // part that is chosen but has no work is shown unticked; that would then remove it
            // from the chosen set just by being displayed.
            const QSignalBlocker blocker(m_box);
            m_box->setChecked(chosen && work);
            m_box->setEnabled(work);
        }
        // A part with a state keeps full strength during the run. Before it, a part is dimmed when
        // it is not chosen or has no work.
        m_opacity = !m_hasState && (!chosen || !work) ? OrganizeWizardOverview::dimmed : 1.0;
        m_veil->setVisible(m_opacity < 1.0);
        // isVisibleTo() asks whether the veil would show once the section does. Plain isVisible()
        // is false as long as the window is not on screen, as in the first call from the
        // constructor.
        if (m_veil->isVisibleTo(this)) {
            m_veil->setGeometry(rect());
            m_veil->raise();
        }
        // The bar marks only these three parts, and only while they are chosen, have planned
        // entries and carry no state. Unticking single entries does not remove it, because m_full
        // is the unfiltered list.
        m_accent = !m_hasState && (m_part == Part::catalogs || m_part == Part::library || m_part == Part::sort)
            && chosen && !m_full.isEmpty();
        // m_open holds at most one part, so at most one section finds itself open. Sections with a
        // state never do, which closes the list for the run.
        const bool open = !m_hasState && m_overview.m_open == m_part;
        if (m_list)
            m_list->setText(open ? QStringLiteral("Liste zu") : QStringLiteral("Liste"));
        // Rows that already exist are kept. Ticking an entry leads back here through the model,
        // and rebuilding the list at that point would delete the checkbox whose signal is still
        // running.
        if (open && !m_rows)
            openList();
        else if (!open && m_rows)
            closeList();
        if (m_rows) {
            const QSet<QString>& excluded = model.excluded();
            for (int i = 0; i < m_boxes.size(); ++i) {
                // Blocked for the same reason as the part's box: showing the model's exclusions
                // must not write them back.
                const QSignalBlocker blocker(m_boxes[i]);
                m_boxes[i]->setChecked(!excluded.contains(m_ids[i]));
            }
        }
        // The accent bar and the hairline are painted by hand, so a changed m_accent shows only
        // after a repaint.
        update();
    }

    // Builds one checkbox and one CleanupRow per entry, up to listLimit. The ticks are not set
    // here; refresh() does that right after the call, from the model's exclusions.
    void openList()
    {
        m_rows = new QWidget(this);
        auto* rows = new QVBoxLayout(m_rows);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Entries beyond the limit get no checkbox. They still belong to the part and count in its
        // detail text; the closing line tells how many they are.
        const qsizetype shown = std::min(m_full.size(), OrganizeWizardOverview::listLimit);
        m_boxes.reserve(shown);
        m_ids.reserve(shown);
        for (qsizetype i = 0; i < shown; ++i) {
            const auto& action = m_full[i];
            auto* line = new QWidget(m_rows);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 0, 0, 0);
            lineRow->setSpacing(6);
            auto* box = new QCheckBox(line);
            // Copied for the handler, which runs long after the loop and must not hold on to its
            // local reference.
            const QString id = action.id();
            QObject::connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                OrganizeRunModel& runModel = m_overview.m_model;
                QSet<QString> excluded = runModel.excluded();
                // The model stores what is left out, not what is kept, so a ticked box removes the
                // id and an unticked one adds it.
                if (on)
                    excluded.remove(id);
                else
                    excluded.insert(id);
                runModel.setExcluded(excluded);
            });
            lineRow->addWidget(box);
            auto* row = new CleanupRow(action, m_overview.placeOf(action), line);
            box->setAccessibleName(row->accessibleName());
            lineRow->addWidget(row, 1);
            rows->addWidget(line);
            // m_boxes and m_ids are parallel: the box at index i belongs to the id at index i.
            // refresh() relies on that, so both grow here together and are cleared together.
            m_boxes.append(box);
            m_ids.append(id);
        }
        const QString more = OrganizeWizardOverview::moreLine(m_full.size());
        if (!more.isEmpty()) {
            rows->addSpacing(4);
            m_more = makeLabel(more, Font::text(12), Palette::inkMuted(), m_rows);
            rows->addWidget(m_more);
        }
        m_listSlot->addWidget(m_rows);
    }

    // Deleting the container deletes its rows, checkboxes and the closing line as its children.
    // The pointers to them must go in the same step, and a null m_rows is also the sign that the
    // list is closed.
    void closeList()
    {
        delete m_rows;
        m_rows = nullptr;
        m_more = nullptr;
        m_boxes.clear();
        m_ids.clear();
    }

    OrganizeWizardOverview& m_overview;
    // The fields from here on are read directly by the overview's accessors, such as partBox() and
    // sectionOpacity().
    Part m_part;
    bool m_hasState = false;
    bool m_accent = false;
    QList<OrganizeWizardOverview::Action> m_full;
    QCheckBox* m_box = nullptr;
    OrganizeStateMark* m_mark = nullptr;
    QLabel* m_detail = nullptr;
    LinkButton* m_list = nullptr;
    QVBoxLayout* m_listSlot = nullptr;
    QWidget* m_rows = nullptr;
    QLabel* m_more = nullptr;
    QList<QCheckBox*> m_boxes;
    QStringList m_ids;
    Veil* m_veil = nullptr;
    double m_opacity = 1.0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The veil is in no layout, so it has to follow the size by hand. Raising it again matters
        // when a list opens: the new rows are created above it in the stacking order, and the
        // section's growth leads here.
        m_veil->setGeometry(rect());
        m_veil->raise();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
        // The bar keeps 10 pixels free at the top and bottom: a section 60 high gets a bar of 40.
        // At 20 or less nothing would be left to paint.
        if (m_accent && height() > 20)
            painter.fillRect(QRect(0, 10, 3, height() - 20), Palette::signal());
    }
};

} // namespace detail_organizewizardoverview

using namespace detail_organizewizardoverview;

// ---- texts -----------------------------------------------------------------------

QString OrganizeWizardOverview::partDetail(Part part, const std::optional<State>& state, const OrganizeRunModel& model,
                                           const std::optional<QString>& drive)
{
    // During the run the state replaces the plan text: step 3 of 12 reads "3 von 12 …". Each state
    // returns here, so the texts below appear only for parts without one.
    if (state) {
        switch (state->kind) {
        case State::Kind::running:
            return QString::number(state->current) + QStringLiteral(" von ") + QString::number(state->total)
                + QStringLiteral(" …");
        case State::Kind::waiting:
            return QStringLiteral("Wartet.");
        case State::Kind::done:
            return QStringLiteral("Erledigt.");
        case State::Kind::skipped:
            return QStringLiteral("Übersprungen.");
        }
    }
    // full tells whether the plan has anything for the part, kept what is left after unticked
    // entries. Whether the part itself is chosen plays no role, so an unticked part still says
    // what it would do.
    const QList<Action> full = fullList(model, part);
    const QList<Action> kept = OrganizeRunModel::without(full, model.excluded());
    const QString byteText = bytes(sumBytes(kept));
    const QString placeText = QStringLiteral("„") + drive.value_or(QStringLiteral("der Platte")) + QStringLiteral("“");
    const qint64 count = kept.size();

    switch (part) {
    case Part::folders: {
        const QStringList planned = model.plan() ? model.plan()->folders() : QStringList();
        // Also covers a missing plan, so the lines below may use model.plan() without asking
        // again.
        if (planned.isEmpty())
            return QStringLiteral("Diese Vorlage braucht keine eigenen Ordner.");
        QStringList names;
        // Only the top folder of each path is named, and each once: "A/B", "A/C" and "D" give "A,
        // D". Empty pieces are skipped, and a path of slashes alone yields none, which is why
        // first() is guarded.
        for (const QString& folder : planned) {
            const QStringList pieces = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (!pieces.isEmpty() && !names.contains(pieces.first()))
                names.append(pieces.first());
        }
        QString text = names.join(QStringLiteral(", ")) + QStringLiteral(" auf ") + placeText
            + QStringLiteral(", leer. Was da ist, bleibt.");
        if (model.plan()->layout && model.plan()->layout->library())
            text += QStringLiteral(" „") + *model.plan()->layout->library()
                + QStringLiteral("“ ist deine Bibliothek und bleibt.");
        return text;
    }
    case Part::repair: {
        if (full.isEmpty())
            return QStringLiteral("Keine Reste.");
        const qint64 trashed = countOf(kept, isNotMove);
        const qint64 moved = countOf(kept, isMove);
        QStringList parts;
        if (trashed >= 1)
            parts.append(entries(trashed) + QStringLiteral(" in den Papierkorb, ") + byteText);
        if (moved >= 1)
            parts.append(folders(moved) + QStringLiteral(" an ihren Platz"));
        return fragments(parts) + QStringLiteral(". Falsche Kopien, die gleich auf dem ") + computer()
            + QStringLiteral(" liegen; das Original bleibt. Leere Ordner gehen am Ende weg.");
    }
    case Part::copy:
        if (full.isEmpty())
            return QStringLiteral("Auf dem ") + computer()
                + QStringLiteral(" liegen keine Aufnahmen, die nur dort sind.");
        return folders(count) + QStringLiteral(", ") + byteText
            + QStringLiteral(". Nur Originale aus einer Kamera, jede Kopie geprüft.");
    case Part::mac: {
        // This part can have work without a list of its own, because folders copied in this run
        // count as well. With no entries and 2 copies the sentence starts with "dazu, was dieser
        // Durchlauf kopiert".
        const qsizetype copies = model.actions(Part::copy).size();
        if (full.isEmpty() && copies == 0)
            return QStringLiteral("Auf dem ") + computer() + QStringLiteral(" liegt nichts doppelt.");
        QStringList parts;
        if (!kept.isEmpty())
            parts.append(files(count) + QStringLiteral(", ") + byteText);
        if (copies > 0)
            parts.append(QStringLiteral("dazu, was dieser Durchlauf kopiert"));
        return fragments(parts)
            + QStringLiteral(". In den Papierkorb kommt nur, was Byte für Byte gleich auf der Platte liegt.");
    }
    case Part::trash:
        if (full.isEmpty())
            return QStringLiteral("Kein Datenmüll.");
        return entries(count) + QStringLiteral(", ") + byteText
            + QStringLiteral(", in den Papierkorb. Caches, Proxys, alte Backups, "
                             "Installer, leere Ordner, Doppelte. Resolve und Lightroom bauen Cache und Vorschauen "
                             "neu auf.");
    case Part::catalogs: {
        if (full.isEmpty())
            return QStringLiteral("Kein Katalog liegt am falschen Platz.");
        QString text = entries(count) + QStringLiteral(", ") + byteText
            + QStringLiteral(", nach Lightroom/Katalog, mit Vorschauen. Der Inhalt bleibt, wie er ist.");
        // Looks at the kept entries only, so unticking the transfer also drops the sentence about
        // the copied catalog.
        const bool transfers =
            std::any_of(kept.cbegin(), kept.cend(), [](const Action& action) { return action.kind == Kind::transfer; });
        if (transfers)
            text += QStringLiteral(" Der Katalog vom ") + computer()
                + QStringLiteral(" wird geprüft kopiert, das Original kommt in den Papierkorb.");
        return text;
    }
    case Part::library: {
        if (full.isEmpty())
            return QStringLiteral("Die Bibliothek liegt schon nach Jahr und Abenteuer.");
        // With 3 moves and 2 others the text begins "3 Ordner nach Jahr und Abenteuer, 2 Doppelte
        // in den Papierkorb".
        const qint64 moved = countOf(kept, isMove);
        const qint64 other = countOf(kept, isNotMove);
        QStringList parts;
        if (moved > 0)
            parts.append(folders(moved) + QStringLiteral(" nach Jahr und Abenteuer"));
        if (other == 1)
            parts.append(QStringLiteral("1 Doppelte in den Papierkorb"));
        else if (other > 1)
            parts.append(QString::number(other) + QStringLiteral(" Doppelte in den Papierkorb"));
        return fragments(parts)
            + QStringLiteral(". Gleichnamiges wird zusammengeführt, nie über eine vorhandene Datei.");
    }
    case Part::sort:
        if (full.isEmpty())
            return QStringLiteral("Alles liegt an seinem Platz.");
        return entries(count) + QStringLiteral(" auf derselben Platte, an den Platz der Vorlage.");
    case Part::notes:
        if (full.isEmpty())
            return QStringLiteral("Was nur in OneDrive liegt, hat schon seinen Ordner.");
        return folders(count) + QStringLiteral(" in der Bibliothek, je mit der Notiz „")
            + kelvast::OrganizeCloudOnly::noteName()
            + QStringLiteral("“: wo die Aufnahmen in OneDrive liegen und wie du sie holst. Geladen wird nichts, "
                             "überschrieben nie.");
    case Part::mirror: {
        // Unlike the other parts this one has no list to check; the model decides whether there is
        // work.
        if (!model.hasWork(Part::mirror))
            return QStringLiteral("Nichts nachzuziehen.");
        QStringList names;
        if (model.mirror())
            names.append(QStringLiteral("das Backup"));
        if (model.followsCloud())
            names.append(QStringLiteral("OneDrive"));
        // The followers repeat the moves of the library part, so the count comes from there.
        // Entries of other kinds, such as duplicates, are left out.
        const qint64 moved = countOf(model.actions(Part::library), isMove);
        return folders(moved) + QStringLiteral(": ") + names.join(QStringLiteral(" und "))
            + QStringLiteral(" ziehen dieselben Umzüge nach. Nur verschieben, nichts wird neu kopiert oder gelöscht.");
    }
    }
    // Every case above returns; this only gives the function a value for a part outside the listed
    // ones.
    return {};
}

QString OrganizeWizardOverview::partDetail(Part part, const std::optional<State>& state) const
{
    // The member form fills in the view's own model and drive. The static form does the work and
    // can be used without a view.
    return partDetail(part, state, m_model, m_drive);
}

OrganizeWizardOverview::Figures OrganizeWizardOverview::figures(const OrganizeRunModel& model)
{
    Figures figures;
    // Moves are taken from these four parts and mean whatever does not go to the trash. Copies
    // have their own figure below and are not counted here.
    for (const Part part : {Part::library, Part::catalogs, Part::sort, Part::repair})
        figures.moves += countOf(model.actions(part), isNotTrash);
    // Trash is gathered from all parts. A library part with 3 moves and 1 duplicate therefore adds
    // 3 to the moves and 1 to the trash.
    for (const Part part : kelvast::OrganizeRun::allParts())
        for (const Action& action : model.actions(part))
            if (isTrash(action.kind)) {
                ++figures.trash;
                figures.trashBytes = kelvast::OrganizeCleanup::addSizes(figures.trashBytes, action.bytes);
            }
    figures.copies = model.actions(Part::copy).size();
    return figures;
}

QString OrganizeWizardOverview::movesLabel(qint64 count)
{
    return count == 1 ? QStringLiteral("Ordner zieht um") : QStringLiteral("Ordner ziehen um");
}

std::optional<QString> OrganizeWizardOverview::nothingLine(const OrganizeRunModel& model)
{
    // "0 Ordner ziehen um · 0 in den Papierkorb, Null kB" over a library
    // full of recordings would read as if it were empty.
    if (figures(model) != Figures{})
        return std::nullopt;
    // All figures are zero here. The unfiltered lists tell the two reasons apart: entries in the
    // plan mean that they were deselected, no entries that nothing is left to do.
    const auto parts = kelvast::OrganizeRun::allParts();
    const bool anyWork =
        std::any_of(parts.begin(), parts.end(), [&model](Part part) { return !fullList(model, part).isEmpty(); });
    return anyWork ? QStringLiteral("Nichts gewählt: nichts zieht um, nichts kommt in den Papierkorb.")
                   : QStringLiteral("Alles liegt schon an seinem Platz: nichts zieht um, nichts kommt in den "
                                    "Papierkorb.");
}

QStringList OrganizeWizardOverview::notes(const OrganizeRunModel& model)
{
    // The first three notes always appear, in this order; the ones below are added only when the
    // model has something for them.
    QStringList notes{
        QStringLiteral(
            "Nichts wird gelöscht. Alles lässt sich zurücknehmen, solange der Papierkorb nicht geleert ist."),
        QStringLiteral("Lightroom und DaVinci müssen geschlossen sein. Quorvel prüft das."),
        QStringLiteral("Danach findet Lightroom verschobene Ordner nicht von selbst: „Fehlenden Ordner suchen …“. "
                       "Der Guide kommt am Ende."),
    };
    const qsizetype cloudOnly = model.actions(Part::notes).size();
    if (cloudOnly > 0)
        notes.append((cloudOnly == 1 ? QStringLiteral("1 Ordner, der nur in OneDrive liegt, bekommt")
                                     : QString::number(cloudOnly)
                              + QStringLiteral(" Ordner, die nur in OneDrive liegen, bekommen"))
                     + QStringLiteral(" in der Bibliothek einen Ordner mit Notiz. Geladen wird nichts."));
    if (model.hasWork(Part::mirror)) {
        QStringList names;
        if (model.mirror())
            names.append(QStringLiteral("Das Backup"));
        if (model.followsCloud())
            names.append(QStringLiteral("OneDrive"));
        notes.append(names.join(QStringLiteral(" und "))
                     + QStringLiteral(" ziehen mit: dieselben Ordner, nur verschoben, nichts neu kopiert."));
    }
    return notes;
}

QString OrganizeWizardOverview::editorWarning(const QStringList& names)
{
    // An empty text is the sign for refreshWarning() to hide the label. Two names A and B give
    // "Erst A und B beenden, …".
    if (names.isEmpty())
        return {};
    // The opening word: the programs are to be closed first.
    return QStringLiteral("Erst ") + names.join(QStringLiteral(" und "))
        + QStringLiteral(" beenden, sonst arbeitet das Programm gerade an diesen Dateien.");
}

QString OrganizeWizardOverview::moreLine(qsizetype count)
{
    // Up to and including the limit the list is complete and needs no closing line. With three
    // entries more it reads "und 3 weitere".
    if (count <= listLimit)
        return {};
    return QStringLiteral("und ") + number(count - listLimit) + QStringLiteral(" weitere");
}

// ---- the view ----------------------------------------------------------------------

OrganizeWizardOverview::OrganizeWizardOverview(OrganizeRunModel& model, QList<kelvast::OrganizePlace> places,
                                               std::optional<QString> drive, bool confirmed, Editors editors,
                                               QWidget* parent)
    : QWidget(parent), m_model(model), m_places(std::move(places)), m_drive(std::move(drive)), m_confirmed(confirmed),
      m_editorsOf(std::move(editors))
{
    setObjectName(QStringLiteral("organizeWizardOverview"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // Header and body each get a slot in the column, so rebuild() can replace their content while
    // the order on screen stays header, body, footer.
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_headerSlot);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_bodySlot, 1);
    m_footer = new QWidget(this);
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(12);
    m_warning = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::alert(), m_footer);
    m_warning->setObjectName(QStringLiteral("organizeEditorWarning"));
    m_warning->setWordWrap(true);
    footer->addWidget(m_warning);
    m_confirmation = new QCheckBox(QStringLiteral("Ich habe es gelesen. Meine Fotos sind gesichert."), m_footer);
    m_confirmation->setObjectName(QStringLiteral("organizeConfirmation"));
    m_confirmation->setFont(Font::text(14));
    // Set before the connection is made, so the starting value does not run through setConfirmed()
    // and is not announced as a change.
    m_confirmation->setChecked(m_confirmed);
    connect(m_confirmation, &QCheckBox::toggled, this, &OrganizeWizardOverview::setConfirmed);
    footer->addWidget(m_confirmation);
    m_column->addWidget(m_footer);

    // These four can change the look or swap a section's checkbox for a state mark, so everything
    // is built anew. The signals sent when a user ticks a box must stay with refresh() below: a
    // rebuild would delete that box during its own signal.
    connect(&m_model, &OrganizeRunModel::planChanged, this, &OrganizeWizardOverview::rebuild);
    connect(&m_model, &OrganizeRunModel::isRunningChanged, this, &OrganizeWizardOverview::rebuild);
    connect(&m_model, &OrganizeRunModel::resultChanged, this, &OrganizeWizardOverview::rebuild);
    connect(&m_model, &OrganizeRunModel::statesChanged, this, &OrganizeWizardOverview::rebuild);
    connect(&m_model, &OrganizeRunModel::chosenChanged, this, &OrganizeWizardOverview::refresh);
    connect(&m_model, &OrganizeRunModel::excludedChanged, this, &OrganizeWizardOverview::refresh);
    connect(&m_model, &OrganizeRunModel::mirrorChanged, this, &OrganizeWizardOverview::refresh);
    connect(&m_model, &OrganizeRunModel::followsCloudChanged, this, &OrganizeWizardOverview::refresh);
    // These two touch only the header of the run, so the sections are left alone while the run
    // reports its progress.
    connect(&m_model, &OrganizeRunModel::currentChanged, this, &OrganizeWizardOverview::refreshRun);
    connect(&m_model, &OrganizeRunModel::startScoreChanged, this, &OrganizeWizardOverview::refreshRun);
    rebuild();
}

OrganizeWizardOverview::~OrganizeWizardOverview() = default;

OrganizeWizardOverview::Look OrganizeWizardOverview::lookOf() const
{
    // Asked before the plan, which may still be there during a run. A result keeps the run look
    // after the run has ended, so the plan card does not come back by itself.
    if (m_model.isRunning() || m_model.result())
        return Look::run;
    return m_model.plan() ? Look::plan : Look::calculating;
}

std::optional<kelvast::OrganizePlace> OrganizeWizardOverview::placeOf(const Action& action) const
{
    // The first place with the same root wins. Without a match the row is built with no place.
    for (const kelvast::OrganizePlace& place : m_places)
        if (place.root == action.place)
            return place;
    return std::nullopt;
}

void OrganizeWizardOverview::setConfirmed(bool confirmed)
{
    // Reached both from the checkbox and from callers. The comparison ends the round trip and
    // keeps confirmedChanged from being sent when nothing changed.
    if (confirmed == m_confirmed)
        return;
    m_confirmed = confirmed;
    {
        // For callers other than the checkbox: the box follows the value without sending toggled,
        // which is connected to this very function.
        const QSignalBlocker blocker(m_confirmation);
        m_confirmation->setChecked(confirmed);
    }
    // The warning is read again whenever the step changes.
    refreshWarning();
    emit confirmedChanged(confirmed);
}

void OrganizeWizardOverview::toggleList(Part part)
{
    // A second click on the open part closes it; a click on another part moves the opening there.
    // An empty m_open equals no part.
    m_open = m_open == part ? std::nullopt : std::optional<Part>(part);
    // All sections are refreshed, not just the clicked one, because the section that was open
    // until now has to close its list.
    for (OverviewSection* section : std::as_const(m_sections))
        section->refresh();
}

void OrganizeWizardOverview::refreshEditors()
{
    // Nothing here reports when an editor starts or quits, so the names are only as fresh as the
    // last call. This lets a caller ask again without any change in the model.
    refreshWarning();
}

void OrganizeWizardOverview::refreshWarning()
{
    // Warning and confirmation belong to the time before the run; once it has started the whole
    // footer goes and the editors are no longer asked for.
    const bool before = m_look != Look::run;
    m_footer->setVisible(before);
    if (!before)
        return;
    // The callback may be empty; calling an empty std::function would throw. No names then means
    // no warning.
    m_editorNames = m_editorsOf ? m_editorsOf() : QStringList();
    const QString text = editorWarning(m_editorNames);
    m_warning->setText(text);
    m_warning->setVisible(!text.isEmpty());
}

void OrganizeWizardOverview::rebuild()
{
    // The look has to be set first: header, sections and footer all decide by m_look what to show.
    m_look = lookOf();
    buildHeader();
    buildSections();
    refreshWarning();
}

void OrganizeWizardOverview::refresh()
{
    refreshCard();
    for (OverviewSection* section : std::as_const(m_sections))
        section->refresh();
    refreshWarning();
}

void OrganizeWizardOverview::buildHeader()
{
    delete m_card;
    delete m_runHeader;
    // These pointed to children of the card or run header just deleted. They are reset for every
    // look, because refreshRun() takes a null m_ring or m_current as "not in the run look".
    m_figureNumbers.clear();
    m_figureLabels.clear();
    m_figures.clear();
    m_copiesFigure = nullptr;
    m_nothing = nullptr;
    m_notes = nullptr;
    // Must be emptied along with the card. Otherwise refreshCard() would find the same texts as
    // before, return early and leave the new card without notes.
    m_shownNotes.clear();
    m_ring = nullptr;
    m_current = nullptr;
    if (m_look == Look::run) {
        m_runHeader = new QWidget(this);
        m_runHeader->setObjectName(QStringLiteral("organizeRunHeader"));
        auto* row = new QHBoxLayout(m_runHeader);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(18);
        m_ring = new ScoreRing(m_model.liveScore(), 96, m_runHeader);
        row->addWidget(m_ring, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        QLabel* lead = makeLabel(
            QStringLiteral(
                "Teil für Teil. Vor jedem Schritt prüft Quorvel noch einmal; was nicht passt, bleibt liegen."),
            Font::text(14), Palette::inkMuted(), m_runHeader);
        lead->setWordWrap(true);
        texts->addWidget(lead);
        m_current = new MiddleElidedText(m_model.current().value_or(QStringLiteral(" ")),
                                         Font::figures(12, Font::Weight::semibold), Palette::accent(), m_runHeader);
        m_current->setObjectName(QStringLiteral("organizeCurrent"));
        // Ignored means that the text's own width does not count, so a long name is shortened in
        // the middle instead of widening the window.
        m_current->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        texts->addWidget(m_current);
        row->addLayout(texts, 1);
        m_headerSlot->addWidget(m_runHeader);
        return;
    }
    // While the plan is being calculated there is no header; the body shows the spinner alone.
    if (m_look != Look::plan)
        return;
    auto* card = new PlanCard(this);
    m_card = card;
    card->setObjectName(QStringLiteral("organizePlanCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* figuresRow = new QHBoxLayout;
    figuresRow->setSpacing(18);
    // The order is fixed: 0 for moves, 1 for trash, 2 for copies. refreshCard() fills the three by
    // these indices.
    for (int i = 0; i < 3; ++i) {
        auto* figure = new QWidget(card);
        auto* line = new QHBoxLayout(figure);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        QLabel* value = makeLabel(QString(), Font::variable(Font::fragmentMono, 19, 650.0), Palette::ink(), figure);
        QLabel* label = makeLabel(QString(), Font::text(13), Palette::inkMuted(), figure);
        line->addWidget(value, 0, Qt::AlignBaseline);
        line->addWidget(label, 0, Qt::AlignBaseline);
        figuresRow->addWidget(figure);
        m_figures.append(figure);
        m_figureNumbers.append(value);
        m_figureLabels.append(label);
        if (i == 2)
            m_copiesFigure = figure;
    }
    // Shares the row with the figures; refreshCard() shows either this line or the figures.
    m_nothing = makeLabel(QString(), Font::text(13), Palette::inkMuted(), card);
    m_nothing->setObjectName(QStringLiteral("organizeNothingLine"));
    m_nothing->setWordWrap(true);
    figuresRow->addWidget(m_nothing, 1);
    figuresRow->addStretch();
    column->addLayout(figuresRow);
    m_notes = new QVBoxLayout;
    m_notes->setSpacing(4);
    column->addLayout(m_notes);
    m_headerSlot->addWidget(card);
    refreshCard();
}

void OrganizeWizardOverview::refreshCard()
{
    // refresh() also comes here in the other looks, where there is no card to fill.
    if (!m_card || m_look != Look::plan)
        return;
    const Figures shown = figures(m_model);
    m_figureNumbers[0]->setText(number(shown.moves));
    m_figureLabels[0]->setText(movesLabel(shown.moves));
    m_figureNumbers[1]->setText(number(shown.trash));
    m_figureLabels[1]->setText(QStringLiteral("in den Papierkorb, ") + bytes(shown.trashBytes));
    m_figureNumbers[2]->setText(number(shown.copies));
    m_figureLabels[2]->setText(QStringLiteral("Ordner vom ") + computer());
    const std::optional<QString> nothing = nothingLine(m_model);
    m_nothing->setText(nothing.value_or(QString()));
    m_nothing->setVisible(nothing.has_value());
    m_figures[0]->setVisible(!nothing);
    m_figures[1]->setVisible(!nothing);
    // Copies are shown only when there are some, while moves and trash stay visible at 0 as long
    // as another figure is not.
    m_copiesFigure->setVisible(!nothing && shown.copies > 0);
    const QStringList texts = notes(m_model);
    // Most ticks leave the notes as they are; their widgets are then kept instead of being built
    // again.
    if (texts == m_shownNotes)
        return;
    m_shownNotes = texts;
    // The old notes have to leave the layout first, or the new ones would be added below them.
    emptyLayout(m_notes, HeldWidgets::deleted);
    for (const QString& text : texts) {
        auto* note = new QWidget(m_card);
        auto* line = new QHBoxLayout(note);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new NoteDot(note), 0, Qt::AlignTop);
        QLabel* label = makeLabel(text, Font::text(13), Palette::ink(), note);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        m_notes->addWidget(note);
    }
}

QStringList OrganizeWizardOverview::cardTexts() const
{
    if (!m_card)
        return {};
    QStringList texts;
    // isHidden() tells only whether the line itself was hidden, so the texts are right even while
    // the window is not on screen; isVisible() would be false there.
    if (!m_nothing->isHidden())
        texts.append(m_nothing->text());
    for (int i = 0; i < m_figureNumbers.size(); ++i)
        if (!m_figures[i]->isHidden())
            texts.append(m_figureNumbers[i]->text() + QLatin1Char(' ') + m_figureLabels[i]->text());
    texts.append(m_shownNotes);
    return texts;
}

void OrganizeWizardOverview::refreshRun()
{
    // Both are null outside the run look, so the signals may arrive at any time.
    if (m_ring)
        m_ring->setScore(m_model.liveScore());
    if (m_current)
        m_current->setText(m_model.current().value_or(QStringLiteral(" ")));
}

void OrganizeWizardOverview::buildSections()
{
    // Read before the area is deleted, since its scroll bar goes with it. Without an earlier area
    // the position is 0.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    delete m_scroll;
    delete m_calculating;
    // The sections were children of the scroll area and are gone with it. Clearing also makes the
    // accessors below return their defaults while the plan is calculated.
    m_sections.clear();
    if (m_look == Look::calculating) {
        m_calculating = new QWidget(this);
        m_calculating->setObjectName(QStringLiteral("organizeCalculating"));
        auto* row = new QHBoxLayout(m_calculating);
        row->addStretch();
        row->setSpacing(10);
        row->addWidget(new ActivitySpinner(16, m_calculating));
        row->addWidget(makeLabel(QStringLiteral("Rechnet …"), Font::text(13), Palette::inkMuted(), m_calculating));
        row->addStretch();
        m_bodySlot->addWidget(m_calculating, 1);
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width for the sections constant, so wrapped texts do
    // not break anew when an opened list makes the content taller.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each section paints only the line at its own bottom, so the top one needs this extra rule.
    column->addWidget(new HairlineRule(content));
    // Every part gets a section, even one without work: it stays dimmed and its text says that
    // there is nothing to do.
    for (const Part part : kelvast::OrganizeRun::allParts()) {
        auto* section = new OverviewSection(*this, part, content);
        column->addWidget(section);
        m_sections.insert(part, section);
    }
    column->addStretch();
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_bodySlot->addWidget(m_scroll, 1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// ---- parts -----------------------------------------------------------------------

QCheckBox* OrganizeWizardOverview::partBox(Part part) const
{
    // Null in two cases: no sections exist, or the section shows a state mark in place of the
    // checkbox.
    const auto it = m_sections.constFind(part);
    return it == m_sections.cend() ? nullptr : (*it)->m_box;
}

OrganizeStateMark* OrganizeWizardOverview::stateMark(Part part) const
{
    // The counterpart of partBox(): set only for a section that was built with a state.
    const auto it = m_sections.constFind(part);
    return it == m_sections.cend() ? nullptr : (*it)->m_mark;
}

QAbstractButton* OrganizeWizardOverview::listButton(Part part) const
{
    // Also null for a part without planned entries or with a state, since neither gets a list
    // button.
    const auto it = m_sections.constFind(part);
    return it == m_sections.cend() ? nullptr : (*it)->m_list;
}

QLabel* OrganizeWizardOverview::detailLabel(Part part) const
{
    const auto it = m_sections.constFind(part);
    return it == m_sections.cend() ? nullptr : (*it)->m_detail;
}

double OrganizeWizardOverview::sectionOpacity(Part part) const
{
    const auto it = m_sections.constFind(part);
    // Full strength is the answer when there is no section, the same as for one that is not
    // dimmed.
    if (it == m_sections.cend())
        return 1.0;
    return (*it)->m_opacity;
}

bool OrganizeWizardOverview::hasAccentBar(Part part) const
{
    const auto it = m_sections.constFind(part);
    return it != m_sections.cend() && (*it)->m_accent;
}

QList<QCheckBox*> OrganizeWizardOverview::actionBoxes() const
{
    // At most one section has rows, so the first one found is the open one. With all lists closed
    // the result is empty.
    for (OverviewSection* section : m_sections)
        if (section->m_rows)
            return section->m_boxes;
    return {};
}

QLabel* OrganizeWizardOverview::moreLabel() const
{
    // Null both when no list is open and when the open one fits within the limit and has no
    // closing line.
    for (OverviewSection* section : m_sections)
        if (section->m_rows)
            return section->m_more;
    return nullptr;
}

} // namespace quorvel
