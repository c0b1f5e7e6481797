#pragma once

// The Edits surface of the hand-off settings and the setup sheets over the
// Edits bridge. Built over the bridge, which outlives it; bound to the GUI
// thread.

#include "Quorvel/EditsBridge/EditsConnectionModel.h"

#include <QObject>

namespace quorvel {

class EditsBridge;

class EditsConnection : public QObject, public EditsConnectionModel {
    Q_OBJECT
public:
    explicit EditsConnection(EditsBridge& bridge, QObject* parent = nullptr);

    QObject* editsConnectionObject() override { return this; }
    EditsConnectionReading editsConnection() const override;
    QString editsToken() override;
    void connectVerifiedChanges(QObject* context, std::function<void()> changed) override;
    void connectCheckChanges(QObject* context, std::function<void()> changed) override;
    QFuture<void> useToken(const QString& token) override;

private:
    EditsBridge& m_bridge;
};

} // namespace quorvel
