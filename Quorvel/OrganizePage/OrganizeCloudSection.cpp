/*
 * Shows in one card how the library compares with OneDrive: a readiness line with at most one
 * button, key figures, folder lists, planned moves and notes. A change in the model leads to
 * modelChanged(), which draws what is known and then lets followKey() ask for a refresh if the key
 * is new. render() takes a snapshot of the model and, when it differs from the last one, replaces
 * the whole content. Whether the list of moves is unfolded is kept outside that content and so
 * survives a rebuild. The texts come from functions that work on the summary alone, and the
 * buttons hand their commands to the model.
 */
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_OrganizeCloudSection {

using kelvast::GermanFormat::bytes;
using kelvast::GermanFormat::number;

using kelvast::GermanFormat::counted;

QString filesText(qint64 count)
{
    return counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// The label is fixed to the size of its pixmap, so a layout can neither stretch nor squeeze the
// symbol.
QLabel* symbolLabel(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

// These are object names, not texts for the user. folderGroup() and buildMoves() put them on their
// widgets and rows() and restLine() search by them, so both sides must take the name from here.
QString listName(OrganizeCloudSection::List list)
{
    switch (list) {
    case OrganizeCloudSection::List::uploads:
        return QStringLiteral("uploads");
    case OrganizeCloudSection::List::oldFolders:
        return QStringLiteral("oldFolders");
    case OrganizeCloudSection::List::cloudOnly:
        return QStringLiteral("cloudOnly");
    case OrganizeCloudSection::List::moves:
        return QStringLiteral("moves");
    }
    return {};
}

QString restText(qsizetype left)
{
    return QStringLiteral("und ") + number(left) + QStringLiteral(" weitere");
}

// restLine() finds this label by the name "rest".
QLabel* restLabel(qsizetype left, QWidget* parent)
{
    QLabel* rest = makeLabel(restText(left), Font::text(11), Palette::inkMuted(), parent);
    rest->setObjectName(QStringLiteral("rest"));
    return rest;
}

// The finished texts of one folder row. buildSummary() fills it from three different folder types,
// so folderGroup() need not know any of them.
struct RowText {
    QString name;
    QString detail;
    QString size;
};

/// A titled group of folder rows, cut at `shown` with a rest line.
QWidget* folderGroup(const QString& title, const QList<RowText>& rows, qsizetype shown, OrganizeCloudSection::List list,
                     QWidget* parent)
{
    // The title is added even when there are no rows, so callers leave out the whole group for an
    // empty list. The rows are made direct children of the group because rows() looks no deeper.
    auto* group = new QWidget(parent);
    group->setObjectName(listName(list));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeLabel(title, Font::text(11, Font::Weight::semibold), Palette::inkMuted(), group));
    // With `shown` at 5 and 8 rows, 5 are built and the rest line reads "und 3 weitere". If all
    // fit, there is no rest line.
    const qsizetype count = std::min<qsizetype>(shown, rows.size());
    for (qsizetype i = 0; i < count; ++i)
        column->addWidget(
            new OrganizeCloudRow(OrganizeCloudRow::Kind::folder, rows[i].name, rows[i].detail, rows[i].size, group));
    if (rows.size() > count)
        column->addWidget(restLabel(rows.size() - count, group));
    return group;
}

} // namespace detail_OrganizeCloudSection

using namespace detail_OrganizeCloudSection;
using kelvast::OrganizeCloudCheck::CloudOnly;
using kelvast::OrganizeCloudCheck::OldFolder;
using Readiness = kelvast::OrganizeCloudCheck::Readiness;

// One class draws two kinds of row. A folder row shows name, detail and size above a hairline; a
// move row shows `name` as the source and `detail` as the target with an arrow between, and does
// not draw `size`.
OrganizeCloudRow::OrganizeCloudRow(Kind kind, const QString& name, const QString& detail, const QString& size,
                                   QWidget* parent)
    : QWidget(parent), m_name(name), m_detail(detail), m_size(size)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kind == Kind::folder ? 6 : 0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> parts;
    if (kind == Kind::folder) {
        line->setSpacing(8);
        auto* shownName = new MiddleElidedText(name, Font::figures(12), Palette::ink(), this);
        auto* shownDetail = new MiddleElidedText(detail, Font::text(12), Palette::inkMuted(), this);
        QLabel* shownSize = makeLabel(size, Font::figures(12), Palette::ink(), this);
        // The minimum width and right alignment keep short sizes in line with those of the other
        // rows.
        shownSize->setMinimumWidth(64);
        shownSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(shownName, 2);
        line->addWidget(shownDetail, 3);
        line->addWidget(shownSize, 0);
        parts = {shownName, shownDetail, shownSize};
        setAccessibleName(name + QStringLiteral(", ") + detail + QStringLiteral(", ") + size);
    } else {
        line->setSpacing(6);
        auto* from = new MiddleElidedText(name, Font::figures(12), Palette::inkMuted(), this);
        QLabel* arrow = symbolLabel(QStringLiteral("arrow.right"), Palette::inkMuted(), 12, this);
        auto* to = new MiddleElidedText(detail, Font::figures(12), Palette::accent(), this);
        line->addWidget(from, 1);
        line->addWidget(arrow, 0);
        line->addWidget(to, 1);
        parts = {from, arrow, to};
        // A move is read out as "A nach B", because the arrow between the two paths is just a
        // picture.
        setAccessibleName(name + QStringLiteral(" nach ") + detail);
    }
    // The row speaks as one: its parts are only drawn.
    for (QWidget* part : parts) {
        part->setAccessibleName(QString());
        part->setFocusPolicy(Qt::NoFocus);
    }
    column->addLayout(line);
    if (kind == Kind::folder)
        column->addWidget(new HairlineRule(this));
}

