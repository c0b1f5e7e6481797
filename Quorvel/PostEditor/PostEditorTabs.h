#pragma once

// The inspector's "Text" and "Mehr" tabs. The text tab edits the caption as
// its body and the hashtag chips, with counters against Instagram's limits;
// the more tab edits the place, the person tags and the alt text of the
// selected page, the collaborators and the posting time on the brand's
// clock. Both work on the editor's session and keep nothing of the post
// themselves: every edit goes straight into the working copy, and every
// change of the working copy is read back. A field's text is replaced only
// when what it would store differs from what is stored, so typing is never
// disturbed.

#include "tasks/Brand.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace quorvel {

class FlowLayout;
class PostEditorSession;
class PostInspectorSection;
class ZonedDateTimeEdit;

/// Caption and hashtags of the post.
class PostEditorTextTab : public QWidget {
    Q_OBJECT
public:
    explicit PostEditorTextTab(PostEditorSession* session, QWidget* parent = nullptr);

    /// One counter row: its label, the count and the limit.
    struct Counter {
        QString label;
        qint64 count = 0;
        qint64 limit = 0;
        bool operator==(const Counter&) const = default;
    };
    /// "Zeichen", "Hashtags" and "Erwähnungen" of the whole caption.
    static QList<Counter> counters(const QString& caption);
    /// "2.201 / 2.200".
    static QString counterText(qint64 count, qint64 limit);
    /// The pieces of the hashtag field: split at white space and ",",
    /// empty pieces dropped.
    static QStringList hashtagPieces(const QString& text);

    /// The post's caption.
    QString caption() const;
    void setCaption(const QString& caption);
    /// The caption's body; writing keeps the hashtags.
    QString body() const;
    void setBody(const QString& body);
    /// Adds what the hashtag field holds and empties it.
    void addHashtags();
    void removeHashtag(const QString& name);

    QPlainTextEdit* bodyEditor() const { return m_body; }
    QLineEdit* hashtagField() const { return m_field; }
    /// The chips shown, in hashtag order.
    const QList<QWidget*>& chips() const { return m_chips; }
    /// The remove button of each chip.
    const QList<QAbstractButton*>& chipButtons() const { return m_chipButtons; }
    /// The value label of each counter row ("12 / 2.200").
    const QList<QLabel*>& counterValues() const { return m_counterValues; }
    const QList<QLabel*>& counterLabels() const { return m_counterLabels; }

protected:
    /// The hashtag field starts empty each time the tab is shown again.
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildChips(const QStringList& hashtags);

    QPointer<PostEditorSession> m_session;
    QPlainTextEdit* m_body = nullptr;
    QWidget* m_chipBox = nullptr;
    FlowLayout* m_flow = nullptr;
    QWidget* m_fieldBox = nullptr;
    QLineEdit* m_field = nullptr;
    QList<QWidget*> m_chips;
    QList<QAbstractButton*> m_chipButtons;
    QStringList m_shownHashtags;
    QList<QLabel*> m_counterLabels;
    QList<QLabel*> m_counterValues;
    bool m_filling = false;
};

/// Place, person tags, collaborators, alt text and time of the post.
class PostEditorMoreTab : public QWidget {
    Q_OBJECT
public:
    PostEditorMoreTab(PostEditorSession* session, const std::optional<kelvast::tasks::BrandProfile>& brand,
                      QWidget* parent = nullptr);

    /// The clock for a post without time (default: the computer's).
    void setClock(std::function<QDateTime()> now);

    /// The brand's zone (Europe/Berlin without a brand).
    QTimeZone zone() const { return m_zone; }
    /// "In der Zeitzone der Marke (America/New_York)."
    static QString zoneNote(const QTimeZone& zone);

    // The bindings, each on the session's working copy.
    QString place() const;
    void setPlace(const QString& text);
    QString tagName(qint64 index) const;
    void setTagName(qint64 index, const QString& text);
    void removeTag(qint64 index);
    void addCollaborator();
    void removeCollaborator(const QString& name);
    QString altText() const;
    void setAltText(const QString& text);
    /// The post's time, or now when it has none (which stores nothing).
    QDateTime postTime() const;
    void setPostTime(const QDateTime& instant);

    /// The tag whose name field holds the keyboard focus.
    std::optional<qint64> focusedTag() const;

    QLineEdit* placeField() const { return m_place; }
    PostInspectorSection* tagsSection() const { return m_tagsSection; }
    const QList<QLineEdit*>& tagFields() const { return m_tagFields; }
    const QList<QAbstractButton*>& tagRemoveButtons() const { return m_tagRemove; }
    const QList<QWidget*>& tagDots() const { return m_tagDots; }
    PostInspectorSection* collaboratorsSection() const { return m_collabSection; }
    const QList<QAbstractButton*>& collaboratorRemoveButtons() const { return m_collabRemove; }
    const QList<QLabel*>& collaboratorLabels() const { return m_collabLabels; }
    QLineEdit* collaboratorField() const { return m_collabField; }
    PostInspectorSection* altSection() const { return m_altSection; }
    QPlainTextEdit* altEditor() const { return m_alt; }
    QLabel* altCounter() const { return m_altCounter; }
    ZonedDateTimeEdit* timeEdit() const { return m_time; }
    QLabel* timeNote() const { return m_timeNote; }

protected:
    /// The collaborator field starts empty each time the tab is shown again.
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildTags(const QList<kelvast::tasks::PostUserTag>& tags);
    void rebuildCollaborators(const QStringList& names);
    void followSelectedTag();
    /// Changes the post's options, made new (no place, no collaborators,
    /// portrait) when it has none.
    void changeOptions(const std::function<void(kelvast::tasks::PostOptions&)>& change);
    bool writable() const;

    QPointer<PostEditorSession> m_session;
    QTimeZone m_zone;
    std::function<QDateTime()> m_now;
    QLineEdit* m_place = nullptr;
    PostInspectorSection* m_tagsSection = nullptr;
    QVBoxLayout* m_tagRows = nullptr;
    QList<QWidget*> m_tagRowWidgets;
    QList<QLineEdit*> m_tagFields;
    QList<QAbstractButton*> m_tagRemove;
    QList<QWidget*> m_tagDots;
    qsizetype m_shownTagCount = -1;
    qint64 m_shownSelection = -1;
    PostInspectorSection* m_collabSection = nullptr;
    QVBoxLayout* m_collabRows = nullptr;
    QList<QWidget*> m_collabRowWidgets;
    QList<QAbstractButton*> m_collabRemove;
    QList<QLabel*> m_collabLabels;
    std::optional<QStringList> m_shownCollaborators;
    QLineEdit* m_collabField = nullptr;
    PostInspectorSection* m_altSection = nullptr;
    QPlainTextEdit* m_alt = nullptr;
    QLabel* m_altCounter = nullptr;
    ZonedDateTimeEdit* m_time = nullptr;
    QLabel* m_timeNote = nullptr;
    std::optional<std::optional<qint64>> m_followedTag;
    bool m_filling = false;
};

} // namespace quorvel
