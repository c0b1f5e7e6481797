/*
 * Builds two tabs of a post editor, one for the caption with its hashtags and counters, one for
 * place, person tags, collaborators, alt text and time. The session holds the data: an edit copies
 * the post or page, changes the copy and hands it back, and the session's changed signal runs
 * refresh(), which writes the stored state into the widgets. While refresh() writes, m_filling
 * keeps the two multi-line editors from storing that text again. Chips and rows are rebuilt when
 * their list changes, not on every refresh, so fields keep their focus while the user types.
 */
#include "Quorvel/PostEditor/PostEditorTabs.h"

#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/ZonedDateTimeEdit.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorSession.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "publish/CaptionParts.h"
#include "publish/InstagramRules.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::publish::CaptionParts;
using kelvast::tasks::Assignment;
using kelvast::tasks::PostOptions;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostUserTag;
namespace InstagramRules = kelvast::publish::InstagramRules;

namespace detail_posteditortabs {

/// A box with a hairline edge drawn inside a rounded rectangle, with or
/// without a paper fill, around one child.
class OutlinedBox : public QWidget {
public:
    OutlinedBox(double radius, bool filled, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_filled(filled), m_capsule(false)
    {}
    // The radius of 0 is a placeholder: once m_capsule is set, paintEvent() ignores m_radius and
    // works from the height.
    static OutlinedBox* capsule(QWidget* parent)
    {
        auto* box = new OutlinedBox(0, false, parent);
        box->m_capsule = true;
        return box;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        // Taken from the current height on every paint, so the ends stay half circles whatever
        // height the layout gives: a box 24 high gets a radius of 12.
        const double radius = m_capsule ? frame.height() / 2 : m_radius;
        // The fill goes first so that the hairline lies on top of it.
        if (m_filled)
            painter.fillPath(roundedShape(frame, radius), Palette::paper());
        strokeInside(painter, frame, radius, Palette::hairline(), 1);
    }

private:
    double m_radius;
    bool m_filled;
    // When true, it overrules m_radius. Only capsule() sets it.
    bool m_capsule;
};

/// A hashtag chip: "#name" and its remove button on a capsule.
class Chip : public QWidget {
public:
    explicit Chip(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("hashtagChip")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsuleShape(QRectF(rect())), Palette::well());
    }
};

/// A small plain button showing one symbol.
QToolButton* symbolButton(const QString& symbol, int side, const QString& accessibleName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Palette::inkMuted(), side));
    button->setIconSize(QSize(side, side));
    // The button shows no text, so the same words serve screen readers here and the mouse as a
    // tooltip below.
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    return button;
}

/// A multi-line editor without its own frame or background.
QPlainTextEdit* bareEditor(const QFont& font, QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(font);
    // Tab moves on to the next field instead of typing a tab character, so the keyboard can leave
    // the editor.
    editor->setTabChangesFocus(true);
    editor->viewport()->setAutoFillBackground(false);
    editor->setBackgroundVisible(false);
    // The editor paints its background with the Base colour. A clear Base lets the fill of the
    // surrounding box show through.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Palette::clear());
    palette.setColor(QPalette::Text, Palette::ink());
    editor->setPalette(palette);
    // The document's own margin would add to the 6 points that boxed() leaves around the editor.
    editor->document()->setDocumentMargin(0);
    return editor;
}

/// The editor in a box with 6 points of room on every side.
QWidget* boxed(QPlainTextEdit* editor, bool filled, int minimumHeight, QWidget* parent)
{
    auto* box = new OutlinedBox(8, filled, parent);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(6, 6, 6, 6);
    // The box takes over the editor from the parent it was made with, so the editor is deleted
    // together with the box.
    editor->setParent(box);
    inside->addWidget(editor);
    box->setMinimumHeight(minimumHeight);
    return box;
}

/// Replaces an editor's text, keeping the cursor where it was (clamped).
void replaceKeepingCursor(QPlainTextEdit* editor, const QString& text)
{
    // Read before setPlainText(), which moves the cursor to the start and also empties the undo
    // history. With the cursor at 10 and a new text of 4 characters it ends up at 4, since a
    // position beyond the end can't be set. The call emits textChanged, so a caller whose handler
    // stores text must set m_filling first.
    const int position = editor->textCursor().position();
    editor->setPlainText(text);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(std::min(position, int(text.size())));
    editor->setTextCursor(cursor);
}

