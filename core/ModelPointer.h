#pragma once

#include <QObject>
#include <QPointer>

namespace kelvast {

/// A pointer to one of the model's narrow surfaces that reads null once the
/// model object behind it is gone, the way a guarded pointer to the model
/// would. `objectOf` names the surface's function handing out that object.
template <class Model, QObject* (Model::*objectOf)()> class ModelPointer {
public:
    ModelPointer() = default;
    ModelPointer(Model* model) : m_model(model), m_object(model ? (model->*objectOf)() : nullptr) {}

    Model* data() const { return m_object ? m_model : nullptr; }
    Model* operator->() const { return data(); }
    Model& operator*() const { return *data(); }
    operator Model*() const { return data(); }
    /// The model object, or null once it is gone.
    QObject* object() const { return m_object.data(); }

private:
    Model* m_model = nullptr;
    QPointer<QObject> m_object;
};

} // namespace kelvast
