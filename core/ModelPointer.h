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

/// Surfaces handed together (a struct of pointers whose `main` is the
/// model's own surface), held so that they read null once the model object
/// behind `main` is gone: `->` and the conversion reach `main`, the others
/// are reached through `face` only while the object is there.
template <class Faces, class Model, Model* Faces::*main, QObject* (Model::*objectOf)()> class FacesPointer {
public:
    FacesPointer() = default;
    FacesPointer(const Faces& faces) : m_main(faces.*main), m_faces(faces) {}

    Model* data() const { return m_main.data(); }
    Model* operator->() const { return data(); }
    Model& operator*() const { return *data(); }
    operator Model*() const { return data(); }
    /// The model object while it lives, otherwise null.
    QObject* object() const { return m_main.object(); }
    /// The faces while the model object lives, otherwise none.
    Faces faces() const { return m_main ? m_faces : Faces{}; }

protected:
    /// One of the faces while the model object lives, otherwise null.
    template <class Face> Face* face(Face* Faces::*member) const { return m_main ? m_faces.*member : nullptr; }
    /// The faces as handed, whether or not the model object still lives.
    const Faces& handed() const { return m_faces; }

private:
    ModelPointer<Model, objectOf> m_main;
    Faces m_faces;
};

} // namespace kelvast
