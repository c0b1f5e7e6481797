#pragma once

// One page of Markdown in a card, written in place: an empty page shows its
// prompt and "Klick zum Schreiben", a written page its rendered blocks with
// "Bearbeiten", and the editor a plain text field with "Fertig". The view
// stores nothing itself: it shows the caller's text and hands every new
// version to `save`, after a short pause in typing, when the user finishes,
// and when the view goes away with unsaved typing.

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace quorvel {

class AutoSave;
class LinkButton;
class MarkdownBlocksView;
class SecondaryButton;

class MarkdownPageView : public QWidget {
    Q_OBJECT
public:
    struct Page {
        /// The page as stored now.
        QString text;
        /// What an empty page starts with when the user begins writing it.
        QString skeleton;
        /// The sentence an empty page shows.
        QString prompt;
        /// Stores a new version; the caller then passes it back (`setText`).
        /// It may run while the view is hidden or destroyed (typing not yet
        /// saved), so it must not reach into a parent that is being destroyed.
        std::function<void(const QString&)> save;
        /// The editor's least height (at most 520, its greatest).
        double minHeight = 120;
        /// Opens the editor as soon as the view is shown.
        bool startsEditing = false;
        /// Called when the user leaves the editor with "Fertig" or Escape.
        std::function<void()> onFinish;
    };
    static constexpr int defaultSaveDelayMs = 800;
    static constexpr double maxEditorHeight = 520;

    explicit MarkdownPageView(Page page, QWidget* parent = nullptr, int saveDelayMs = defaultSaveDelayMs);
    ~MarkdownPageView() override;

    const QString& text() const { return m_page.text; }
    /// The caller's new text; the rendered page follows it while not editing.
    void setText(const QString& text);

    bool isEditing() const { return m_editing; }
    const QString& draft() const { return m_draft; }
    int saveDelay() const { return m_saveDelayMs; }

    /// "Bearbeiten", a double click on the page's row, or the placeholder.
    void beginEditing();
    /// "Fertig" or Escape.
    void finish();

    QPlainTextEdit* editor() const { return m_editor; }
    SecondaryButton* doneButton() const { return m_done; }
    LinkButton* editButton() const { return m_edit; }
    QAbstractButton* placeholderButton() const { return m_placeholder; }
    MarkdownBlocksView* page() const { return m_blocks; }
    /// The row under the rendered page ("Bearbeiten"); a double click on it edits.
    QWidget* editRow() const { return m_editRow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void openEditor(const QString& draft);
    void fitEditor();
    void saveAfterPause();

    Page m_page;
    int m_saveDelayMs;
    bool m_editing = false;
    QString m_draft;

    QWidget* m_editorPart = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    SecondaryButton* m_done = nullptr;
    QWidget* m_pagePart = nullptr;
    MarkdownBlocksView* m_blocks = nullptr;
    QWidget* m_editRow = nullptr;
    LinkButton* m_edit = nullptr;
    QAbstractButton* m_placeholder = nullptr;
    AutoSave* m_autoSave = nullptr;
};

} // namespace quorvel
