#pragma once

// The OneDrive card of the organize page: may the next uploads go to
// OneDrive in the library's order, and if not, what stands in the way. One
// readiness sentence, four key figures, the folders that still matter, the
// moves that would bring OneDrive into the library's order, and notes. Its
// actions: a read-only compare, the server-side moves inside OneDrive after
// a confirmation, and a new attempt at moves still pending. Nothing here
// deletes, uploads or downloads a file. A view on the OneDrive order check,
// through its values and commands (`OrganizeCloudCommands`).

#include "KelvastCloud/OrganizeCloudCheck.h"
#include "Quorvel/OrganizeStores/OrganizeCloudCommands.h"
#include "Quorvel/Surfaces/Panels.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class QVariantAnimation;

namespace quorvel {

class FadeShiftEffect;
class LinkButton;

/// One row of a list, one accessibility element: a folder (name, detail
/// and size over a hairline) or a planned move (from, arrow, to; the
/// detail is the target, the size empty).
class OrganizeCloudRow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { folder, move };
    OrganizeCloudRow(Kind kind, const QString& name, const QString& detail, const QString& size,
                     QWidget* parent = nullptr);
    const QString& name() const { return m_name; }
    const QString& detail() const { return m_detail; }
    const QString& size() const { return m_size; }

private:
    QString m_name;
    QString m_detail;
    QString m_size;
};

class OrganizeCloudSection : public QWidget {
    Q_OBJECT
public:
    using Summary = kelvast::OrganizeCloudCheck::Summary;

    /// What the card shows.
    enum class Shows { nothing, progress, notCompared, summary };
    /// The lists of the card.
    enum class List { uploads, oldFolders, cloudOnly, moves };

    /// Rows shown at most per list; the rest is counted in one line.
    static constexpr int uploadRows = 5;
    static constexpr int oldFolderRows = 5;
    static constexpr int cloudOnlyRows = 6;
    static constexpr int moveRows = 40;

    explicit OrganizeCloudSection(OrganizeCloudCommands model, QWidget* parent = nullptr);

    Shows shows() const { return m_shows; }
    /// The card frame; hidden while OneDrive is not connected.
    PanelCard* card() const { return m_card; }
    /// The mirror folder in the header.
    QLabel* mirrorLabel() const { return m_mirror; }
    /// The readiness sentence, the not-compared line or the progress line.
    QString statusText() const;
    /// The one button of the readiness line or of the not-compared line.
    QAbstractButton* actionButton() const { return m_action; }
    /// The key figures shown.
    QList<KPI> figures() const { return m_figures; }
    QList<OrganizeCloudRow*> rows(List list) const;
    /// "und <n> weitere" under the list; empty without one.
    QString restLine(List list) const;
    QStringList noteTexts() const { return m_notes; }
    LinkButton* movesToggle() const { return m_movesToggle; }
    bool showsMoves() const { return m_showsMoves; }
    /// The fold and unfold of the move list.
    QVariantAnimation* movesAnimation() const { return m_movesAnimation; }
    /// The open move confirmation; null when none is open.
    QMessageBox* confirmation() const;

    /// The key figures of a summary: "Ordnung", "Noch hochzuladen",
    /// "Platz in OneDrive", "Umzüge".
    static QList<KPI> keyFigures(const Summary& summary);
    /// What becomes of an old folder under the planned moves.
    static QString oldFolderStatus(const kelvast::OrganizeCloudCheck::OldFolder& folder,
                                   const QList<kelvast::CloudRelocation::Move>& moves);
    /// The note sentences, in their order.
    static QStringList notes(const Summary& summary);
    /// The text of the move confirmation.
    static QString moveMessage(qsizetype count, const QString& folder);
    /// Old folders by size, largest first; equal sizes keep their order.
    static QList<kelvast::OrganizeCloudCheck::OldFolder>
    sortedOldFolders(QList<kelvast::OrganizeCloudCheck::OldFolder> folders);
    /// Cloud-only folders by size, largest first, equal sizes by path.
    static QList<kelvast::OrganizeCloudCheck::CloudOnly>
    sortedCloudOnly(QList<kelvast::OrganizeCloudCheck::CloudOnly> folders);

    /// The button actions.
    void compare();
    void askToMove();
    void retryMoves();
    void toggleMoves();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// What a rendering depends on; the card is built again only when it changed.
    struct Look {
        bool available = false;
        std::optional<Summary> summary;
        bool busy = false;
        bool comparing = false;
        QString mirror;
        bool operator==(const Look&) const = default;
    };

    static QString structureValue(const Summary& summary);
    static QString spaceValue(const Summary& summary);
    static QString movesValue(const Summary& summary);

    void modelChanged();
    void followKey();
    void render();
    QWidget* buildSummary(const Summary& summary, bool comparing);
    QWidget* buildMoves(const Summary& summary, QWidget* parent);
    void foldMoves(bool animated);

    OrganizeCloudCommands m_model;
    PanelCard* m_card = nullptr;
    QLabel* m_mirror = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_content = nullptr;
    std::optional<Look> m_look;
    Shows m_shows = Shows::nothing;
    QString m_status;
    QAbstractButton* m_action = nullptr;
    QList<KPI> m_figures;
    QStringList m_notes;
    LinkButton* m_movesToggle = nullptr;
    QWidget* m_movesList = nullptr;
    FadeShiftEffect* m_movesFade = nullptr;
    QVariantAnimation* m_movesAnimation = nullptr;
    bool m_showsMoves = false;
    QPointer<QMessageBox> m_confirmation;
    /// The key of the last refresh this card asked for (outer absent: none yet).
    std::optional<std::optional<OrganizeCloudModel::Key>> m_requested;
    quint64 m_ticket = 0;
};

} // namespace quorvel