// The same for a single-line field, where setText() would leave the cursor at the end. It emits
// textChanged but not textEdited, so handlers connected to textEdited don't run and need no
// m_filling guard.
void replaceKeepingCursor(QLineEdit* field, const QString& text)
{
    const int position = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::min(position, int(text.size())));
}

/// A text field in the inspector's look.
QLineEdit* textField(const QString& placeholder, const QFont& font, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(font);
    return field;
}

/// The dot of a tag row.
class TagDot : public QWidget {
public:
    explicit TagDot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("tagDot"));
        setFixedSize(8, 8);
    }
    void setSelected(bool selected)
    {
        // refresh() calls this for every row on each session change; an equal value costs no
        // repaint.
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? Palette::accent() : Palette::ink());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_selected = false;
};

/// What the place field would store for a text: none for blanks (spaces
/// and tabs), else the text as typed.
std::optional<QString> placeFor(const QString& text)
{
    // The two indices close in on the first and last character that isn't blank. For " \t" start
    // runs to 2, the second loop doesn't run, and start equals end, so the result is none; an
    // empty text ends the same way.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    if (start == end)
        return std::nullopt;
    // The trimming only decides whether there is a place at all: " Bozen " comes back with both
    // spaces.
    return text;
}

} // namespace detail_posteditortabs

using namespace detail_posteditortabs;

// ---------------------------------------------------------------------------
// The text tab

PostEditorTextTab::PostEditorTextTab(PostEditorSession* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("postEditorTextTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    auto* description = new PostInspectorSection(QStringLiteral("Beschreibung"), this);
    m_body = bareEditor(Font::text(14), this);
    m_body->setObjectName(QStringLiteral("captionBody"));
    m_body->setAccessibleName(QStringLiteral("Beschreibung"));
    description->contentLayout()->addWidget(boxed(m_body, true, 200, description));
    stack->addWidget(description);
    // textChanged also fires when refresh() replaces the text. Without the check on m_filling,
    // that text would be sent back to the session as if it had been typed.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            setBody(m_body->toPlainText());
    });

    auto* hashtags = new PostInspectorSection(QStringLiteral("Hashtags"), this);
    m_chipBox = new QWidget(hashtags);
    m_chipBox->setObjectName(QStringLiteral("hashtagChips"));
    m_flow = new FlowLayout(m_chipBox, 6);
    m_flow->setContentsMargins(0, 0, 0, 0);
    // The input field sits in the same flow layout as the chips, so it wraps along with them as
    // the last item.
    m_fieldBox = OutlinedBox::capsule(m_chipBox);
    m_fieldBox->setFixedWidth(96);
    auto* fieldInside = new QHBoxLayout(m_fieldBox);
    fieldInside->setContentsMargins(8, 4, 8, 4);
    m_field = textField(QStringLiteral("Hashtag"), Font::text(12), m_fieldBox);
    m_field->setObjectName(QStringLiteral("hashtagField"));
    m_field->setAccessibleName(QStringLiteral("Hashtag"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    fieldInside->addWidget(m_field);
    m_flow->addWidget(m_fieldBox);
    hashtags->contentLayout()->addWidget(m_chipBox);
    hashtags->contentLayout()->addWidget(
        new PostInspectorNote(QStringLiteral("Enter fügt an. Instagram zeigt sie am Ende des Texts."), hashtags));
    stack->addWidget(hashtags);
    connect(m_field, &QLineEdit::returnPressed, this, &PostEditorTextTab::addHashtags);

    auto* counters = new QVBoxLayout;
    counters->setSpacing(4);
    // The empty caption is passed just to get the labels. The values stay blank until refresh()
    // runs at the end of the constructor.
    for (const Counter& counter : PostEditorTextTab::counters(QString())) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* label = makeLabel(counter.label, Font::text(12), Palette::inkMuted(), this);
        label->setObjectName(QStringLiteral("counterLabel"));
        row->addWidget(label);
        row->addStretch();
        QLabel* value = makeLabel({}, Font::figures(12), Palette::inkMuted(), this);
        value->setObjectName(QStringLiteral("counterValue"));
        row->addWidget(value);
        counters->addLayout(row);
        m_counterLabels.append(label);
        m_counterValues.append(value);
    }
    stack->addLayout(counters);
    stack->addStretch();

    if (m_session)
        connect(m_session, &PostEditorSession::changed, this, &PostEditorTextTab::refresh);
    // Fills the widgets for the first time, so it must come after all of them exist. Without a
    // session it shows an empty caption.
    refresh();
}