// Builds the lasting frame, meaning the card, the mirror label and the fold animation, before the
// first render(). That call already uses all three, so it has to stay last.
OrganizeCloudSection::OrganizeCloudSection(OrganizeCloudCommands model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("organizeCloudSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_mirror = makeLabel(QString(), Font::figures(12), Palette::inkMuted(), this);
    m_mirror->setObjectName(QStringLiteral("mirrorFolder"));
    m_card = new PanelCard(QStringLiteral("OneDrive"), QStringLiteral("cloud"), body, m_mirror, this);
    outer->addWidget(m_card);
    m_movesAnimation = new QVariantAnimation(this);
    // The value is the unfolded share of the list: with a size hint of 200 px, 0.25 allows 50 px
    // at a quarter of the opacity. An easing curve may overshoot, so the height is kept from going
    // below 0 and the opacity within 0 to 1. The list may be gone after a rebuild, hence the null
    // test.
    connect(m_movesAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_movesList)
            return;
        const double shown = value.toDouble();
        const int full = m_movesList->sizeHint().height();
        m_movesList->setMaximumHeight(std::max(0, int(std::lround(full * std::max(0.0, shown)))));
        if (m_movesFade)
            m_movesFade->setOpacity(std::clamp(shown, 0.0, 1.0));
    });
    // Lifts the height limit again so that the list can follow later changes of its layout. Hiding
    // waits until here, as a list hidden at the start of folding would vanish at once.
    connect(m_movesAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_movesList)
            return;
        m_movesList->setMaximumHeight(QWIDGETSIZE_MAX);
        m_movesList->setVisible(m_showsMoves);
        if (m_movesFade)
            m_movesFade->setOpacity(1);
    });
    if (m_model.valid())
        m_model.connectChanges(this, [this] { modelChanged(); });
    render();
}

QMessageBox* OrganizeCloudSection::confirmation() const
{
    return m_confirmation.data();
}

// The sentence the card shows now: the preflight text with a summary, else the progress or not yet
// compared line. It is empty while the card has no content.
QString OrganizeCloudSection::statusText() const
{
    return m_status;
}

// Returns the rows that were built, so entries beyond the cut are missing and appear just as a
// number in restLine(). Rows of a folded list of moves are included, since folding hides them but
// does not remove them.
QList<OrganizeCloudRow*> OrganizeCloudSection::rows(List list) const
{
    if (!m_content)
        return {};
    const auto* group = m_content->findChild<QWidget*>(listName(list));
    if (!group)
        return {};
    // Move rows sit one level deeper than folder rows, in "moveRows", because their group also
    // holds the toggle link.
    const QWidget* holder = list == List::moves ? group->findChild<QWidget*>(QStringLiteral("moveRows")) : group;
    return holder ? holder->findChildren<OrganizeCloudRow*>(Qt::FindDirectChildrenOnly) : QList<OrganizeCloudRow*>{};
}

