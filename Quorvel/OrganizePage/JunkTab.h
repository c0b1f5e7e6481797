#pragma once

// The tab "Datenmüll" of the organize results: what the survey found that
// can go, one collapsible card per category with its findings. It deletes
// nothing; every finding can only be shown in the file manager, and each
// category says how to remove it by hand.

#include "library/OrganizeJunk.h"
#include "library/OrganizePlace.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace quorvel {

class EmptyState;
class StatusPill;
class ToolbarIconButton;

/// One finding: place name, path, count, size and the magnifier.
class JunkEntryRow : public QWidget {
    Q_OBJECT
public:
    /// `place` is the tab's place whose root is the entry's place, if any.
    JunkEntryRow(kelvast::OrganizeJunk::Entry entry, const kelvast::OrganizePlace* place, QWidget* parent = nullptr);
    const kelvast::OrganizeJunk::Entry& entry() const { return m_entry; }
    /// The path as the place shows it, or as stored without a place.
    QString pathText() const { return m_pathText; }
    /// "<n>×" from 2, else empty.
    static QString countText(int count);
    /// "leer" below 1 byte, else the size.
    static QString sizeText(qint64 bytes);
    /// Shows the entry in the file manager.
    void revealInFinder() const;
    QLabel* countLabel() const { return m_count; }
    QLabel* sizeLabel() const { return m_size; }
    ToolbarIconButton* magnifier() const { return m_magnifier; }

private:
    kelvast::OrganizeJunk::Entry m_entry;
    QString m_pathText;
    QLabel* m_count = nullptr;
    QLabel* m_size = nullptr;
    ToolbarIconButton* m_magnifier = nullptr;
};

/// One category: the header button and, while open, what it is, how to
/// remove it and its first 12 findings.
class JunkCard : public QWidget {
    Q_OBJECT
public:
    JunkCard(kelvast::OrganizeJunk::Category category, const QList<kelvast::OrganizePlace>* places,
             QWidget* parent = nullptr);
    const kelvast::OrganizeJunk::Category& category() const { return m_category; }
    /// The symbol of a kind.
    static QString symbol(kelvast::OrganizeJunk::Kind kind);
    /// Whether a kind is counted in folders (else in files).
    static bool countsFolders(kelvast::OrganizeJunk::Kind kind);
    /// "1 Ordner", "5 Dateien", …
    static QString amountText(const kelvast::OrganizeJunk::Category& category);
    /// The most findings an open card lists.
    static constexpr int shownEntries = 12;

    bool isOpen() const { return m_open; }
    /// Opens or closes the card, as a click on its header does.
    void toggle();
    QWidget* header() const { return m_header; }
    /// The size in the header; null below 1 byte.
    QLabel* bytesLabel() const { return m_bytes; }
    StatusPill* regeneratesPill() const { return m_pill; }
    /// The chevron's angle now (0 closed, 90 open).
    double chevronAngle() const { return m_angle; }
    /// The open part (null while closed).
    QWidget* body() const { return m_body; }
    const QList<JunkEntryRow*>& entryRows() const { return m_rows; }
    /// "<n> weitere in der Checkliste"; null when every entry is listed.
    QLabel* moreLine() const { return m_more; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildBody();
    kelvast::OrganizeJunk::Category m_category;
    const QList<kelvast::OrganizePlace>* m_places;
    bool m_open = false;
    double m_angle = 0;
    QWidget* m_header = nullptr;
    QWidget* m_chevron = nullptr;
    QLabel* m_bytes = nullptr;
    StatusPill* m_pill = nullptr;
    QWidget* m_body = nullptr;
    QList<JunkEntryRow*> m_rows;
    QLabel* m_more = nullptr;
    QVariantAnimation* m_turn = nullptr;
};

class JunkTab : public QWidget {
    Q_OBJECT
public:
    JunkTab(QList<kelvast::OrganizeJunk::Category> categories, QList<kelvast::OrganizePlace> places,
            QWidget* parent = nullptr);
    const QList<kelvast::OrganizeJunk::Category>& categories() const { return m_categories; }
    /// "<bytes> in einer Kategorie. Quorvel löscht nichts davon: …"
    static QString summaryText(const QList<kelvast::OrganizeJunk::Category>& categories);
    /// Null when there are categories.
    EmptyState* emptyState() const { return m_empty; }
    /// Null without categories.
    QLabel* summary() const { return m_summary; }
    const QList<JunkCard*>& cards() const { return m_cards; }

private:
    QList<kelvast::OrganizeJunk::Category> m_categories;
    QList<kelvast::OrganizePlace> m_places;
    EmptyState* m_empty = nullptr;
    QLabel* m_summary = nullptr;
    QList<JunkCard*> m_cards;
};

} // namespace quorvel