// The constructor makes one label pair for each entry and refresh() fills the pairs by position.
// The number and order of the entries must therefore not depend on the caption.
QList<PostEditorTextTab::Counter> PostEditorTextTab::counters(const QString& caption)
{
    return {
        {QStringLiteral("Zeichen"), qint64(kelvast::unicode::graphemeCount(caption)), InstagramRules::captionLimit},
        {QStringLiteral("Hashtags"), qint64(InstagramRules::hashtags(caption).size()), InstagramRules::hashtagLimit},
        {QStringLiteral("Erwähnungen"), qint64(InstagramRules::mentions(caption).size()), InstagramRules::mentionLimit},
    };
}

QString PostEditorTextTab::counterText(qint64 count, qint64 limit)
{
    return kelvast::GermanFormat::number(count) + QStringLiteral(" / ") + kelvast::GermanFormat::number(limit);
}

QStringList PostEditorTextTab::hashtagPieces(const QString& text)
{
    // Commas and white space in any mix count as one separator, and the Unicode option extends
    // this to characters such as the no-break space. "alpen, #pass  berge" gives "alpen", "#pass"
    // and "berge"; the # is left for CaptionParts to deal with. Blank input gives an empty list.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.split(separators, Qt::SkipEmptyParts);
}

QString PostEditorTextTab::caption() const
{
    return m_session ? m_session->post().caption : QString();
}

// Body edits and hashtag changes all end here, so this is the one place in the tab that checks the
// lock. On a locked session the new caption is dropped.
void PostEditorTextTab::setCaption(const QString& caption)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    // An unchanged caption is skipped only if a draft exists. Without a draft, even the same
    // caption goes on to setPost().
    if (post.caption == caption && m_session->draft())
        return;
    post.caption = caption;
    m_session->setPost(post);
}

QString PostEditorTextTab::body() const
{
    return CaptionParts(caption()).body;
}

// Body and hashtags are stored together in one caption string. The hashtags of the stored caption
// are therefore read first and added again in their order; otherwise every key typed in the body
// would drop them.
void PostEditorTextTab::setBody(const QString& body)
{
    const CaptionParts current(caption());
    CaptionParts next;
    next.body = body;
    for (const QString& hashtag : current.hashtags())
        next.add(hashtag);
    setCaption(next.caption());
}

void PostEditorTextTab::addHashtags()
{
    // All pieces are collected before a single setCaption(), so entering "alpen, pass" changes the
    // post in one step rather than two.
    CaptionParts parts(caption());
    for (const QString& piece : hashtagPieces(m_field->text()))
        parts.add(piece);
    setCaption(parts.caption());
    m_field->clear();
}

// The name comes without the #, which the chip adds for display only.
void PostEditorTextTab::removeHashtag(const QString& name)
{
    CaptionParts parts(caption());
    parts.remove(name);
    setCaption(parts.caption());
}

void PostEditorTextTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hashtag not yet confirmed with Enter is discarded when the tab is hidden, so it doesn't
    // wait in the field when the tab is shown again.
    m_field->clear();
}

