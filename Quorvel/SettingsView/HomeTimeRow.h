#pragma once

// The row "Heimatzeit" of the general pane: the user's home time zone
// ("homeTimeZone", the zone the adventures plan in) and, behind "Ändern …",
// a popover with a city search over the time-zone database. Choosing an entry
// stores its identifier at once and closes the popover; the search text
// stays while the row lives.

#include "Quorvel/Design/Popover.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace quorvel {

class HomeTimeRow : public SettingsRowLayout {
    Q_OBJECT
public:
    /// The user-defaults key and the zone while none is stored.
    static QString defaultsKey() { return QStringLiteral("homeTimeZone"); }
    static QString defaultZone() { return QStringLiteral("Europe/Berlin"); }
    /// The popover's width, padding and spacing and the list's height.
    static constexpr int popoverWidth = 300;
    static constexpr int popoverPadding = 14;
    static constexpr int popoverSpacing = 10;
    static constexpr int listHeight = 220;
    /// At most this many entries are offered.
    static constexpr int maximumMatches = 40;

    explicit HomeTimeRow(QWidget* parent = nullptr);

    /// The identifiers offered for `query`: the database's location zones in
    /// its order, those with a "/" and not under "Etc/"; for an empty query
    /// the "Europe/" ones, else those containing the query ignoring case (the
    /// identifier as written, underscores included); at most 40.
    static QStringList matches(const QString& query);
    /// "Berlin (MEZ)": the identifier's last part with "_" as blanks and,
    /// when the database knows the zone, its short German standard name in
    /// parentheses; the city alone otherwise.
    static QString homeTimeLabel(const QString& identifier);

    /// The stored identifier, else the default zone.
    static QString storedZone();
    QStringList matches() const { return matches(m_query); }

    QAbstractButton* changeButton() const { return m_change; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool isPicking() const { return m_popover != nullptr; }
    /// While picking: the popover, its search field and its list.
    Popover* popover() const { return m_popover; }
    QLineEdit* searchField() const { return m_field; }
    QListWidget* matchList() const { return m_list; }

    /// Opens the popover (the button's action).
    void pick();
    /// Stores the identifier and closes the popover.
    void choose(const QString& identifier);

private:
    void refresh();
    void fillList();

    SettingsButton* m_change = nullptr;
    QString m_query;
    QPointer<Popover> m_popover;
    QPointer<QLineEdit> m_field;
    QPointer<QListWidget> m_list;
};

} // namespace quorvel
