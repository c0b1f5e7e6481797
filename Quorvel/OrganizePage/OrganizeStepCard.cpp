/*
 * Builds one step of the organize strategy as a card, entirely in the constructor and from the
 * `Fields` it is given. The header row is always made; `buildBody` adds the lower part only when
 * `isOpen` is set. Clicks on the header, the done button and the reopen button are passed to the
 * callbacks in `m_fields`, while the action button goes through `runAction`, which picks the work
 * by the step's kind. Nothing here rebuilds the widgets or changes a flag after construction, so
 * showing another state takes a card made with other `Fields`.
 */
#include "Quorvel/OrganizePage/OrganizeStepCard.h"

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/OrganizePage/OrganizeItemRow.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopHandoff.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using StepKind = kelvast::OrganizeStrategy::Step::Kind;

namespace detail_organizestepcard {

QString finderWord()
{
    return kelvast::PlatformWords::word(QStringLiteral("Finder"));
}

// Tries the ids in the order `desktopIds` gives them and returns the first one that is found, so
// an earlier id wins over a later one. The search runs again on every call: `buildBody` uses it to
// enable the button and `runAction` to start the app, and the two answers can differ if the app
// has come or gone in between.
std::optional<kelvast::platform::DesktopApp> resolveApp()
{
    auto& apps = kelvast::platform::DesktopApps::shared();
    for (const QString& id : desktopIds(EditorApp::davinci)) {
        if (std::optional<kelvast::platform::DesktopApp> found = apps.find(id))
            return found;
    }
    return std::nullopt;
}

/// The round mark of the header: done, open, number or lightbulb.
class StepMark : public QWidget {
public:
    // `done` outranks `open`, and both outrank the plain look; `paintEvent` keeps the same order,
    // so the object name and the drawn circle agree.
    StepMark(int number, bool done, bool open, QWidget* parent)
        : QWidget(parent), m_number(number), m_done(done), m_open(open)
    {
        setFixedSize(22, 22);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(done ? QStringLiteral("markDone")
                           : (open ? QStringLiteral("markOpen") : QStringLiteral("markPlain")));
        // The glyph is a child widget and therefore lies above the circle painted by `paintEvent`.
        // The condition is the exact opposite of the one for drawing the number there, so a mark
        // shows either a glyph or a number. Number 3 gives "3" while not done and a checkmark once
        // done; number 0 gives the lightbulb until it is done.
        if (done || number == 0) {
            const QString symbol = done ? QStringLiteral("checkmark") : QStringLiteral("lightbulb");
            // Reads as `(done || open) ? paper : inkMuted`: light on the two filled circles, muted
            // on the paper-coloured one.
            const QColor colour = done || open ? Palette::paper() : Palette::inkMuted();
            auto* glyph = new SymbolGlyph(symbol, 10, colour, QSize(22, 22), this);
            glyph->move(0, 0);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset keeps the outline, which is 1 wide, inside the widget: 22 x 22
        // becomes an ellipse from 0.5 to 21.5, and its stroke reaches exactly 0 and 22.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_done) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::ok());
        } else if (m_open) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::ink());
        } else {
            painter.setPen(QPen(Palette::rule(), 1));
            painter.setBrush(Palette::paper());
        }
        painter.drawEllipse(area);
        if (!m_done && m_number != 0) {
            painter.setFont(Font::figures(11, Font::Weight::semibold));
            painter.setPen(m_open ? Palette::paper() : Palette::ink());
            painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
        }
    }

private:
    int m_number;
    bool m_done;
    bool m_open;
};

/// The header: one flat button over the whole row.
class StepHeader : public QAbstractButton {
public:
    explicit StepHeader(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("stepHeader"));
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        new HoverTint(this, 6, false);
    }

protected:
    // `QAbstractButton` leaves painting to its subclasses, so this override is required. It draws
    // nothing but the focus ring, because the mark, title, size and chevron are child widgets that
    // paint themselves.
    void paintEvent(QPaintEvent*) override
    {
        if (hasFocus()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.6), 1.5));
            // The inset of 1 is more than half the pen width (0.75), so the ring is not cut off at
            // the widget's edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