void PostEditorTextTab::rebuildChips(const QStringList& hashtags)
{
    // Typing in the body refreshes the tab again and again while the hashtags stay the same; this
    // keeps the chips and their buttons alive. On the first call with no hashtags both lists are
    // empty, and the field is already in place.
    if (hashtags == m_shownHashtags && m_chips.size() == hashtags.size())
        return;
    m_shownHashtags = hashtags;
    for (QWidget* chip : std::as_const(m_chips)) {
        m_flow->removeWidget(chip);
        chip->hide();
        // Deleting at once would be wrong here: the rebuild can be running inside the clicked
        // signal of a button on this very chip. Until the event loop gets to the deletion, hide()
        // keeps the old chip off the screen.
        chip->deleteLater();
    }
    m_chips.clear();
    m_chipButtons.clear();
    // The field stays last: take it out and put it back after the chips.
    m_flow->removeWidget(m_fieldBox);
    for (const QString& name : hashtags) {
        auto* chip = new Chip(m_chipBox);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        QLabel* text = makeLabel(QStringLiteral("#") + name, Font::text(12), Palette::ink(), chip);
        text->setObjectName(QStringLiteral("hashtagChipText"));
        row->addWidget(text, 0, Qt::AlignVCenter);
        QToolButton* remove =
            symbolButton(QStringLiteral("xmark"), 8, QStringLiteral("#") + name + QStringLiteral(" entfernen"), chip);
        remove->setObjectName(QStringLiteral("hashtagRemove"));
        row->addWidget(remove, 0, Qt::AlignVCenter);
        // The name is captured by value because the handler outlives the loop and the list passed
        // in.
        connect(remove, &QAbstractButton::clicked, this, [this, name] { removeHashtag(name); });
        m_flow->addWidget(chip);
        // A child created under a parent that is already visible starts out hidden.
        chip->show();
        m_chips.append(chip);
        m_chipButtons.append(remove);
    }
    m_flow->addWidget(m_fieldBox);
    // More or fewer chips can change the number of lines, so the surrounding layout has to ask for
    // the height again.
    m_chipBox->updateGeometry();
}

void PostEditorTextTab::refresh()
{
    const QString current = caption();
    const CaptionParts parts(current);
    // Must be set before the editor's text is touched and cleared again afterwards; left on, it
    // would stop typed text from being stored.
    m_filling = true;
    // The editor keeps what the user typed as long as it stands for the
    // stored body: the split trims the body, so a space or line break just
    // typed at its end stays in the editor.
    if (m_body->toPlainText().trimmed() != parts.body)
        replaceKeepingCursor(m_body, parts.body);
    m_filling = false;
    rebuildChips(parts.hashtags());
    // Counted from the stored caption, hashtags included, and not from the text in the editor.
    const QList<Counter> rows = counters(current);
    for (qsizetype i = 0; i < rows.size() && i < m_counterValues.size(); ++i) {
        m_counterValues[i]->setText(counterText(rows[i].count, rows[i].limit));
        // A count equal to the limit is still fine; one more turns both the label and the value to
        // the alert colour.
        const QColor colour = rows[i].count > rows[i].limit ? Palette::alert() : Palette::inkMuted();
        setLabelColour(m_counterValues[i], colour);
        setLabelColour(m_counterLabels[i], colour);
    }
}

// ---------------------------------------------------------------------------
// The more tab