QString OrganizeCloudSection::restLine(List list) const
{
    if (!m_content)
        return {};
    const auto* group = m_content->findChild<QWidget*>(listName(list));
    if (!group)
        return {};
    // This search goes through all levels, so it also finds the rest label inside "moveRows".
    const auto* rest = group->findChild<QLabel*>(QStringLiteral("rest"));
    return rest ? rest->text() : QString();
}

// ---- texts ------------------------------------------------------------------

QString OrganizeCloudSection::structureValue(const Summary& summary)
{
    // The first case that holds wins, so one fact can hide another: with 3 old folders and 12
    // misplaced files the text speaks of the 3 folders and leaves out the files.
    if (summary.isSameStructure())
        return QStringLiteral("gleich");
    if (summary.isOutdated)
        return QStringLiteral("umgezogen");
    if (!summary.oldFolders.isEmpty())
        return counted(summary.oldFolders.size(), QStringLiteral("Ordner alt"), QStringLiteral("Ordner alt"));
    if (summary.misplaced >= 1)
        return filesText(summary.misplaced) + QStringLiteral(" woanders");
    return QStringLiteral("zieht nach");
}

QString OrganizeCloudSection::spaceValue(const Summary& summary)
{
    if (!summary.free)
        return QStringLiteral("unbekannt");
    // A noSpace readiness carries the missing bytes in its value, so it is answered before the
    // plain comparison. That comparison then catches uploads that do not fit while readiness
    // reports something else, such as moves to be done first.
    const Readiness readiness = summary.readiness();
    if (readiness.kind == Readiness::Kind::noSpace)
        return QStringLiteral("fehlen ") + bytes(readiness.value);
    // Equal amounts count as enough: 8 free bytes for 8 to upload give the "frei" text.
    if (*summary.free < summary.uploadBytes)
        return QStringLiteral("reicht nicht");
    return bytes(*summary.free) + QStringLiteral(" frei");
}

QString OrganizeCloudSection::movesValue(const Summary& summary)
{
    // Moves under way come before suggested ones: with 2 running and 5 suggested the text is "2
    // laufen".
    if (summary.pendingMoves > 0)
        return number(summary.pendingMoves) + QStringLiteral(" laufen");
    if (summary.moves.isEmpty())
        return QStringLiteral("keine offen");
    return counted(summary.moves.size(), QStringLiteral("vorgeschlagen"), QStringLiteral("vorgeschlagen"));
}

QList<KPI> OrganizeCloudSection::keyFigures(const Summary& summary)
{
    using Tone = KPI::Tone;
    // Unknown space stays plain and raises no alert. The test for null has to come first, as the
    // comparison after it dereferences the value.
    const Tone space = !summary.free ? Tone::plain : *summary.free < summary.uploadBytes ? Tone::alert : Tone::ok;
    // The order here is the order on the strip. The tone of the moves figure follows openSteps(),
    // not the list of moves, so it need not turn ok just because no move is suggested.
    return {
        {QStringLiteral("Ordnung"), structureValue(summary), summary.isSameStructure() ? Tone::ok : Tone::plain},
        {QStringLiteral("Noch hochzuladen"),
         summary.uploadBytes == 0 ? QStringLiteral("nichts") : bytes(summary.uploadBytes),
         summary.uploadBytes == 0 ? Tone::ok : Tone::plain},
        {QStringLiteral("Platz in OneDrive"), spaceValue(summary), space},
        {QStringLiteral("Umzüge"), movesValue(summary), summary.openSteps() == 0 ? Tone::ok : Tone::plain},
    };
}

QString OrganizeCloudSection::oldFolderStatus(const OldFolder& folder,
                                              const QList<kelvast::CloudRelocation::Move>& moves)
{
    // The slash limits the match to what lies inside the folder: for "Fotos" a move from
    // "Fotos/2020" counts, one from "Fotos2/a" does not. A move of the folder itself is caught by
    // the equality test.
    const QString below = folder.path + QLatin1Char('/');
    const bool moving = std::any_of(moves.begin(), moves.end(), [&](const kelvast::CloudRelocation::Move& move) {
        return move.from == folder.path || move.from.startsWith(below);
    });
    // This test must precede the next one. For a folder with 0 files both would hold, and it is to
    // be described as lying only in OneDrive. With 4 of 10 files in the library neither holds and
    // the last line decides.
    if (folder.inLibrary == 0)
        return moving ? QStringLiteral("nur in OneDrive, zieht an seinen Platz")
                      : QStringLiteral("nur in OneDrive, bleibt");
    if (folder.inLibrary == folder.files)
        return moving ? QStringLiteral("zieht an seinen Platz") : QStringLiteral("liegt schon am Platz, Kopie bleibt");
    return moving ? QStringLiteral("zieht teils um") : QStringLiteral("teils nur in OneDrive");
}

