#pragma once

// The post plan's banner of newly exported images that no post uses yet:
// their count, the sentence to copy for Claude, and a grid of at most 60 of
// them, each of which can be excluded from posting. Without such images it
// takes no space at all. Whether the grid is unfolded belongs to the page.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "tasks/ExportLedger.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QGridLayout;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class SecondaryButton;
struct Curve;

class NewExportsBanner : public QWidget {
    Q_OBJECT
public:
    /// Cells the unfolded grid shows at most.
    static constexpr int maxCells = 60;
    static constexpr double cellSide = 110;

    NewExportsBanner(const ContentPlanFaces& faces, PostExportsModel* exports, QWidget* parent = nullptr);
    ~NewExportsBanner() override;

    /// "1 neues Bild aus Lightroom, noch nicht geplant." or the plural.
    static QString countText(qint64 count);
    /// The sentence that goes to the clipboard.
    static QString sentence() { return QStringLiteral("Plan die neuen Bilder für nächste Woche."); }

    /// The ledger's exports that no post uses, in the ledger's order.
    QList<kelvast::tasks::ExportLedger::Entry> entries() const;

    bool isOpen() const { return m_open; }
    /// Set by the page (its `showsNew`); unfolds or folds the grid.
    void setOpen(bool open);
    bool isCopied() const { return m_copied; }
    /// Puts the sentence on the clipboard; the button reads "Kopiert" from
    /// then on.
    void copySentence();
    /// The fold button's action: asks the page to toggle (through `openRequested`).
    void toggle();

    /// The parts below are null until the first new image.
    QLabel* countLabel() const { return m_count; }
    SecondaryButton* copyButton() const { return m_copy; }
    LinkButton* foldButton() const { return m_fold; }
    QWidget* grid() const { return m_grid; }
    /// The cells built (none while folded).
    QList<QWidget*> cells() const;
    /// The curve of the last fold (the quick spring, or the short ease-in-out
    /// under reduced motion).
    int lastFoldDurationMs() const { return m_lastFoldMs; }
    bool lastFoldReduced() const { return m_lastFoldReduced; }

signals:
    void openRequested(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void refresh();
    void rebuildCells(const QList<kelvast::tasks::ExportLedger::Entry>& shown);

    ContentPlanFacesPointer m_model;
    PostExportsPointer m_exports;
    bool m_open = false;
    bool m_copied = false;
    int m_lastFoldMs = 0;
    bool m_lastFoldReduced = false;
    QStringList m_shownHashes;
    QLabel* m_count = nullptr;
    SecondaryButton* m_copy = nullptr;
    LinkButton* m_fold = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QGraphicsOpacityEffect* m_gridFade = nullptr;
    QVariantAnimation* m_foldAnimation = nullptr;
    QList<QWidget*> m_cells;
};

} // namespace quorvel