/// The chevron, turned down while open.
class Chevron : public QWidget {
public:
    Chevron(bool open, QWidget* parent) : QWidget(parent), m_open(open)
    {
        setFixedSize(14, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(open ? QStringLiteral("chevronOpen") : QStringLiteral("chevronClosed"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the origin in the middle, the rotation turns the chevron in place. The points
        // (-2,-4), (2,0), (-2,4) form a tip to the right; turned by 90 degrees they become (4,-2),
        // (0,2), (-4,-2), a tip pointing down.
        painter.translate(width() / 2.0, height() / 2.0);
        if (m_open)
            painter.rotate(90);
        painter.setPen(QPen(Palette::inkFaint(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF points[3] = {{-2, -4}, {2, 0}, {-2, 4}};
        painter.drawPolyline(points, 3);
    }

private:
    bool m_open;
};

QWidget* hairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("itemSeparator"));
    line->setFixedHeight(1);
    // A plain child widget does not fill its own background by default; without this the palette
    // colour set below would not show.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(colours);
    return line;
}

} // namespace detail_organizestepcard

using namespace detail_organizestepcard;

OrganizeStepCard::OrganizeStepCard(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("organizeStepCard"));
    auto* stack = new QVBoxLayout(this);
    // The free pixel at the bottom belongs to the separator that `paintEvent` draws. Without it
    // the header or the body would lie over that line, since children are painted above their
    // parent. The last card draws no line and needs no room.
    stack->setContentsMargins(0, 0, 0, m_fields.isLast ? 0 : 1);
    stack->setSpacing(0);

    m_header = new StepHeader(this);
    m_header->setAccessibleName(accessibleLabel());
    // Only reports the click. `m_fields.isOpen` and the body stay as they are, so opening or
    // closing is up to the receiver of the callback.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        if (m_fields.onToggleOpen)
            m_fields.onToggleOpen();
    });
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    row->addWidget(new StepMark(m_fields.number, m_fields.isDone, m_fields.isOpen, m_header));
    m_title = makeLabel(m_fields.step.title, Font::text(14, Font::Weight::medium),
                        m_fields.isDone ? Palette::inkMuted() : Palette::ink(), m_header);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    if (m_fields.isDone) {
        QFont struck = m_title->font();
        struck.setStrikeOut(true);
        m_title->setFont(struck);
    }
    // Mouse events pass through to the header, so the row reacts as one button wherever it is hit.
    // The pill and the size label get the same attribute, while `StepMark` and `Chevron` set it in
    // their own constructors; a further child in this row needs it too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title);
    if (m_fields.byHand) {
        m_byHand =
            new StatusPill(QStringLiteral("von Hand"), StatusPill::Style::neutral, std::nullopt, false, m_header);
        m_byHand->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_byHand);
    }
    row->addStretch(1);
    row->addSpacing(12);
    m_size = makeLabel(sizeText(m_fields.step), Font::figures(12), Palette::inkMuted(), m_header);
    m_size->setObjectName(QStringLiteral("stepSize"));
    m_size->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is created even without a size and merely hidden, so `sizeLabel()` is not null in
    // either case.
    m_size->setVisible(!m_size->text().isEmpty());
    row->addWidget(m_size);
    row->addWidget(new Chevron(m_fields.isOpen, m_header));
    stack->addWidget(m_header);

    if (m_fields.isOpen) {
        buildBody();
        stack->addWidget(m_body);
    }
}

