/*
 * Shows the junk findings as collapsible cards, one per category, under a summing sentence, or an
 * empty state when there are none. The tab owns the categories and places; a card copies its
 * category but only points to the tab's place list. A click on a card's header runs toggle(),
 * which turns the chevron and either builds the body with its entry rows or fades the old body out
 * and deletes it. A row makes its texts once, on construction, and passes its location to
 * OrganizeReveal when its magnifier is clicked.
 */
#include "Quorvel/OrganizePage/JunkTab.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvel {

namespace detail_junktab {

/// The header of a card: a plain button whose children are its content.
class CardHeaderButton : public QAbstractButton {
public:
    explicit CardHeaderButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(44);
        new HoverTint(this, 6, false);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint().expandedTo({0, 44}) : QSize(0, 44); }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so an override must exist. It draws
    // nothing, as the child widgets are the header's whole look.
    void paintEvent(QPaintEvent*) override {}
};

/// The chevron at the end of a header, turned by the card's angle.
class TurningChevron : public QWidget {
public:
    // Keeps the address of the angle, not its value: the double must outlive this widget, and
    // whoever changes it must call update(), since nothing here notices a change.
    explicit TurningChevron(const double* angle, QWidget* parent) : QWidget(parent), m_angle(angle)
    {
        setFixedSize(14, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the centre, (7, 7) at this size, before rotating makes the symbol
        // drawn at (0, 0) turn about its own middle.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(*m_angle);
        Symbols::paintAt(painter, QPointF(0, 0), 11, QStringLiteral("chevron.right"), Palette::inkFaint());
    }

private:
    const double* m_angle;
};

/// The kind's symbol in its 20 px column.
class KindSymbol : public QWidget {
public:
    KindSymbol(QString name, QWidget* parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), 13, m_name, Palette::inkMuted());
    }

private:
    QString m_name;
};

} // namespace detail_junktab