// Adds a sentence for each fact that applies, in the order of display, and returns an empty list
// if none does. Singular and plural are written out, because verbs and pronouns change along with
// the noun.
QStringList OrganizeCloudSection::notes(const Summary& summary)
{
    QStringList sentences;
    // The brackets around the choice are needed: without them the text after it would be joined to
    // the plural branch alone, and one waiting file would lose the end of its sentence.
    if (summary.heldBack >= 1)
        sentences << (summary.heldBack == 1 ? QStringLiteral("1 Datei wartet")
                                            : number(summary.heldBack) + QStringLiteral(" Dateien warten"))
                + QStringLiteral(", bis OneDrive die Umzüge nachgezogen hat.");
    if (summary.relocationProblem)
        sentences << QStringLiteral("Zuletzt ging es nicht: ") + *summary.relocationProblem;
    // The number decides two verbs: one file "liegt" and "geht", two "liegen" and "gehen".
    if (summary.elsewhere >= 1) {
        const bool one = summary.elsewhere == 1;
        sentences << filesText(summary.elsewhere) + QStringLiteral(" (") + bytes(summary.elsewhereBytes)
                + QStringLiteral(") ") + (one ? QStringLiteral("liegt") : QStringLiteral("liegen"))
                + QStringLiteral(" schon an anderer Stelle in OneDrive und ")
                + (one ? QStringLiteral("geht") : QStringLiteral("gehen")) + QStringLiteral(" nicht noch einmal hoch.");
    }
    if (summary.blocked >= 1) {
        const bool one = summary.blocked == 1;
        sentences << (one ? QStringLiteral("1 Datei bleibt")
                          : number(summary.blocked) + QStringLiteral(" Dateien bleiben"))
                + QStringLiteral(" in OneDrive, wo sie ") + (one ? QStringLiteral("ist") : QStringLiteral("sind"))
                + QStringLiteral(": Am Ziel liegt schon etwas anderes.");
    }
    if (summary.trashHelps())
        sentences << QStringLiteral("Den Papierkorb in OneDrive leeren gibt ") + bytes(summary.trash)
                + QStringLiteral(" frei.");
    if (summary.unchecked == 1)
        sentences << QStringLiteral("1 Datei in OneDrive hat keine Prüfsumme und lässt sich nicht vergleichen.");
    else if (summary.unchecked >= 2)
        sentences << number(summary.unchecked)
                + QStringLiteral(" Dateien in OneDrive haben keine Prüfsumme und lassen sich nicht vergleichen.");
    // Counts just the folders that need a note, so the number can be lower than the length of the
    // list. While the summary is outdated the sentence is left out.
    const qsizetype needNote = std::count_if(summary.cloudOnly.begin(), summary.cloudOnly.end(),
                                             [](const CloudOnly& folder) { return folder.needsNote(); });
    if (needNote >= 1 && !summary.isOutdated) {
        const bool one = needNote == 1;
        sentences << (one ? QStringLiteral("1 Ordner liegt") : number(needNote) + QStringLiteral(" Ordner liegen"))
                + QStringLiteral(" nur in OneDrive. Ordnen legt ")
                + (one ? QStringLiteral("ihn") : QStringLiteral("sie"))
                + QStringLiteral(" in der Bibliothek mit einer Notiz an, geladen wird nichts.");
    }
    // Comes last, and only if something is there to be tidied: a planned move or a folder in the
    // old order.
    if (!summary.moves.isEmpty() || !summary.oldFolders.isEmpty())
        sentences << QStringLiteral("Ordnen verschiebt in OneDrive nur. Nichts wird gelöscht, nichts neu hochgeladen.");
    return sentences;
}