PostEditorMoreTab::PostEditorMoreTab(PostEditorSession* session,
                                     const std::optional<kelvast::tasks::BrandProfile>& brand, QWidget* parent)
    : QWidget(parent), m_session(session),
      m_zone(brand ? brand->timeZone() : kelvast::tasks::BrandProfile::defaultTimeZone())
{
    setObjectName(QStringLiteral("postEditorMoreTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    auto* placeSection = new PostInspectorSection(QStringLiteral("Ort"), this);
    m_place = textField(QStringLiteral("z. B. Stilfser Joch"), Font::text(13), placeSection);
    m_place->setObjectName(QStringLiteral("placeField"));
    m_place->setAccessibleName(QStringLiteral("Ort"));
    placeSection->contentLayout()->addWidget(m_place);
    placeSection->contentLayout()->addWidget(
        new PostInspectorNote(QStringLiteral("Steht mit 📍 unter dem Text."), placeSection));
    stack->addWidget(placeSection);
    // textEdited reports the user's input only, so refresh() can write into this field without
    // storing the place again.
    connect(m_place, &QLineEdit::textEdited, this, &PostEditorMoreTab::setPlace);

    m_tagsSection = new PostInspectorSection(QStringLiteral("Personen auf Seite 1"), this);
    // The tag rows get a layout of their own, so rows added later still stand above the note.
    m_tagRows = new QVBoxLayout;
    m_tagRows->setContentsMargins(0, 0, 0, 0);
    m_tagRows->setSpacing(8);
    m_tagsSection->contentLayout()->addLayout(m_tagRows);
    m_tagsSection->contentLayout()->addWidget(
        new PostInspectorNote(QStringLiteral("Klick ins Bild setzt einen Punkt. Höchstens ")
                                  + QString::number(InstagramRules::userTagLimit) + QStringLiteral(" je Seite."),
                              m_tagsSection));
    stack->addWidget(m_tagsSection);

    m_collabSection = new PostInspectorSection(QStringLiteral("Collabs"), this);
    m_collabRows = new QVBoxLayout;
    m_collabRows->setContentsMargins(0, 0, 0, 0);
    m_collabRows->setSpacing(8);
    m_collabSection->contentLayout()->addLayout(m_collabRows);
    m_collabField = textField(QStringLiteral("Instagram-Name"), Font::text(13), m_collabSection);
    m_collabField->setObjectName(QStringLiteral("collaboratorField"));
    m_collabField->setAccessibleName(QStringLiteral("Collabs"));
    m_collabSection->contentLayout()->addWidget(m_collabField);
    m_collabSection->contentLayout()->addWidget(
        new PostInspectorNote(QStringLiteral("Bis ") + QString::number(InstagramRules::collaboratorLimit)
                                  + QStringLiteral(" Konten, die den Post mit zeigen."),
                              m_collabSection));
    stack->addWidget(m_collabSection);
    connect(m_collabField, &QLineEdit::returnPressed, this, &PostEditorMoreTab::addCollaborator);

    m_altSection = new PostInspectorSection(QStringLiteral("Alt-Text von Seite 1"), this);
    m_alt = bareEditor(Font::text(13), m_altSection);
    m_alt->setObjectName(QStringLiteral("altTextEditor"));
    m_alt->setAccessibleName(QStringLiteral("Alt-Text"));
    m_altSection->contentLayout()->addWidget(boxed(m_alt, false, 70, m_altSection));
    m_altCounter = makeLabel({}, Font::figures(12), Palette::inkFaint(), m_altSection);
    m_altCounter->setObjectName(QStringLiteral("altTextCounter"));
    m_altSection->contentLayout()->addWidget(m_altCounter);
    stack->addWidget(m_altSection);
    connect(m_alt, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            setAltText(m_alt->toPlainText());
    });

    auto* timeSection = new PostInspectorSection(QStringLiteral("Uhrzeit"), this);
    // A zone that gives no calendar falls back to Europe/Berlin, and if that fails too, to UTC.
    // The time field thus gets a calendar in every case.
    std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(m_zone);
    if (!calendar)
        calendar = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    m_time = new ZonedDateTimeEdit(calendar.value_or(kelvast::Calendar::utc()), timeSection);
    m_time->setObjectName(QStringLiteral("postTimeEdit"));
    m_time->setAccessibleName(QStringLiteral("Uhrzeit"));
    m_time->field()->setAccessibleName(QStringLiteral("Uhrzeit"));
    timeSection->contentLayout()->addWidget(m_time, 0, Qt::AlignLeft);
    m_timeNote = new PostInspectorNote(zoneNote(m_zone), timeSection);
    m_timeNote->setObjectName(QStringLiteral("postTimeNote"));
    timeSection->contentLayout()->addWidget(m_timeNote);
    stack->addWidget(timeSection);
    connect(m_time, &ZonedDateTimeEdit::edited, this, &PostEditorMoreTab::setPostTime);
    stack->addStretch();

    if (m_session)
        connect(m_session, &PostEditorSession::changed, this, &PostEditorMoreTab::refresh);
    refresh();
}

// The clock matters only while the draft has no time of its own, see postTime(). The refresh shows
// the new clock's time at once. An empty function brings back the system clock.
void PostEditorMoreTab::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    refresh();
}

QString PostEditorMoreTab::zoneNote(const QTimeZone& zone)
{
    // The id is a byte string and shown as it is, for example "In der Zeitzone der Marke
    // (Europe/Berlin).".
    return QStringLiteral("In der Zeitzone der Marke (") + QString::fromUtf8(zone.id()) + QStringLiteral(").");
}

// Everything in this tab that stores to the session checks this first, either directly or through
// changeOptions().
bool PostEditorMoreTab::writable() const
{
    return m_session && !m_session->locked();
}