// Runs at most once, from the constructor. In a closed card the body, its rows and its buttons
// therefore stay null or empty, and callers of those accessors have to expect that.
void OrganizeStepCard::buildBody()
{
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("stepBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(38, 0, 8, 16);
    column->setSpacing(14);
    QLabel* detail = makeLabel(m_fields.step.detail, Font::text(14), Palette::inkMuted(), m_body);
    detail->setObjectName(QStringLiteral("stepDetail"));
    detail->setWordWrap(true);
    detail->setMaximumWidth(720);
    column->addWidget(detail);

    const QList<kelvast::OrganizeStrategy::Step::Item>& items = m_fields.step.items;
    if (!items.isEmpty()) {
        auto* list = new QWidget(m_body);
        list->setObjectName(QStringLiteral("stepItems"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Clamps `shown` to the range from 0 to the number of items, so a negative value lists
        // nothing. With 9 items and `shown` = 6 there are 6 rows, 5 hairlines and "und 3 weitere";
        // with 4 items there are 4 rows and no such line.
        const int listed = std::min<qsizetype>(std::max(0, m_fields.shown), items.size());
        for (int index = 0; index < listed; ++index) {
            const kelvast::OrganizeStrategy::Step::Item& item = items.at(index);
            std::optional<kelvast::OrganizePlace> place;
            // An item names its place by the root folder, compared as an exact string; the first
            // match wins. Without a match `place` stays empty and the row is built all the same.
            for (const kelvast::OrganizePlace& candidate : m_fields.places) {
                if (candidate.root == item.place) {
                    place = candidate;
                    break;
                }
            }
            if (index > 0) {
                rows->addWidget(hairline(list));
                ++m_separators;
            }
            auto* itemRow = new OrganizeItemRow(item, std::move(place), list);
            m_rows.append(itemRow);
            rows->addWidget(itemRow);
        }
        column->addWidget(list);
        if (items.size() > listed) {
            m_more = makeLabel(QStringLiteral("und ") + kelvast::GermanFormat::number(items.size() - listed)
                                   + QStringLiteral(" weitere, alle in der Checkliste"),
                               Font::text(12), Palette::inkMuted(), m_body);
            m_more->setObjectName(QStringLiteral("stepMore"));
            column->addWidget(m_more);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(12);
    if (m_fields.isDone) {
        m_reopen = new SecondaryButton(QStringLiteral("Wieder öffnen"), m_body);
        m_reopen->setObjectName(QStringLiteral("stepReopen"));
        connect(m_reopen, &QAbstractButton::clicked, this, [this] {
            if (m_fields.onReopen)
                m_fields.onReopen();
        });
        buttons->addWidget(m_reopen);
    } else {
        const QString title = actionTitle(m_fields.step.kind);
        // An empty title is how `actionTitle` says that a kind has no action. An advice step thus
        // gets just the "Erledigt" button.
        if (!title.isEmpty()) {
            m_action = new PrimaryButton(title, m_body);
            m_action->setObjectName(QStringLiteral("stepAction"));
            // The three kinds that depend on something outside the step are disabled when it is
            // absent: a non-empty primary folder, an app that can be found, a callback. The other
            // kinds keep their button enabled. This is decided once, while the body is built.
            if (m_fields.step.kind == StepKind::consolidate)
                m_action->setEnabled(m_fields.primary.has_value() && !m_fields.primary->isEmpty());
            else if (m_fields.step.kind == StepKind::backupProjects)
                m_action->setEnabled(resolveApp().has_value());
            else if (m_fields.step.kind == StepKind::structure)
                m_action->setEnabled(bool(m_fields.onCreateStructure));
            connect(m_action, &QAbstractButton::clicked, this, [this] { runAction(); });
            buttons->addWidget(m_action);
        }
        m_doneButton = new SecondaryButton(QStringLiteral("Erledigt"), m_body);
        m_doneButton->setObjectName(QStringLiteral("stepDone"));
        m_doneButton->setToolTip(QStringLiteral("Abhaken. „Neu prüfen“ zeigt, ob es wirklich erledigt ist."));
        connect(m_doneButton, &QAbstractButton::clicked, this, [this] {
            if (m_fields.onDone)
                m_fields.onDone();
        });
        buttons->addWidget(m_doneButton);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    fadeWidget(m_body, 0, 1);
}

// The cases mirror those in `actionTitle`: what the title promises has to happen here, so a new
// kind needs an entry in both.
void OrganizeStepCard::runAction()
{
    switch (m_fields.step.kind) {
    case StepKind::backupProjects:
        // Looked up afresh, because the app may have disappeared since the button was enabled; the
        // click then does nothing.
        if (std::optional<kelvast::platform::DesktopApp> app = resolveApp())
            kelvast::platform::DesktopHandoff::start(*app, {});
        break;
    case StepKind::offload:
    case StepKind::sort:
        // Source first, then target: the items are revealed, and the primary folder is opened only
        // if there is one.
        OrganizeReveal::reveal(revealPaths(m_fields.step));
        if (m_fields.primary)
            OrganizeReveal::openFolder(*m_fields.primary);
        break;
    case StepKind::consolidate:
        if (m_fields.primary)
            OrganizeReveal::openFolder(*m_fields.primary);
        break;
    case StepKind::structure:
        if (m_fields.onCreateStructure)
            m_fields.onCreateStructure();
        break;
    case StepKind::habit:
        break;
    case StepKind::repair:
    case StepKind::junk:
    case StepKind::duplicates:
    case StepKind::library:
    case StepKind::catalogs:
        OrganizeReveal::reveal(revealPaths(m_fields.step));
        break;
    }
}

// Bytes take precedence over the count, and values of zero or below are treated like absent ones.
// Bytes 0 with count 3 gives "3 Punkte"; with bytes above zero the count is not shown at all.
QString OrganizeStepCard::sizeText(const kelvast::OrganizeStrategy::Step& step)
{
    if (step.bytes && *step.bytes > 0)
        return kelvast::GermanFormat::bytes(*step.bytes);
    if (step.count && *step.count >= 1)
        return *step.count == 1 ? QStringLiteral("1 Punkt") : QString::number(*step.count) + QStringLiteral(" Punkte");
    return {};
}

QString OrganizeStepCard::actionTitle(StepKind kind)
{
    switch (kind) {
    case StepKind::backupProjects:
        return label(EditorApp::davinci) + QStringLiteral(" öffnen");
    case StepKind::offload:
    case StepKind::sort:
        return QStringLiteral("Quelle und Ziel im ") + finderWord() + QStringLiteral(" zeigen");
    case StepKind::consolidate:
        return QStringLiteral("Hauptplatte im ") + finderWord() + QStringLiteral(" öffnen");
    case StepKind::structure:
        return QStringLiteral("Ordner anlegen");
    case StepKind::habit:
        return {};
    case StepKind::repair:
    case StepKind::junk:
    case StepKind::duplicates:
    case StepKind::library:
    case StepKind::catalogs:
        return QStringLiteral("Im ") + finderWord() + QStringLiteral(" zeigen");
    }
    return {};
}

// The header button has no text of its own, so this is what a screen reader gets as its name. It
// reads only `m_fields`, which lets the constructor call it before the labels exist.
QString OrganizeStepCard::accessibleLabel() const
{
    QString text =
        QStringLiteral("Schritt ") + QString::number(m_fields.number) + QStringLiteral(": ") + m_fields.step.title;
    if (m_fields.isDone)
        text += QStringLiteral(", erledigt");
    return text;
}

QStringList OrganizeStepCard::revealPaths(const kelvast::OrganizeStrategy::Step& step)
{
    QStringList paths;
    // The limit counts items, not paths: it is applied before the test for a place. With 40 items,
    // 5 of the first 30 lacking a place, 25 paths come back and the last 10 items are not looked
    // at.
    const qsizetype first = std::min<qsizetype>(30, step.items.size());
    for (qsizetype index = 0; index < first; ++index) {
        const kelvast::OrganizeStrategy::Step::Item& item = step.items.at(index);
        if (!item.place.isEmpty())
            paths.append(OrganizeReveal::itemPath(item.place, item.path));
    }
    return paths;
}

void OrganizeStepCard::paintEvent(QPaintEvent*)
{
    if (m_fields.isLast)
        return;
    QPainter painter(this);
    // Fills the bottom pixel row that the layout's margin leaves uncovered.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

} // namespace quorvel
