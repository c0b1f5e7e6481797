#pragma once

// The filter of the file panel that asks for one file: every folder stays
// enabled so the user can move around, and of the files only the one that
// is meant can be chosen. Put between the panel's file system model and its
// views.

#include <QSortFilterProxyModel>
#include <QString>

namespace quorvel {

class OnlyThisFile : public QSortFilterProxyModel {
    Q_OBJECT
public:
    /// `path`: the file that may be chosen (standardised here).
    explicit OnlyThisFile(const QString& path, QObject* parent = nullptr);

    const QString& path() const { return m_path; }

    /// Whether the panel may choose the item at `filePath` (a folder when
    /// `isFolder`).
    bool enables(const QString& filePath, bool isFolder) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString m_path;
};

} // namespace quorvel