// Runs the change on a copy of the post and stores the result. The function is called before this
// returns, at most once, so callers may capture local variables by reference.
void PostEditorMoreTab::changeOptions(const std::function<void(PostOptions&)>& change)
{
    if (!writable())
        return;
    Assignment post = m_session->post();
    // A post without options gets a default set first, so that the change has something to work
    // on.
    if (!post.postOptions)
        post.postOptions = PostOptions(std::nullopt, {}, kelvast::tasks::PostAspect::portrait);
    // Taken after the defaults are filled in, so the comparison below sees only what the change
    // itself did.
    const Assignment before = post;
    change(*post.postOptions);
    // An unchanged post is skipped only if the draft already has options. A blank typed into the
    // empty place field of a draft without options changes nothing in the defaults, yet the post
    // is stored with them.
    if (post == before && m_session->draft() && m_session->draft()->postOptions)
        return;
    m_session->setPost(post);
}

QString PostEditorMoreTab::place() const
{
    // Reads the draft and not post(), so without a draft the place is empty.
    if (!m_session || !m_session->draft() || !m_session->draft()->postOptions)
        return {};
    return m_session->draft()->postOptions->place.value_or(QString());
}

void PostEditorMoreTab::setPlace(const QString& text)
{
    const std::optional<QString> stored = placeFor(text);
    changeOptions([&stored](PostOptions& options) { options.place = stored; });
}

QString PostEditorMoreTab::tagName(qint64 index) const
{
    // A missing session, a missing page and an index outside the list all give an empty name.
    if (!m_session)
        return {};
    const std::optional<PostPage> page = m_session->currentPage();
    if (!page || index < 0 || index >= page->userTags.size())
        return {};
    return page->userTags.at(index).username;
}

void PostEditorMoreTab::setTagName(qint64 index, const QString& text)
{
    if (!writable())
        return;
    // This is a copy of the page. Changes to it reach the post only through setPage().
    std::optional<PostPage> page = m_session->currentPage();
    if (!page || index < 0 || index >= page->userTags.size())
        return;
    // Compared and stored in normalised form, so input that differs only in what the normalising
    // removes doesn't count as a change.
    const QString name = PostUserTag::normalized(text);
    if (page->userTags.at(index).username == name) {
        // Nothing to store, but the field still shows the name normalised.
        refresh();
        return;
    }
    page->userTags[index].username = name;
    m_session->setPage(*page);
}

void PostEditorMoreTab::removeTag(qint64 index)
{
    if (!writable())
        return;
    std::optional<PostPage> page = m_session->currentPage();
    if (!page || index < 0 || index >= page->userTags.size())
        return;
    page->userTags.removeAt(index);
    m_session->setPage(*page);
    // Removing a tag shifts the ones after it: with tags 0, 1 and 2, removing 0 turns the old 1
    // into 0. A selection kept as an index could then point to another person, so it is cleared
    // once the page is stored.
    m_session->setSelectedTag(std::nullopt);
}

void PostEditorMoreTab::addCollaborator()
{
    // The name is appended as typed and the whole list handed to setCollaborators().
    const QString typed = m_collabField->text();
    changeOptions([&typed](PostOptions& options) {
        QStringList names = options.collaborators();
        names.append(typed);
        options.setCollaborators(names);
    });
    m_collabField->clear();
}

void PostEditorMoreTab::removeCollaborator(const QString& name)
{
    changeOptions([&name](PostOptions& options) {
        QStringList names = options.collaborators();
        // Drops every entry that matches the name exactly, upper and lower case included.
        names.removeAll(name);
        options.setCollaborators(names);
    });
}

QString PostEditorMoreTab::altText() const
{
    if (!m_session)
        return {};
    const std::optional<PostPage> page = m_session->currentPage();
    return page ? page->altText.value_or(QString()) : QString();
}

void PostEditorMoreTab::setAltText(const QString& text)
{
    if (!writable())
        return;
    std::optional<PostPage> page = m_session->currentPage();
    if (!page)
        return;
    // An empty editor is stored as no alt text rather than as an empty string. Unlike the place, a
    // text of spaces only is kept.
    const std::optional<QString> stored = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (page->altText == stored)
        return;
    page->altText = stored;
    m_session->setPage(*page);
}

