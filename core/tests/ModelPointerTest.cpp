#include "core/ModelPointer.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

using namespace kelvast;

namespace {

class FakeModel {
public:
    explicit FakeModel(QObject* object) : m_object(object) {}
    QObject* fakeObject() { return m_object; }

private:
    QObject* m_object;
};

struct Part {
    int value = 0;
};

struct FakeFaces {
    FakeModel* model = nullptr;
    Part* part = nullptr;
};

class FakePointer : public FacesPointer<FakeFaces, FakeModel, &FakeFaces::model, &FakeModel::fakeObject> {
public:
    using FacesPointer::FacesPointer;

    Part* part() const { return face(&FakeFaces::part); }
    Part& handedPart() const { return *handed().part; }
};

} // namespace

TEST(ModelPointerTest, HandedFacesReadNullOnceTheModelObjectIsGone)
{
    auto object = std::make_unique<QObject>();
    FakeModel model(object.get());
    Part part{7};
    const FakePointer held(FakeFaces{&model, &part});

    EXPECT_EQ(held.data(), &model);
    EXPECT_EQ(static_cast<FakeModel*>(held), &model);
    EXPECT_EQ(held.object(), object.get());
    EXPECT_EQ(held.part(), &part);
    EXPECT_EQ(held.faces().part, &part);

    object.reset();

    EXPECT_EQ(held.data(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    EXPECT_EQ(held.part(), nullptr);
    EXPECT_EQ(held.faces().model, nullptr);
    EXPECT_EQ(held.faces().part, nullptr);
    // What was handed stays reachable for the parts that outlive the model.
    EXPECT_EQ(held.handedPart().value, 7);
}

TEST(ModelPointerTest, FacesWithoutTheirModelReadNull)
{
    Part part;
    const FakePointer none;
    const FakePointer withoutModel(FakeFaces{nullptr, &part});

    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.part(), nullptr);
    EXPECT_EQ(withoutModel.data(), nullptr);
    EXPECT_EQ(withoutModel.part(), nullptr);
    EXPECT_EQ(withoutModel.faces().part, nullptr);
}
