#pragma once

// The confirmation that removes a manual collection: "„<name>“ entfernen?"
// with the one destructive button "Sammlung entfernen". Only the collection
// and its references go; no recording is touched. It is open exactly while
// its `deleting` value holds a collection (the value of the view that shows
// it: a sidebar row's menu, the collection page's edit menu).

#include "library/LogicalFolder.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class DeleteFolderDialog : public QObject {
    Q_OBJECT
public:
    /// Removes the collection of the given identifier (the folder store's
    /// removal, handed in by the view that builds the dialog).
    using Remove = std::function<void(const QUuid& folder)>;

    /// Shows its alert over the window of `owner`; `remove` removes the
    /// collection confirmed (empty: confirming only closes the alert).
    DeleteFolderDialog(Remove remove, QWidget* owner);
    ~DeleteFolderDialog() override;

    const std::optional<kelvast::LogicalFolder>& deleting() const { return m_deleting; }
    /// A collection opens the alert for it (closing one still open); none closes it.
    void setDeleting(const std::optional<kelvast::LogicalFolder>& folder);

    /// The open alert and its destructive button; none while closed.
    QMessageBox* box() const { return m_box; }
    QPushButton* removeButton() const { return m_remove; }

    /// "„<name>“ entfernen?" (the name empty without a collection).
    static QString title(const std::optional<kelvast::LogicalFolder>& folder);
    static QString message();

    /// "Sammlung entfernen": removes the collection held, then closes.
    void confirm();

signals:
    void deletingChanged();

private:
    void closeBox();

    Remove m_removal;
    QPointer<QWidget> m_owner;
    std::optional<kelvast::LogicalFolder> m_deleting;
    QPointer<QMessageBox> m_box;
    QPointer<QPushButton> m_remove;
};

} // namespace quorvel
