#pragma once

// The post editor's inspector: the tab switch and, on the image tab, the
// post's format and the selected page's layout, background and margin, for
// that page or for all pages at once. Every control writes at once into the
// editor's session; while the post is locked everything below the tab
// switch is disabled.

#include "tasks/Brand.h"
#include "tasks/PostPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QSlider;
class QStackedWidget;

namespace quorvel {

class LinkButton;
class PostEditorSession;
class ViewSegment;

/// A titled block of the inspector: the title in 11 semibold, muted, then
/// the content, 8 apart.
class PostInspectorSection : public QWidget {
    Q_OBJECT
public:
    explicit PostInspectorSection(const QString& title, QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }
    void setTitle(const QString& title);
    /// Where the content goes, under the title.
    QVBoxLayout* contentLayout() const { return m_layout; }

private:
    QLabel* m_title;
    QVBoxLayout* m_layout;
};

/// One note of the inspector: 12 regular, faint, wrapped plain text.
class PostInspectorNote : public QLabel {
    Q_OBJECT
public:
    explicit PostInspectorNote(const QString& text, QWidget* parent = nullptr);
};

/// A small on/off switch with its label on the left.
class PostInspectorSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PostInspectorSwitch(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// One background colour to choose: a circle and its title.
class PostBackgroundSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PostBackgroundSwatch(kelvast::tasks::PostBackground background, QWidget* parent = nullptr);
    kelvast::tasks::PostBackground background() const { return m_background; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::tasks::PostBackground m_background;
};

class PostEditorInspector : public QWidget {
    Q_OBJECT
public:
    PostEditorInspector(PostEditorSession* session, const std::optional<kelvast::tasks::BrandProfile>& brand,
                        QWidget* parent = nullptr);

    // What the controls do, each on the session's post.
    void chooseAspect(kelvast::tasks::PostAspect aspect);
    void chooseLayout(kelvast::tasks::PostLayoutKind layout);
    void chooseSpan(qint64 span);
    void chooseBackground(kelvast::tasks::PostBackground background);
    void moveMargin(double value);

    /// The margin as the label shows it ("3 %").
    static QString marginText(double margin);
    /// The note on the free image places of a page, none when it is full.
    static std::optional<QString> freePlacesNote(const kelvast::tasks::PostPage& page);
    /// The note under the apply-to-all switch.
    static QString applyNote(bool applyToAll, qint64 selection);
    /// The help text of a layout tile.
    static QString layoutHelp(kelvast::tasks::PostLayoutKind layout);
    /// The caption of a layout tile ("Zwei" for two stacked images).
    static QString layoutCaption(kelvast::tasks::PostLayoutKind layout);

    ViewSegment* tabSwitch() const { return m_tabs; }
    ViewSegment* aspectSwitch() const { return m_aspect; }
    PostInspectorSwitch* allPagesSwitch() const { return m_allPages; }
    QLabel* allPagesNote() const { return m_allPagesNote; }
    QWidget* pageSections() const { return m_pageSections; }
    QWidget* content() const { return m_content; }
    const QList<QAbstractButton*>& layoutTiles() const { return m_tiles; }
    QWidget* spanRow() const { return m_spanRow; }
    ViewSegment* spanSwitch() const { return m_span; }
    QWidget* freeRow() const { return m_freeRow; }
    QLabel* freeNote() const { return m_freeNote; }
    LinkButton* chooseImage() const { return m_chooseImage; }
    const QList<PostBackgroundSwatch*>& swatches() const { return m_swatches; }
    QSlider* marginSlider() const { return m_margin; }
    QLabel* marginLabel() const { return m_marginLabel; }
    QStackedWidget* tabPages() const { return m_pages; }

signals:
    void addImageRequested();

private:
    /// Changes every page (apply to all) or the selected one, then hands
    /// the post back to the session; nothing while locked.
    void changePages(const std::function<void(kelvast::tasks::PostPage&)>& change);
    void refresh();
    QWidget* imageTab();

    QPointer<PostEditorSession> m_session;
    std::optional<kelvast::tasks::BrandProfile> m_brand;
    ViewSegment* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QStackedWidget* m_pages = nullptr;
    ViewSegment* m_aspect = nullptr;
    PostInspectorSwitch* m_allPages = nullptr;
    QLabel* m_allPagesNote = nullptr;
    QWidget* m_pageSections = nullptr;
    QList<QAbstractButton*> m_tiles;
    QList<QLabel*> m_tileCaptions;
    QWidget* m_spanRow = nullptr;
    ViewSegment* m_span = nullptr;
    QWidget* m_freeRow = nullptr;
    QLabel* m_freeNote = nullptr;
    LinkButton* m_chooseImage = nullptr;
    QList<PostBackgroundSwatch*> m_swatches;
    QSlider* m_margin = nullptr;
    QLabel* m_marginLabel = nullptr;
    bool m_filling = false;
};

} // namespace quorvel