// The path text is read from m_entry because `entry` has already been moved from; this needs
// m_entry declared before m_pathText in the class. `place` serves this one text and is not kept,
// so it may go after the constructor.
JunkEntryRow::JunkEntryRow(kelvast::OrganizeJunk::Entry entry, const kelvast::OrganizePlace* place, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_pathText(place ? place->display(m_entry.path) : m_entry.path)
{
    setObjectName(QStringLiteral("junkEntryRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* placeName =
        new MiddleElidedText(m_entry.placeName, Font::text(12, Font::Weight::medium), Palette::inkMuted(), this);
    placeName->setFixedWidth(110);
    row->addWidget(placeName, 0, Qt::AlignVCenter);
    auto* path = new MiddleElidedText(m_pathText, Font::figures(11.5, Font::Weight::medium), Palette::ink(), this);
    path->setObjectName(QStringLiteral("junkEntryPath"));
    path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(path, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    const QString count = countText(m_entry.count);
    // Below two there is no label at all: countLabel() then returns null and the path takes the
    // width.
    if (!count.isEmpty()) {
        m_count = makeLabel(count, Font::figures(11, Font::Weight::medium), Palette::inkMuted(), this);
        m_count->setObjectName(QStringLiteral("junkEntryCount"));
        row->addWidget(m_count, 0, Qt::AlignVCenter);
    }
    m_size = makeLabel(sizeText(m_entry.bytes), Font::figures(11.5, Font::Weight::semibold), Palette::ink(), this);
    m_size->setObjectName(QStringLiteral("junkEntrySize"));
    m_size->setFixedWidth(80);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_size, 0, Qt::AlignVCenter);
    m_magnifier = new ToolbarIconButton(QStringLiteral("magnifyingglass"), OrganizeReveal::buttonText(), 26, this);
    m_magnifier->setTint(Palette::accent());
    connect(m_magnifier, &QAbstractButton::clicked, this, [this] { revealInFinder(); });
    row->addWidget(m_magnifier, 0, Qt::AlignVCenter);
}

QString JunkEntryRow::countText(int count)
{
    if (count < 2)
        return {};
    return kelvast::GermanFormat::number(count) + QStringLiteral("×");
}

QString JunkEntryRow::sizeText(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("leer");
    return kelvast::GermanFormat::bytes(bytes);
}

// Joins the entry's place with its stored path, not with m_pathText, which may be the form that
// place->display() made for reading.
void JunkEntryRow::revealInFinder() const
{
    OrganizeReveal::show({OrganizeReveal::join(m_entry.place, m_entry.path)});
}

// Builds the closed card; the body is left to toggle(). `places` is kept as a pointer and read on
// each opening, so the list must outlive the card. Null is allowed and makes the rows show stored
// paths.
JunkCard::JunkCard(kelvast::OrganizeJunk::Category category, const QList<kelvast::OrganizePlace>* places,
                   QWidget* parent)
    : QWidget(parent), m_category(std::move(category)), m_places(places)
{
    setObjectName(QStringLiteral("junkCard"));
    auto* column = new QVBoxLayout(this);
    // The 1 px at the bottom stays free for the hairline of paintEvent(); without it the header or
    // body would cover the line.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto* header = new detail_junktab::CardHeaderButton(this);
    header->setObjectName(QStringLiteral("junkCardHeader"));
    m_header = header;
    const QString title = kelvast::OrganizeJunk::title(m_category.kind);
    // The button has no text of its own, only child labels, so assistive tools need the title
    // given here.
    header->setAccessibleName(title);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(14);
    line->addWidget(new detail_junktab::KindSymbol(symbol(m_category.kind), header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 6, 0, 6);
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    QLabel* titleLabel = makeLabel(title, Font::text(14, Font::Weight::semibold), Palette::ink(), header);
    titleLabel->setObjectName(QStringLiteral("junkCardTitle"));
    titleLine->addWidget(titleLabel, 0, Qt::AlignVCenter);
    if (kelvast::OrganizeJunk::isRegenerable(m_category.kind)) {
        m_pill = new StatusPill(QStringLiteral("legt das Programm neu an"), StatusPill::Style::neutral, std::nullopt,
                                false, header);
        titleLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch();
    texts->addLayout(titleLine);
    QLabel* amount = makeLabel(amountText(m_category), Font::text(12), Palette::inkMuted(), header);
    amount->setObjectName(QStringLiteral("junkCardAmount"));
    texts->addWidget(amount);
    line->addLayout(texts, 1);
    if (m_category.bytes() >= 1) {
        m_bytes = makeLabel(kelvast::GermanFormat::bytes(m_category.bytes()), Font::figures(13, Font::Weight::semibold),
                            Palette::ink(), header);
        m_bytes->setObjectName(QStringLiteral("junkCardBytes"));
        line->addWidget(m_bytes, 0, Qt::AlignVCenter);
    }
    m_chevron = new detail_junktab::TurningChevron(&m_angle, header);
    line->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(header, &QAbstractButton::clicked, this, &JunkCard::toggle);
    column->addWidget(header);

    // One animation serves both directions. m_angle is set before update() because the chevron
    // reads it when painting, and toggle() uses it as the start of the next turn.
    m_turn = new QVariantAnimation(this);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        m_chevron->update();
    });
}

// There is no default case, so a compiler that checks enum switches can report a kind added later;
// until it has a case it gets the folder symbol at the end.
QString JunkCard::symbol(kelvast::OrganizeJunk::Kind kind)
{
    using Kind = kelvast::OrganizeJunk::Kind;
    switch (kind) {
    case Kind::resolveCache:
    case Kind::editorCache:
        return QStringLiteral("film.stack");
    case Kind::lightroomPreviews:
        return QStringLiteral("photo.stack");
    case Kind::lightroomBackups:
        return QStringLiteral("clock.arrow.circlepath");
    case Kind::cameraProxies:
        return QStringLiteral("video.badge.ellipsis");
    case Kind::partialDownloads:
        return QStringLiteral("arrow.down.circle.dotted");
    case Kind::installers:
        return QStringLiteral("shippingbox");
    case Kind::duplicates:
        return QStringLiteral("square.on.square");
    case Kind::macCopies:
        return QStringLiteral("laptopcomputer");
    case Kind::emptyFolders:
        return QStringLiteral("folder");
    }
    return QStringLiteral("folder");
}

// A kind not listed here counts as files, so a new kind made of folders must be added or
// amountText() uses the wrong noun.
bool JunkCard::countsFolders(kelvast::OrganizeJunk::Kind kind)
{
    using Kind = kelvast::OrganizeJunk::Kind;
    return kind == Kind::resolveCache || kind == Kind::lightroomPreviews || kind == Kind::editorCache
        || kind == Kind::emptyFolders;
}

// One is spelled out because the noun changes: one installer gives "1 Datei", five give "5
// Dateien". "Ordner" is the same in singular and plural.
QString JunkCard::amountText(const kelvast::OrganizeJunk::Category& category)
{
    const bool folders = countsFolders(category.kind);
    const int count = category.count();
    if (count == 1)
        return folders ? QStringLiteral("1 Ordner") : QStringLiteral("1 Datei");
    return kelvast::GermanFormat::number(count) + (folders ? QStringLiteral(" Ordner") : QStringLiteral(" Dateien"));
}

// Flips the state first, since the target angle and the branch below depend on it. The turn starts
// at the present angle: a click at 40 degrees on the way to 90 runs from 40 back to 0 without a
// jump.
void JunkCard::toggle()
{
    m_open = !m_open;
    Motion::run(*m_turn, Motion::pick(Motion::gentle), m_angle, m_open ? 90.0 : 0.0);
    if (m_open) {
        buildBody();
        fadeWidget(m_body, 0, 1);
    } else if (m_body) {
        // The members are cleared before the fade ends, so body() and entryRows() already describe
        // a closed card and a quick second click can build a new body. The callback captures the
        // old widget itself, because by then m_body may be null or point to its successor.
        QWidget* leaving = m_body;
        m_body = nullptr;
        m_rows.clear();
        m_more = nullptr;
        fadeWidget(leaving, 1, 0, [leaving] { leaving->deleteLater(); });
    }
}

// toggle() calls this on opening, with m_body null and m_rows empty. Rows are appended, so
// leftovers of an earlier opening would stay in the list. The widgets made here end up beneath
// m_body and are deleted with it.
void JunkCard::buildBody()
{
    // The open part: at most 900 wide (and its insets), at the leading edge.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("junkCardBody"));
    auto* lane = new QHBoxLayout(m_body);
    lane->setContentsMargins(0, 0, 0, 0);
    lane->setSpacing(0);
    auto* inner = new QWidget(m_body);
    // The column's margins lie inside this width: 966 less 50 on the left and 16 on the right
    // leaves 900 for the content.
    inner->setMaximumWidth(900 + 50 + 16);
    lane->addWidget(inner, 1);
    lane->addStretch(0);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(50, 0, 16, 16);
    column->setSpacing(10);
    QLabel* explanation =
        makeLabel(kelvast::OrganizeJunk::explanation(m_category.kind), Font::text(13), Palette::inkMuted(), m_body);
    explanation->setObjectName(QStringLiteral("junkExplanation"));
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    QLabel* howTo = makeLabel(QString(), Font::text(13), Palette::ink(), m_body);
    howTo->setObjectName(QStringLiteral("junkHowTo"));
    // Rich text is needed for the bold lead-in alone; the how-to text is escaped so that a "<" or
    // "&" in it shows as written.
    howTo->setTextFormat(Qt::RichText);
    howTo->setText(QStringLiteral("<b>So geht’s:</b> ")
                   + kelvast::OrganizeJunk::howTo(m_category.kind).toHtmlEscaped());
    howTo->setWordWrap(true);
    column->addWidget(howTo);
    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    // With 15 entries, 12 become rows and the line after them reads "3 weitere in der Checkliste";
    // with exactly 12 there is no such line.
    const qsizetype shown = std::min<qsizetype>(shownEntries, m_category.entries.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const kelvast::OrganizeJunk::Entry& entry = m_category.entries[i];
        // The first place whose root equals the entry's place wins. Without a match this stays
        // null and the row shows the stored path.
        const kelvast::OrganizePlace* place = nullptr;
        if (m_places)
            for (const kelvast::OrganizePlace& candidate : *m_places)
                if (candidate.root == entry.place) {
                    place = &candidate;
                    break;
                }
        auto* row = new JunkEntryRow(entry, place, m_body);
        m_rows.append(row);
        entries->addWidget(row);
    }
    column->addLayout(entries);
    if (m_category.entries.size() > shownEntries) {
        m_more = makeLabel(kelvast::GermanFormat::number(m_category.entries.size() - shownEntries)
                               + QStringLiteral(" weitere in der Checkliste"),
                           Font::text(12), Palette::inkMuted(), m_body);
        m_more->setObjectName(QStringLiteral("junkMore"));
        column->addWidget(m_more);
    }
    // The constructor installed a QVBoxLayout, which makes the cast valid. Index 1 is right below
    // the header, so a former body still fading out is pushed beneath the new one.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_body);
    m_body->show();
}

void JunkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
}

// The parameters are moved into the members, so the code below must read the members. The cards
// get the address of m_places, which serves them as children of this tab.
JunkTab::JunkTab(QList<kelvast::OrganizeJunk::Category> categories, QList<kelvast::OrganizePlace> places,
                 QWidget* parent)
    : QWidget(parent), m_categories(std::move(categories)), m_places(std::move(places))
{
    setObjectName(QStringLiteral("junkTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // With nothing found the tab ends here: summary() stays null and cards() empty.
    if (m_categories.isEmpty()) {
        m_empty =
            new EmptyState(QStringLiteral("Kein Datenmüll gefunden."),
                           QStringLiteral("Keine Caches, Vorschauen, Proxys, alten Backups oder doppelten Dateien."),
                           std::nullopt, nullptr, this);
        column->addWidget(m_empty);
        return;
    }
    m_summary = makeLabel(summaryText(m_categories), Font::text(14), Palette::inkMuted(), this);
    m_summary->setObjectName(QStringLiteral("junkSummary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    for (const kelvast::OrganizeJunk::Category& category : m_categories) {
        auto* card = new JunkCard(category, &m_places, this);
        m_cards.append(card);
        column->addWidget(card);
    }
}

// Adds up the bytes of all the categories given: 500 and 700 make 1200 "in 2 Kategorien", while a
// single one reads "einer Kategorie". The constructor calls this with at least one category.
QString JunkTab::summaryText(const QList<kelvast::OrganizeJunk::Category>& categories)
{
    qint64 bytes = 0;
    for (const kelvast::OrganizeJunk::Category& category : categories)
        bytes += category.bytes();
    const QString count = categories.size() == 1 ? QStringLiteral("einer Kategorie")
                                                 : QString::number(categories.size()) + QStringLiteral(" Kategorien");
    return kelvast::GermanFormat::bytes(bytes) + QStringLiteral(" in ") + count + QStringLiteral(". ")
        + QStringLiteral("Quorvel löscht nichts davon: Du siehst, wo es liegt, und entscheidest im ")
        + kelvast::PlatformWords::word(QStringLiteral("Finder")) + QStringLiteral(".");
}

} // namespace quorvel
