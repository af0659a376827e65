/*
 * Checks when a requested scene replaces the active one, what is destroyed on the way, and how
 * objects and components are then found. Each test registers scene builders before Boot, then
 * steps frames so that loads and destruction take effect, and compares the state around those
 * steps. Components append to strings owned by the test, which turns the order of engine callbacks
 * into text that can be compared. Those strings are declared before the engine, so they outlive
 * the components that hold their addresses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

struct Marker : engine::Component {
    // Null means that nothing is recorded, which lets RegisterThree take nullptr from tests that
    // do not look at destruction.
    std::string* destroyed = nullptr;
    void OnDestroyed() override {
        if (destroyed) {
            *destroyed += Object().Name() + ";";
        }
    }
};

struct Base : engine::Component {};
// A lookup for Base must also return this type, while Other shares only the component root and
// must be left out.
struct Derived : Base {};
struct Other : engine::Component {};

// Registration order sets the build index: First is 0, Second is 1 and Third is 2, which the
// LoadAsync calls below rely on.
void RegisterThree(TestEngine& t, std::string* destroyed) {
    for (const char* name : {"First", "Second", "Third"}) {
        // Capturing the name pointer by value is enough, since it points at a string literal that
        // outlives the loop.
        t->GetScenes().Register(name, [name, destroyed](engine::Scene& scene) {
            scene.CreateObject(std::string(name) + "Object").AddComponent<Marker>().destroyed =
                destroyed;
        });
    }
}

TEST(SceneLoad, AsyncLoadReturnsAtOnceAndAppliesAtTheNextFrameBoundary) {
    std::string destroyed;
    TestEngine t;
    RegisterThree(t, &destroyed);
    t->Boot();
    t.Step();
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "First");
    t->GetScenes().LoadAsync(2);
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "First");  // the caller keeps running
    t.Step();
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "Third");
    EXPECT_EQ(destroyed, "FirstObject;");
    EXPECT_EQ(t->FindObject("FirstObject"), nullptr);
}

TEST(SceneLoad, LatestRequestWinsAndTheDelayCanBeSet) {
    std::string destroyed;
    TestEngine t;
    RegisterThree(t, &destroyed);
    // Set before Boot, so the first scene waits the three frames as well.
    t->GetScenes().SetLoadDelayFrames(3);
    t->Boot();
    t.Step(3);
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "First");
    t->GetScenes().LoadAsync(1);
    t->GetScenes().LoadAsync(2);
    // Two of the three frames pass and First is still active; the single step after them completes
    // the delay.
    t.Step(2);
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "First");
    t.Step();
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "Third");
    // The boot load and both LoadAsync calls count, so a request that was overtaken stays in the
    // list.
    EXPECT_EQ(t->GetScenes().Requests().size(), 3u);
}

TEST(SceneLoad, PlainLoadByNameAndBadRequestsAreLogged) {
    TestEngine t;
    RegisterThree(t, nullptr);
    t->Boot();
    t.Step();
    t->GetScenes().Load("Second");
    t.Step();
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "Second");
    // Valid indexes end at 2, and names match by case, so neither this request nor the next one
    // moves the test off Second.
    t->GetScenes().LoadAsync(7);
    t->GetScenes().Load("second");
    t.Step();
    EXPECT_EQ(t->GetScenes().ActiveSceneName(), "Second");
    EXPECT_TRUE(t->GetLog().Contains("build index 7"));
    EXPECT_TRUE(t->GetLog().Contains("'second'"));
}

TEST(SceneLoad, ObjectsMarkedToSurviveAreKept) {
    std::string destroyed;
    TestEngine t;
    RegisterThree(t, &destroyed);
    t->Boot();
    t.Step();
    t->FindObject("FirstObject")->MarkSurviveLoads();
    t->GetScenes().LoadAsync(1);
    t.Step();
    t->GetScenes().LoadAsync(2);
    t.Step();
    // FirstObject lives through both loads; without the mark the text would begin with
    // "FirstObject;".
    EXPECT_EQ(destroyed, "SecondObject;");
    ASSERT_NE(t->FindObject("FirstObject"), nullptr);
    EXPECT_NE(t->FindObject("ThirdObject"), nullptr);
}

// What the old scene holds (its models, sounds) is released before the new scene is built, so
// that a load never holds both; the objects that survive loads are there for the builder to see,
// and the new scene's creation calls still come after the old one's destruction.
struct Holder : engine::Component {
    std::shared_ptr<const int> asset;
    std::string* calls = nullptr;
    // The pointer is used unchecked, so this relies on creation calls running after the builder
    // has filled in the fields, not inside AddComponent.
    void OnCreate() override { *calls += Object().Name() + ".create;"; }
    void OnDestroyed() override { *calls += Object().Name() + ".destroy;"; }
};

TEST(SceneLoad, TheOldSceneIsReleasedBeforeTheNewOneIsBuilt) {
    std::string calls;
    // Watches the old scene's asset without owning it; a shared_ptr here would itself keep the
    // asset alive and spoil the check.
    std::weak_ptr<const int> oldAsset;
    TestEngine t;
    for (const char* name : {"Old", "New"}) {
        t->GetScenes().Register(name, [&, name](engine::Scene& scene) {
            calls += std::string("build ") + name + (oldAsset.expired() ? "" : " (old held)") +
                     (scene.GetEngine().FindObject("Keeper") ? " (keeper seen)" : "") + ";";
            auto& holder = scene.CreateObject(std::string(name) + "Model").AddComponent<Holder>();
            holder.calls = &calls;
            holder.asset = std::make_shared<const int>(7);
            // Empty at the first build, so it takes Old's asset. When New is built it still refers
            // to that asset, and "(old held)" would appear if anything owned it.
            if (oldAsset.expired()) {
                oldAsset = holder.asset;
            }
        });
    }
    t->Boot();
    t.Step();
    // Made outside the builders and without a Holder, so it adds no create or destroy entry of its
    // own.
    t->CreateObject("Keeper").MarkSurviveLoads();
    t->GetScenes().Load("New");
    t.Step();
    EXPECT_EQ(calls,
              "build Old;OldModel.create;OldModel.destroy;build New (keeper seen);"
              "NewModel.create;");
    EXPECT_NE(t->FindObject("Keeper"), nullptr);
}

TEST(Lookup, ByTypeWithBaseTypesInComponentOrderAndDepthFirstOverActiveObjects) {
    TestEngine t;
    t->GetScenes().Register("Only", [](engine::Scene& scene) {
        auto& root = scene.CreateObject("Root");
        root.AddComponent<Other>();
        root.AddComponent<Derived>();
        root.AddComponent<Base>();
        auto& hidden = root.CreateChild("Hidden");
        hidden.AddComponent<Derived>();
        hidden.SetActive(false);
        root.CreateChild("Shown").CreateChild("Deep").AddComponent<Base>();
    });
    t->Boot();
    t.Step();
    engine::SceneObject& root = *t->FindObject("Root");
    // Root holds Other, Derived, Base in that order, so the first match for Base is the Derived
    // one.
    EXPECT_EQ(root.GetComponent<Base>(), root.GetComponents<Base>()[0]);
    EXPECT_NE(dynamic_cast<Derived*>(root.GetComponent<Base>()), nullptr);
    EXPECT_EQ(root.GetComponents<Base>().size(), 2u);
    // Two matches on Root plus the one on Deep, which comes last at index 2; including inactive
    // objects adds Hidden's.
    EXPECT_EQ(root.GetComponentsInChildren<Base>().size(), 3u);      // Hidden is skipped
    EXPECT_EQ(root.GetComponentsInChildren<Base>(true).size(), 4u);  // unless asked for
    EXPECT_EQ(root.GetComponentsInChildren<Base>()[2]->Object().Name(), "Deep");
    EXPECT_EQ(t->FindComponents<Derived>().size(), 1u);
    // A slash-separated path from the root and a bare name reach the same nested object.
    EXPECT_EQ(t->FindObject("Root/Shown/Deep"), t->FindObject("Deep"));
    EXPECT_EQ(root.Describe(), "Root (SceneObject)");
    EXPECT_EQ(root.GetComponent<Other>()->Describe(), "Root (Other)");
}

TEST(Lookup, RefsTellDestroyedApartFromNeverSet) {
    TestEngine t;
    t->GetScenes().Register(
        "Only", [](engine::Scene& scene) { scene.CreateObject("Doomed").AddComponent<Other>(); });
    t->Boot();
    t.Step();
    engine::Ref<Other> ref = t->FindObject("Doomed")->GetComponent<Other>();
    engine::Ref<Other> never;
    EXPECT_TRUE(ref);
    t->Destroy(*t->FindObject("Doomed"));
    EXPECT_TRUE(ref);  // destruction happens at the end of the frame
    t.Step();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.IsDestroyed());
    // An unset ref also refers to nothing, but only one that once had a target reports it as
    // destroyed.
    EXPECT_FALSE(never.IsDestroyed());
}

}  // namespace