// The draft's own time comes first, then the clock given to setClock(), then the system clock. The
// fallback is only shown; nothing here writes it to the post.
QDateTime PostEditorMoreTab::postTime() const
{
    if (m_session)
        if (const std::optional<Assignment>& draft = m_session->draft(); draft && draft->postAt)
            return *draft->postAt;
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void PostEditorMoreTab::setPostTime(const QDateTime& instant)
{
    if (!writable() || !instant.isValid())
        return;
    Assignment post = m_session->post();
    // QDateTime compares instants, not wall clocks: 12:00 at UTC+2 equals 10:00 UTC. A post
    // without a time never compares equal, so its first time is stored.
    if (post.postAt == instant && m_session->draft())
        return;
    // Stored in UTC whatever zone the field delivers.
    post.postAt = instant.toUTC();
    m_session->setPost(post);
}

void PostEditorMoreTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // As with the hashtag field, a name not confirmed with Enter is dropped when the tab is
    // hidden.
    m_collabField->clear();
}

std::optional<qint64> PostEditorMoreTab::focusedTag() const
{
    // Asks the window and not the application, so the answer also holds while the window isn't
    // active.
    const QWidget* focus = window() ? window()->focusWidget() : nullptr;
    for (qsizetype i = 0; i < m_tagFields.size(); ++i)
        if (m_tagFields.at(i) == focus)
            return i;
    return std::nullopt;
}

