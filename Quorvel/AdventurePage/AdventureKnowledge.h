#pragma once

// The last section of an adventure's page, "Wissen": the adventure's
// knowledge note (a short Markdown text the brand service keeps per
// adventure folder and the assistant reads), read and written in place; the
// menu "Ideen für dieses Abenteuer", which asks the brand service for post
// drafts from the adventure's rated recordings; and the brand service's
// one-line message, shown for 8 seconds.
//
// The section keeps only its two view flags (the note is open to read, the
// note is being written) and the text its message timer runs for; the note,
// the brands, the usage mode and the message are read from the model again
// whenever one of them tells a change.

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "library/TripCatalog.h"
#include "tasks/Brand.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AdventureSectionHeader;
class LinkButton;
class MarkdownPageView;

class AdventureKnowledgeSection : public QWidget {
    Q_OBJECT
public:
    /// The text a new note starts with (eight lines, no final line feed).
    static QString skeleton();
    /// The sentence of the empty editor.
    static QString prompt();
    /// The hint shown while the note holds nothing but headings and dashes.
    static QString emptyHint();
    /// How long the brand service's message stays, in milliseconds.
    static constexpr int messageMs = 8000;
    static constexpr double minimumEditorHeight = 160;

    /// `messageDurationMs` is the message line's time (8 s; tests shorten it).
    AdventureKnowledgeSection(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent = nullptr,
                              int messageDurationMs = messageMs);
    /// Saves typing in the note not yet saved.
    ~AdventureKnowledgeSection() override;
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    /// The note as stored, and its one-line digest.
    QString note() const;
    QString summary() const;
    bool hasSummary() const { return !summary().isEmpty(); }

    bool isOpen() const { return m_open; }
    bool isWriting() const { return m_writing; }
    /// "Lesen" / "Zuklappen": toggles reading the whole note.
    void setOpen(bool open);
    /// "Schreiben": opens the editor in writing mode.
    void setWriting(bool writing);

    /// Asks the brand service for drafts (one request per call); with drafts,
    /// the service's message goes and a toast tells how many arrived.
    void requestIdeas(std::optional<kelvast::tasks::BrandProfile> brand);
    /// "Ein Entwurf im Eingang", "<n> Entwürfe im Eingang".
    static QString draftsToast(qsizetype drafts);

    AdventureSectionHeader* header() const { return m_header; }
    /// Shown only while the usage profile shows assignments.
    QToolButton* ideasButton() const { return m_ideas; }
    /// The ideas menu, built afresh each time it opens (`fillIdeasMenu`).
    QMenu* ideasMenu() const { return m_menu; }
    void fillIdeasMenu();
    /// "Ideen für dieses Abenteuer", with the mode's word for the work
    /// ("Ideen für dieses Projekt" for clients).
    QString ideasTitle() const;
    /// Shown only while the note has a summary.
    LinkButton* readToggle() const { return m_toggle; }
    /// The editor while the note is open or being written; null otherwise.
    MarkdownPageView* editor() const { return m_editor; }
    /// The summary line (two lines at most); hidden unless it shows.
    QLabel* summaryLabel() const { return m_summary; }
    /// The empty hint's row with "Schreiben"; hidden unless it shows.
    QWidget* emptyRow() const { return m_emptyRow; }
    LinkButton* writeButton() const { return m_write; }
    /// The brand service's message; hidden while there is none.
    QLabel* messageLabel() const { return m_message; }
    /// The text the message timer runs for (none while no message shows).
    const std::optional<QString>& timedMessage() const { return m_timedText; }
    /// The time left for the message shown (−1 while none runs).
    int messageRemainingMs() const { return m_messageTimer.isActive() ? m_messageTimer.remainingTime() : -1; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshHeader();
    void refreshNote();
    void refreshMessage();
    void makeEditor();
    void dropEditor();
    /// Clears the brand service's message when it still is `m_timedText`.
    void clearTimedMessage();
    void fitHint();

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    bool m_open = false;
    bool m_writing = false;
    AdventureSectionHeader* m_header = nullptr;
    QToolButton* m_ideas = nullptr;
    QMenu* m_menu = nullptr;
    LinkButton* m_toggle = nullptr;
    QWidget* m_noteArea = nullptr;
    QVBoxLayout* m_noteColumn = nullptr;
    MarkdownPageView* m_editor = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_emptyRow = nullptr;
    QLabel* m_hint = nullptr;
    LinkButton* m_write = nullptr;
    QLabel* m_message = nullptr;
    QTimer m_messageTimer;
    std::optional<QString> m_timedText;
};

} // namespace quorvel