// The folder name goes in as it is, without escaping, so the message has to be shown as plain
// text; askToMove() sees to that.
QString OrganizeCloudSection::moveMessage(qsizetype count, const QString& folder)
{
    return counted(count, QStringLiteral("Umzug"), QStringLiteral("Umzüge")) + QStringLiteral(" in \u201E") + folder
        + QStringLiteral("\u201C. OneDrive verschiebt nur: Nichts wird gelöscht oder neu hochgeladen. Liegt am Ziel "
                         "schon etwas, bleibt die Datei, wo sie ist. Danach vergleicht Quorvel neu.");
}

// Largest first, with equal sizes in the order given: A 5, B 9, C 5 becomes B, A, C. The list is
// taken by value, so the summary keeps its own order.
QList<OldFolder> OrganizeCloudSection::sortedOldFolders(QList<OldFolder> folders)
{
    std::stable_sort(folders.begin(), folders.end(),
                     [](const OldFolder& a, const OldFolder& b) { return a.bytes > b.bytes; });
    return folders;
}

// Equal sizes are ordered by path, which makes the result independent of the incoming order. Paths
// compare by code point, not by the rules of a language: "Zebra" comes before "apfel".
QList<CloudOnly> OrganizeCloudSection::sortedCloudOnly(QList<CloudOnly> folders)
{
    std::stable_sort(folders.begin(), folders.end(), [](const CloudOnly& a, const CloudOnly& b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        return kelvast::unicode::compareCodePoints(a.path, b.path) < 0;
    });
    return folders;
}

// ---- actions ----------------------------------------------------------------

void OrganizeCloudSection::compare()
{
    if (m_model.valid())
        m_model.compare();
}

// Asks first; the moves start only when the answer arrives. It does nothing without a model object
// or while an earlier question is still held in m_confirmation.
void OrganizeCloudSection::askToMove()
{
    if (!m_model.valid() || !m_model.object() || m_confirmation)
        return;
    const std::optional<Summary> summary = m_model.summary();
    // The number is taken now for the text of the question. Should the summary be gone since the
    // button was drawn, it is 0.
    const qsizetype count = summary ? summary->moves.size() : 0;
    // Belongs to the window and not to the content, since render() may replace the content while
    // the question is open.
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("OneDriveMoveConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("In OneDrive umziehen?"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("In OneDrive umziehen?"));
    // This call creates the label that is looked up next, so the two steps cannot be swapped.
    // setTextFormat() above covers just the main text.
    box->setInformativeText(moveMessage(count, m_model.mirrorFolder()));
    // The folder name comes from OneDrive: never read as markup.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* move = box->addButton(QStringLiteral("Umziehen"), QMessageBox::AcceptRole);
    // Escape and closing the box count as "Abbrechen", while Enter takes the default button
    // "Umziehen".
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    box->setDefaultButton(move);
    // The clicked button decides, so any way out other than "Umziehen" moves nothing. The command
    // is copied into the lambda, and with `this` as context it is not run once the section is
    // gone.
    connect(box, &QMessageBox::finished, this, [box, move, moveInOneDrive = m_model.moveInOneDrive] {
        if (box->clickedButton() == move)
            moveInOneDrive();
    });
    m_confirmation = box;
    // open() returns at once, so the box is stored beforehand; otherwise a second click could not
    // see that a question is already open.
    box->open();
}

void OrganizeCloudSection::retryMoves()
{
    if (m_model.valid())
        m_model.retryMoves();
}

// Flips the flag before anything else, because foldMoves() reads it as its target. The flag is a
// member of the section, which is how buildMoves() can restore the state after a rebuild.
void OrganizeCloudSection::toggleMoves()
{
    m_showsMoves = !m_showsMoves;
    if (m_movesToggle)
        m_movesToggle->setText(m_showsMoves ? QStringLiteral("Liste zu") : QStringLiteral("Liste der Umzüge"));
    foldMoves(true);
}

void OrganizeCloudSection::foldMoves(bool animated)
{
    if (!m_movesList)
        return;
    const double target = m_showsMoves ? 1.0 : 0.0;
    if (!animated) {
        // Stopping midway does not emit finished(), so the end state that its handler would set is
        // set here by hand.
        m_movesAnimation->stop();
        m_movesList->setMaximumHeight(QWIDGETSIZE_MAX);
        m_movesList->setVisible(m_showsMoves);
        if (m_movesFade)
            m_movesFade->setOpacity(1);
        return;
    }
    // A click during the animation goes on from where the list stands: folding at 0.4 runs from
    // 0.4 to 0. At rest the start is the opposite end, so unfolding runs from 0 to 1.
    const double from = m_movesAnimation->state() == QAbstractAnimation::Running
        ? m_movesAnimation->currentValue().toDouble()
        : 1.0 - target;
    // Shown before the run in both directions, as a hidden list would unfold unseen. After
    // folding, the finished handler hides it.
    m_movesList->setVisible(true);
    Motion::run(*m_movesAnimation, Motion::pick(Motion::gentle), from, target);
}

// ---- following the model ----------------------------------------------------

void OrganizeCloudSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Forgetting the last key makes each showing ask for a fresh answer, even if the key is the
    // same as before.
    m_requested.reset();
    followKey();
}

void OrganizeCloudSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The refresh asked for while shown no longer reaches the card.
    ++m_ticket;
    m_requested.reset();
}

// Draws the present state first, so the card does not wait for the refresh that followKey() may
// start.
void OrganizeCloudSection::modelChanged()
{
    render();
    followKey();
}

// Asks the model for a refresh when its key differs from the one last asked for. While hidden it
// asks nothing; showEvent() makes up for that.
void OrganizeCloudSection::followKey()
{
    QObject* check = m_model.valid() ? m_model.object() : nullptr;
    if (!check || !isVisible())
        return;
    std::optional<OrganizeCloudModel::Key> current = m_model.key();
    if (m_requested && *m_requested == current)
        return;
    // Noted before refresh() is called, so a change the model reports during that call finds the
    // key already asked for and does not start another request.
    m_requested = std::move(current);
    // Say key A gets ticket 1 and key B then gets 2. If the answer for A comes late, 1 no longer
    // equals 2 and it is dropped. The QPointer covers an answer that comes after the section was
    // deleted.
    const quint64 ticket = ++m_ticket;
    const QPointer<OrganizeCloudSection> self(this);
    kelvast::whenFinished(check, m_model.refresh(), [self, ticket](const QFuture<std::optional<Summary>>&) {
        // An answer for an older key is not this card's any more.
        if (self && self->m_ticket == ticket)
            self->render();
    });
}