void PostEditorMoreTab::rebuildTags(const QList<PostUserTag>& tags)
{
    const qint64 selection = m_session ? m_session->selection() : -1;
    // The rows depend on the number of tags and the page, not on the names. Typing a name
    // therefore keeps its row and the focus in it, and refresh() only updates the text. Another
    // page with the same number of tags still gets new rows.
    if (tags.size() == m_shownTagCount && selection == m_shownSelection)
        return;
    m_shownTagCount = tags.size();
    m_shownSelection = selection;
    for (QWidget* row : std::as_const(m_tagRowWidgets)) {
        // A hidden row takes no room in the box layout, and its layout item goes when the row is
        // deleted, so no removeWidget() is needed.
        row->hide();
        row->deleteLater();
    }
    m_tagRowWidgets.clear();
    m_tagFields.clear();
    m_tagRemove.clear();
    m_tagDots.clear();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        auto* row = new QWidget(m_tagsSection);
        row->setObjectName(QStringLiteral("tagRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* dot = new TagDot(row);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        QLineEdit* field = textField(QStringLiteral("Instagram-Name"), Font::text(13), row);
        field->setObjectName(QStringLiteral("tagNameField"));
        field->setAccessibleName(QStringLiteral("Instagram-Name"));
        line->addWidget(field, 1);
        QToolButton* remove =
            symbolButton(QStringLiteral("minus.circle"), 14, QStringLiteral("Markierung entfernen"), row);
        remove->setObjectName(QStringLiteral("tagRemove"));
        line->addWidget(remove, 0, Qt::AlignVCenter);
        // Each row works on a fixed position in the page's tag list. That holds because a change
        // in the number of tags or in the page replaces all rows.
        const qint64 index = i;
        connect(field, &QLineEdit::textEdited, this, [this, index](const QString& text) { setTagName(index, text); });
        connect(remove, &QAbstractButton::clicked, this, [this, index] { removeTag(index); });
        m_tagRows->addWidget(row);
        m_tagRowWidgets.append(row);
        m_tagFields.append(field);
        m_tagRemove.append(remove);
        m_tagDots.append(dot);
    }
}

void PostEditorMoreTab::rebuildCollaborators(const QStringList& names)
{
    // The names are part of the rows here, so the whole list is compared, order included.
    if (m_shownCollaborators == names)
        return;
    m_shownCollaborators = names;
    for (QWidget* row : std::as_const(m_collabRowWidgets)) {
        row->hide();
        row->deleteLater();
    }
    m_collabRowWidgets.clear();
    m_collabRemove.clear();
    m_collabLabels.clear();
    for (const QString& name : names) {
        auto* row = new QWidget(m_collabSection);
        row->setObjectName(QStringLiteral("collaboratorRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* label = makeLabel(QStringLiteral("@") + name, Font::text(14), Palette::ink(), row);
        label->setObjectName(QStringLiteral("collaboratorName"));
        line->addWidget(label);
        line->addStretch();
        QToolButton* remove = symbolButton(QStringLiteral("minus.circle"), 14,
                                           QStringLiteral("@") + name + QStringLiteral(" entfernen"), row);
        remove->setObjectName(QStringLiteral("collaboratorRemove"));
        line->addWidget(remove);
        // Bound to the name and not to a position, unlike the tag rows, so the order of the list
        // doesn't matter.
        connect(remove, &QAbstractButton::clicked, this, [this, name] { removeCollaborator(name); });
        m_collabRows->addWidget(row);
        m_collabRowWidgets.append(row);
        m_collabRemove.append(remove);
        m_collabLabels.append(label);
    }
}

// Moves the keyboard focus to the name field of the tag selected in the session. It needs the
// fields made by rebuildTags(), so refresh() calls it last.
void PostEditorMoreTab::followSelectedTag()
{
    const std::optional<qint64> selected = m_session ? m_session->selectedTag() : std::nullopt;
    // With the same tag still selected nothing happens. Otherwise every refresh, for example while
    // typing in the place field, would pull the focus back to the tag.
    if (m_followedTag && *m_followedTag == selected)
        return;
    m_followedTag = selected;
    if (selected && *selected >= 0 && *selected < m_tagFields.size()) {
        m_tagFields.at(*selected)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no usable selection, the focus is taken away only if it sits in a tag field. A user
    // typing in another field isn't disturbed.
    if (focusedTag())
        if (QWidget* focus = window()->focusWidget())
            focus->clearFocus();
}

void PostEditorMoreTab::refresh()
{
    if (!m_session)
        return;
    m_filling = true;
    // Place: replaced only when what the field would store differs.
    const std::optional<Assignment>& draft = m_session->draft();
    const std::optional<QString> storedPlace =
        draft && draft->postOptions ? draft->postOptions->place : std::optional<QString>();
    // If nothing is stored and the user types a space, both sides are none and the space stays in
    // the field.
    if (placeFor(m_place->text()) != storedPlace)
        replaceKeepingCursor(m_place, storedPlace.value_or(QString()));

    const std::optional<PostPage> page = m_session->currentPage();
    // The selection counts from 0, the titles from 1: selection 0 reads "Seite 1".
    const QString pageNumber = QString::number(m_session->selection() + 1);
    m_tagsSection->setVisible(page.has_value());
    m_altSection->setVisible(page.has_value());
    m_tagsSection->setTitle(QStringLiteral("Personen auf Seite ") + pageNumber);
    m_altSection->setTitle(QStringLiteral("Alt-Text von Seite ") + pageNumber);
    const QList<PostUserTag> tags = page ? page->userTags : QList<PostUserTag>();
    rebuildTags(tags);
    const std::optional<qint64> selected = m_session->selectedTag();
    // Both lengths are checked, so a row is touched only if it has both a tag and a field.
    for (qsizetype i = 0; i < tags.size() && i < m_tagFields.size(); ++i) {
        // The name is shown normalised while typing.
        if (m_tagFields.at(i)->text() != tags.at(i).username)
            replaceKeepingCursor(m_tagFields.at(i), tags.at(i).username);
        // The cast holds because rebuildTags() puts nothing but TagDot objects into this list.
        // Without a selected tag the comparison is false for each row.
        static_cast<TagDot*>(m_tagDots.at(i))->setSelected(selected == i);
    }

    const QStringList collaborators = draft && draft->postOptions ? draft->postOptions->collaborators() : QStringList();
    rebuildCollaborators(collaborators);
    // With three names the input field disappears, and it comes back as soon as one is removed.
    m_collabField->setVisible(collaborators.size() <= 2);

    const QString alt = page ? page->altText.value_or(QString()) : QString();
    // Compared without trimming because setAltText() stores the text as typed. Spaces at the end
    // therefore survive, and the cursor isn't disturbed while typing.
    if (m_alt->toPlainText() != alt)
        replaceKeepingCursor(m_alt, alt);
    const qint64 altCount = kelvast::unicode::graphemeCount(alt);
    m_altCounter->setText(kelvast::GermanFormat::number(altCount) + QStringLiteral(" / ")
                          + kelvast::GermanFormat::number(InstagramRules::altTextLimit));
    setLabelColour(m_altCounter, altCount > InstagramRules::altTextLimit ? Palette::alert() : Palette::inkFaint());

    m_time->setInstant(postTime());
    m_filling = false;
    // Comes after the tag rows are up to date, since it picks the field by its index.
    followSelectedTag();
}

} // namespace quorvel
