#pragma once

// The search window of the Help command (F1): one line edit and one list.
// The list holds the help topics that match (at most nine), then the items
// of the search index that match, and last the row "Alle Hilfethemen
// anzeigen". Return or a click runs the topic or opens the item; Escape
// closes.

#include "Quorvel/HelpViews/HelpSearch.h"
#include "platform/SearchIndex.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace quorvel {

class AppModel;

/// The help topics' actions on the running model.
class AppHelpTarget : public HelpTopicTarget {
public:
    explicit AppHelpTarget(AppModel* model = nullptr) : model(model) {}
    AppModel* model = nullptr;
    /// Opens the settings window.
    std::function<void()> settings;

    void bringForward() override;
    void setHelpSheet(HelpSheet sheet) override;
    void openSyncDetails() override;
    void openDepartureCheck() override;
    void showAssignments() override;
    void openSettings() override;
};

class HelpSearchPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int topicLimit = 9;

    /// What one row of the list stands for.
    struct Row {
        enum class Kind { topic, item, allTopics };
        Kind kind = Kind::topic;
        /// The topic's index.
        int topic = -1;
        /// The item's identifier.
        QString identifier;
        QString title;
        QString detail;
        bool operator==(const Row&) const = default;
    };

    /// Over the items of `index` (the application's index when null).
    explicit HelpSearchPopup(kelvast::platform::SearchIndex* index = nullptr, QWidget* parent = nullptr);

    /// Hands an item's identifier to the search continuation.
    std::function<void(const QString& identifier)> openItem;

    /// An item's texts in NFC and case-folded: title, display name,
    /// description, then the keywords.
    static QStringList foldedTexts(const kelvast::platform::SearchItem& item);
    /// The rows for `query`, in list order.
    static QList<Row> rows(const QString& query, const QList<kelvast::platform::SearchItem>& items);
    /// The same, over the items' `foldedTexts` made beforehand (one list per item).
    static QList<Row> rows(const QString& query, const QList<kelvast::platform::SearchItem>& items,
                           const QList<QStringList>& folded);
    /// Whether the item's title, display name, description or one keyword
    /// contains `foldedQuery` (a query already in NFC and case-folded).
    static bool matches(const kelvast::platform::SearchItem& item, const QString& foldedQuery);

    /// Shows the window empty, centred over `over`, with the focus in the line edit.
    void popUp(QWidget* over);
    QLineEdit* field() const { return m_field; }
    QListWidget* list() const { return m_list; }
    const QList<Row>& shownRows() const { return m_rows; }
    /// Runs the row at `index` and closes.
    void activate(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refill();
    /// Takes the index's items again when they changed since the last fill.
    void takeItems();
    /// Asks the thumbnail cache for the pictures of the item rows in view.
    void askVisibleIcons();
    void askIcon(int row, const QString& path);

    QPointer<kelvast::platform::SearchIndex> m_index;
    QLineEdit* m_field = nullptr;
    QListWidget* m_list = nullptr;
    QList<Row> m_rows;
    /// The index's items as last taken, their folded texts, and the index's
    /// generation they belong to.
    QList<kelvast::platform::SearchItem> m_items;
    QList<QStringList> m_folded;
    std::optional<quint64> m_generation;
    /// The item thumbnails by identifier.
    QHash<QString, QString> m_thumbnails;
    /// The rows of this fill whose picture was asked for.
    QSet<int> m_asked;
};

} // namespace quorvel