// Reads the model into a Look and rebuilds the content from it. The answer of a refresh is not
// passed in; it is read back from the model here.
void OrganizeCloudSection::render()
{
    Look look;
    if (m_model.valid() && m_model.object()) {
        look.available = m_model.isAvailable();
        look.summary = m_model.summary();
        look.comparing = m_model.isComparing();
        // A check also counts as busy, but `comparing` is kept apart because it alone disables the
        // button for a new comparison.
        look.busy = look.comparing || m_model.isChecking();
        look.mirror = m_model.mirrorFolder();
    }
    // An equal snapshot leaves the widgets alone. Without this, each notice from the model would
    // rebuild the card and cut off a running fold.
    if (m_look == look)
        return;
    m_look = look;
    // Hides the inner card and not the section, so followKey() still finds the section visible and
    // a later change can bring the card back.
    m_card->setVisible(look.available);
    m_mirror->setText(look.mirror);
    m_mirror->setToolTip(look.mirror);

    // The old content may hold the button whose click led here: it goes
    // after this turn of the event loop.
    if (m_content) {
        m_content->hide();
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so the pointers into them are
    // cleared now. The handlers of the animation test m_movesList and do nothing while it is null.
    m_content = nullptr;
    m_action = nullptr;
    m_movesToggle = nullptr;
    m_movesList = nullptr;
    m_movesFade = nullptr;
    m_movesAnimation->stop();
    m_figures.clear();
    m_notes.clear();
    m_status.clear();

    // Leaves m_content null, which rows() and restLine() answer with empty results.
    if (!look.available) {
        m_shows = Shows::nothing;
        return;
    }
    auto* host = m_body->parentWidget();
    // An existing summary stays on the card during a new comparison; the spinner appears only if
    // there is none yet.
    if (look.summary) {
        m_shows = Shows::summary;
        m_content = buildSummary(*look.summary, look.comparing);
        m_content->setParent(host);
    } else {
        m_content = new QWidget(host);
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (look.busy) {
            m_shows = Shows::progress;
            m_status = QStringLiteral("Vergleicht Bibliothek und OneDrive …");
            row->addWidget(new ActivitySpinner(14, m_content), 0, Qt::AlignVCenter);
            row->addWidget(makeLabel(m_status, Font::text(13), Palette::inkMuted(), m_content), 1);
        } else {
            m_shows = Shows::notCompared;
            m_status =
                QStringLiteral("Noch nicht verglichen. Ordnen liest dafür, was der Vergleich in OneDrive findet.");
            QLabel* line = makeLabel(m_status, Font::text(13), Palette::inkMuted(), m_content);
            line->setWordWrap(true);
            row->addWidget(line, 1);
            auto* button = new SecondaryButton(QStringLiteral("Vergleichen"), m_content);
            button->setObjectName(QStringLiteral("organizeCloudCompare"));
            button->setToolTip(QStringLiteral("Bibliothek, Backup und OneDrive vergleichen, nur lesen"));
            connect(button, &QAbstractButton::clicked, this, &OrganizeCloudSection::compare);
            row->addWidget(button, 0, Qt::AlignVCenter);
            m_action = button;
        }
    }
    m_body->addWidget(m_content);
    // setParent() hides a widget, and a child added to a visible parent starts hidden too, so the
    // content has to be shown explicitly.
    m_content->show();
}

// Builds the content top to bottom and fills m_status, m_action, m_figures and m_notes on the way.
// It relies on render() having cleared these, and returns a widget without a parent that the
// caller must place.
QWidget* OrganizeCloudSection::buildSummary(const Summary& summary, bool comparing)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // 1. The readiness line with at most one button.
    auto* readiness = new QWidget(content);
    readiness->setObjectName(QStringLiteral("readiness"));
    auto* line = new QHBoxLayout(readiness);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const Readiness ready = summary.readiness();
    const bool isReady = ready.kind == Readiness::Kind::ready;
    line->addWidget(symbolLabel(isReady ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
                                isReady ? Palette::ok() : Palette::inkMuted(), 16, readiness),
                    0, Qt::AlignTop);
    m_status = summary.preflight();
    QLabel* sentence = makeLabel(m_status, Font::text(13), Palette::ink(), readiness);
    sentence->setObjectName(QStringLiteral("preflight"));
    sentence->setWordWrap(true);
    line->addWidget(sentence, 1);
    SecondaryButton* button = nullptr;
    // Picks the one button that leads on from this state, or none. Retrying is offered only after
    // a reported problem, as moves under way just need time. Moving is offered only with moves
    // listed, as there would be nothing to confirm.
    switch (ready.kind) {
    case Readiness::Kind::ready:
    case Readiness::Kind::leftovers:
        break;
    case Readiness::Kind::waitsForMoves:
        if (summary.relocationProblem) {
            button = new SecondaryButton(QStringLiteral("Jetzt nachziehen"), readiness);
            connect(button, &QAbstractButton::clicked, this, &OrganizeCloudSection::retryMoves);
        }
        break;
    case Readiness::Kind::noSpace:
    case Readiness::Kind::movesFirst:
        if (!summary.moves.isEmpty()) {
            button = new SecondaryButton(QStringLiteral("In OneDrive umziehen …"), readiness);
            button->setToolTip(
                QStringLiteral("Verschiebt in OneDrive, was an anderem Platz liegt. Nie löschen, nie neu hochladen."));
            connect(button, &QAbstractButton::clicked, this, &OrganizeCloudSection::askToMove);
        }
        break;
    case Readiness::Kind::outdated:
        button = new SecondaryButton(QStringLiteral("Neu vergleichen"), readiness);
        // Disabled while a comparison runs. Since `comparing` is part of the Look, its end causes
        // a rebuild that enables the button again.
        button->setEnabled(!comparing);
        connect(button, &QAbstractButton::clicked, this, &OrganizeCloudSection::compare);
        break;
    }
    if (button) {
        button->setObjectName(QStringLiteral("organizeCloudAction"));
        line->addWidget(button, 0, Qt::AlignTop);
    }
    // Null for states without a button.
    m_action = button;
    column->addWidget(readiness);

    // 2. The key figures.
    m_figures = keyFigures(summary);
    column->addWidget(new KPIStrip(m_figures, content));

    // 3. The folder lists.
    QList<RowText> uploads;
    // An empty path stands for the top level and gets a name, since the row would otherwise begin
    // blank. Uploads keep the order of the summary, unlike the other two folder lists, which are
    // sorted here.
    for (const kelvast::OrganizeCloudCheck::Folder& folder : summary.uploads)
        uploads.append({folder.path.isEmpty() ? QStringLiteral("oberste Ebene") : folder.path, filesText(folder.files),
                        bytes(folder.bytes)});
    QList<RowText> old;
    for (const OldFolder& folder : sortedOldFolders(summary.oldFolders))
        old.append({folder.path, oldFolderStatus(folder, summary.moves), bytes(folder.bytes)});
    if (!uploads.isEmpty() || !old.isEmpty()) {
        auto* pair = new QWidget(content);
        auto* side = new QHBoxLayout(pair);
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(24);
        // An empty list gives a null entry that the loop skips, so a single group gets the full
        // width instead of half.
        for (QWidget* group : {uploads.isEmpty() ? nullptr
                                                 : folderGroup(QStringLiteral("Größte Ordner, noch hochzuladen"),
                                                               uploads, uploadRows, List::uploads, pair),
                               old.isEmpty() ? nullptr
                                             : folderGroup(QStringLiteral("In alter Ordnung"), old, oldFolderRows,
                                                           List::oldFolders, pair)}) {
            if (!group)
                continue;
            // Equal shares whatever the texts are.
            group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            side->addWidget(group, 1, Qt::AlignTop);
        }
        column->addWidget(pair);
    }
    if (!summary.cloudOnly.isEmpty()) {
        QList<RowText> only;
        for (const CloudOnly& folder : sortedCloudOnly(summary.cloudOnly))
            only.append({folder.path, folder.status(), bytes(folder.bytes)});
        column->addWidget(
            folderGroup(QStringLiteral("Nur in OneDrive"), only, cloudOnlyRows, List::cloudOnly, content));
    }

    // 4. The planned moves.
    if (!summary.moves.isEmpty())
        column->addWidget(buildMoves(summary, content));

    // 5. The notes.
    m_notes = notes(summary);
    if (!m_notes.isEmpty()) {
        auto* block = new QWidget(content);
        block->setObjectName(QStringLiteral("notes"));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const QString& note : m_notes) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(symbolLabel(QStringLiteral("info.circle"), Palette::inkMuted(), 13, block), 0, Qt::AlignTop);
            QLabel* text = makeLabel(note, Font::text(12), Palette::inkMuted(), block);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            lines->addLayout(row);
        }
        column->addWidget(block);
    }
    // Height the wrapped lines did not need stays below the card's content.
    column->addStretch();
    return content;
}

