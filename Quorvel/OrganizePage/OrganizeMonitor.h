#pragma once

// The organize page once a drive is set up: instead of the step-by-step flow
// it watches the state. The summary with its "Aufräumen …" button, the
// sentence of the last undo, the trend of the score next to the health of
// the watch, the OneDrive section, what the last check found new, the log
// of checks and runs, and the guide. Its "Mehr" menu in the page bar
// changes the template, sets up again and undoes the last cleanup. It keeps
// no state: its owner rebuilds it whenever an input changes, and every
// button calls one of the owner's operations.

#include "Quorvel/OrganizeStores/OrganizeCloudCommands.h"
#include "library/OrganizeGuide.h"
#include "library/OrganizeHistory.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStrategy.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QMenu;

namespace quorvel {

class OrganizeGuideView;
class OrganizeHistoryLog;
class OrganizeStatusRow;
class OrganizeSummary;
class OrganizeTrendLine;
class PageBarButton;
class PageBarContribution;
class PanelCard;
class PrimaryButton;

class OrganizeMonitor : public QWidget {
    Q_OBJECT
public:
    /// One line of the health panel.
    struct HealthRow {
        QString title;
        QString value;
        bool ok = false;
        std::optional<QString> detail;
        bool operator==(const HealthRow&) const = default;
    };

    struct Fields {
        kelvast::OrganizeStrategy strategy;
        kelvast::OrganizeScanner::Survey survey;
        kelvast::OrganizeHistory history;
        QList<kelvast::OrganizeHistory::News> news;
        bool watches = false;
        int cloudOpen = 0;
        bool cloudConnected = false;
        std::optional<QString> cloudProblem;
        std::optional<QString> backup;
        bool backupOnline = false;
        kelvast::OrganizeGuide guide;
        std::optional<QString> undoMessage;
        bool canUndo = false;
        /// The OneDrive section's model; no section without one.
        OrganizeCloudCommands cloud;
        std::function<void()> onCleanUp;
        std::function<void()> onChangeTemplate;
        std::function<void()> onSetUpAgain;
        std::function<void()> onUndo;
    };

    /// Trend points shown at most.
    static constexpr int trendPoints = 24;
    /// News rows shown at most.
    static constexpr int newsRows = 6;
    /// Width of the health panel beside the history.
    static constexpr int healthWidth = 340;

    explicit OrganizeMonitor(Fields fields, QWidget* parent = nullptr);
    ~OrganizeMonitor() override;

    /// The steps other than the advice, in order.
    static QList<kelvast::OrganizeStrategy::Step> openSteps(const kelvast::OrganizeStrategy& strategy);
    /// "Fast sauber." from 85 on with an open step, else the strategy's headline.
    static QString headline(const kelvast::OrganizeStrategy& strategy);
    static QList<HealthRow> healthRows(const Fields& fields);
    /// "1 neue Aufnahme" or "<n> neue Aufnahmen".
    static QString addedText(qint64 added);
    /// "Wert über <n> Prüfungen, zuletzt <score> von 100".
    static QString trendText(const QList<std::pair<QDateTime, int>>& line);
    /// The points the trend line is given: the last 24 scores.
    static QList<std::pair<QDateTime, int>> trendShown(const QList<std::pair<QDateTime, int>>& line);

    OrganizeSummary* summary() const { return m_summary; }
    /// Null without open steps.
    PrimaryButton* cleanUpButton() const { return m_cleanUp; }
    /// Null without an undo sentence.
    QLabel* undoLabel() const { return m_undo; }
    PanelCard* historyPanel() const { return m_historyPanel; }
    /// The " Prüfungen" count; null below two checks.
    QLabel* checkCount() const { return m_count; }
    /// Null below two checks.
    OrganizeTrendLine* trendLine() const { return m_trend; }
    QLabel* firstDate() const { return m_firstDate; }
    QLabel* lastDate() const { return m_lastDate; }
    /// The placeholder below two checks.
    QLabel* trendPlaceholder() const { return m_placeholder; }
    QList<OrganizeStatusRow*> health() const { return m_health; }
    /// Null without news.
    PanelCard* newsPanel() const { return m_newsPanel; }
    /// Folder, count and pill text of every news row shown.
    QList<QStringList> newsShown() const { return m_newsShown; }
    OrganizeHistoryLog* historyLog() const { return m_log; }
    OrganizeGuideView* guideView() const { return m_guide; }
    QMenu* moreMenu() const { return m_menu; }
    PageBarButton* moreButton() const { return m_more; }
    /// Whether history and health stand side by side.
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHistoryPanel();
    QWidget* buildHealthPanel();
    QWidget* buildNews();
    void buildMenu();
    void arrange();

    Fields m_fields;
    OrganizeSummary* m_summary = nullptr;
    PrimaryButton* m_cleanUp = nullptr;
    QLabel* m_undo = nullptr;
    QBoxLayout* m_panels = nullptr;
    QWidget* m_healthPanel = nullptr;
    PanelCard* m_historyPanel = nullptr;
    QLabel* m_count = nullptr;
    OrganizeTrendLine* m_trend = nullptr;
    QLabel* m_firstDate = nullptr;
    QLabel* m_lastDate = nullptr;
    QLabel* m_placeholder = nullptr;
    QList<OrganizeStatusRow*> m_health;
    PanelCard* m_newsPanel = nullptr;
    QList<QStringList> m_newsShown;
    OrganizeHistoryLog* m_log = nullptr;
    OrganizeGuideView* m_guide = nullptr;
    PageBarContribution* m_bar = nullptr;
    PageBarButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace quorvel
