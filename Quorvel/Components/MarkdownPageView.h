#pragma once

// One page of Markdown in a card, written in place: an empty page shows its
// prompt and "Klick zum Schreiben", a written page its rendered blocks with
// "Bearbeiten", and the editor a plain text field with "Fertig". The view
// stores nothing itself: it shows the caller's text and hands every new
// version to `save`, after a short pause in typing, when the user finishes,
// and when the view goes away with unsaved typing.

#include "Quorvel/Components/MarkdownBlocksView.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace quorvel {

class AutoSave;
class LinkButton;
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

        // For a page among several (the tabs of a document), whose owner
        // offers "Bearbeiten" itself:
        /// The page's title, which names the editor ("Text der Seite " and
        /// the title) and the empty page ("Seite " title " schreiben") for
        /// assistive technologies; empty: "Text der Seite", "Seite schreiben".
        QString title;
        /// The line under the editor.
        QString hint = QStringLiteral("Markdown: ## Überschrift, - Liste, - [ ] Checkliste");
        /// Ticks a checklist item of the rendered page by its line; without
        /// it the items are read only.
        MarkdownBlocksView::Toggle onToggle;
        /// The "Bearbeiten" row under the rendered page; without it a double
        /// click anywhere on the rendered page edits.
        bool editRow = true;
        /// Draws the card; without it the view lies on its owner's surface.
        bool card = true;
        /// The empty page opens the editor with the stored text as it is
        /// (blanks kept), not with the skeleton.
        bool placeholderEditsText = false;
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
    /// Saves typing not yet saved at once (the owner is about to let the
    /// view go or show another page in its place).
    void saveNow();

    QPlainTextEdit* editor() const { return m_editor; }
    SecondaryButton* doneButton() const { return m_done; }
    LinkButton* editButton() const { return m_edit; }
    QAbstractButton* placeholderButton() const { return m_placeholder; }
    MarkdownBlocksView* page() const { return m_blocks; }
    /// The row under the rendered page ("Bearbeiten"); a double click on it edits.
    QWidget* editRow() const { return m_editRow; }
    QLabel* hintLabel() const { return m_hint; }

signals:
    void editingChanged(bool editing);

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
    QLabel* m_hint = nullptr;
    QWidget* m_pagePart = nullptr;
    MarkdownBlocksView* m_blocks = nullptr;
    QWidget* m_editRow = nullptr;
    LinkButton* m_edit = nullptr;
    QAbstractButton* m_placeholder = nullptr;
    AutoSave* m_autoSave = nullptr;
};

} // namespace quorvel