// Builds the toggle link and the list of moves, which exists even while folded. The link's text
// and the list's visibility both come from m_showsMoves, so a rebuild looks as the user left it.
QWidget* OrganizeCloudSection::buildMoves(const Summary& summary, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(listName(List::moves));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_movesToggle =
        new LinkButton(m_showsMoves ? QStringLiteral("Liste zu") : QStringLiteral("Liste der Umzüge"), false, block);
    m_movesToggle->setObjectName(QStringLiteral("movesToggle"));
    connect(m_movesToggle, &QAbstractButton::clicked, this, &OrganizeCloudSection::toggleMoves);
    column->addWidget(m_movesToggle, 0, Qt::AlignLeft);
    m_movesList = new QWidget(block);
    m_movesList->setObjectName(QStringLiteral("moveRows"));
    auto* rows = new QVBoxLayout(m_movesList);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // As with the folder lists, moves beyond the limit are just counted in the rest line.
    const qsizetype shown = std::min<qsizetype>(moveRows, summary.moves.size());
    for (qsizetype i = 0; i < shown; ++i)
        rows->addWidget(new OrganizeCloudRow(OrganizeCloudRow::Kind::move, summary.moves[i].from, summary.moves[i].to,
                                             QString(), m_movesList));
    if (summary.moves.size() > shown)
        rows->addWidget(restLabel(summary.moves.size() - shown, m_movesList));
    m_movesFade = new FadeShiftEffect(m_movesList);
    // The list takes ownership of the effect, so m_movesFade is valid just as long as the list;
    // render() clears both pointers together.
    m_movesList->setGraphicsEffect(m_movesFade);
    // Set directly, without the animation, because a rebuild is not a click on the toggle.
    m_movesList->setVisible(m_showsMoves);
    column->addWidget(m_movesList);
    return block;
}

} // namespace quorvel
