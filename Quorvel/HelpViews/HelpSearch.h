#pragma once

// The help topics of the search window (F1): nine fixed topics, each with a
// title, search words and an action on the model. Searching and the titles
// read only the fixed table and are safe on any thread; running a topic
// happens on the GUI thread.

#include "Quorvel/WindowState/WindowSheets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace quorvel {

/// What a help topic acts on: the running model, as the shell hands it to
/// the help search.
class HelpTopicTarget {
public:
    virtual ~HelpTopicTarget() = default;
    /// Brings the main window up (the window-opening action, when set) and
    /// activates the application.
    virtual void bringForward() = 0;
    /// Opens a help sheet; a sheet that is already open changes nothing.
    virtual void setHelpSheet(HelpSheet sheet) = 0;
    virtual void openSyncDetails() = 0;
    virtual void openDepartureCheck() = 0;
    /// The assignments page.
    virtual void showAssignments() = 0;
    /// The settings window.
    virtual void openSettings() = 0;
};

class HelpSearch {
public:
    enum class Action { tour, syncDetails, departureCheck, shortcuts, assignments, settings };
    struct Topic {
        QString title;
        /// Lower case.
        QStringList keywords;
        Action action;
    };

    /// The one instance, made on first use.
    static HelpSearch& shared();

    /// Becomes the application's help search; `target` gives the running
    /// model's target, or null while there is none.
    void install(std::function<HelpTopicTarget*()> target);
    bool isInstalled() const { return static_cast<bool>(m_target); }

    /// The nine topics in table order.
    static const QList<Topic>& topics();
    /// The indexes of the topics that match `query`, in table order, at most
    /// `limit` of them (a limit below 0 keeps all). A topic matches when its
    /// lower-cased title contains the lower-cased query, or when one of its
    /// keywords begins with the query or the query contains the keyword.
    static QList<int> search(const QString& query, int limit = -1);
    /// The one title of the topic when `item` is an integer from 0 to 8,
    /// else nothing.
    static QStringList titles(const QVariant& item);

    /// Runs the topic's action on the running model: brings the window up
    /// first. Other indexes, or no model, do nothing.
    void run(int topic);
    /// Runs the topic when `item` is an integer; anything else is ignored.
    void perform(const QVariant& item);
    /// "Alle Hilfethemen anzeigen": the feature tour; the query is not used.
    void showAllTopics(const QString& query);

private:
    HelpSearch() = default;
    HelpTopicTarget* target() const { return m_target ? m_target() : nullptr; }
    std::function<HelpTopicTarget*()> m_target;
};

} // namespace quorvel
