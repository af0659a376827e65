/*
 * Covers what BackKeyHandler::Instance does when no handler exists, when the scene holds one or
 * two, and when one has been destroyed. The outcome depends on static state kept between calls, so
 * each case begins with a new harness or a Restart. The log texts are compared word for word,
 * which ties these tests to the exact messages.
 */
#include <gtest/gtest.h>

#include "app/BackKeyHandler.h"
#include "engine/SceneObject.h"
#include "main/harness/HeadlessHarness.h"

namespace {

TEST(Singleton, CreatesOneThatSurvivesLoadsWithItsLogText) {
    HeadlessHarness app;
    app.Step();
    BackKeyHandler* made = BackKeyHandler::Instance(app.GetEngine());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(app.GetLog().Contains(
        "[Singleton] An instance of BackKeyHandler is needed in the scene, so '(singleton) "
        "BackKeyHandler (SceneObject)' was created to survive scene loads."));
    EXPECT_EQ(BackKeyHandler::Instance(app.GetEngine()), made);  // kept, nothing new logged
    // Loading another scene replaces the splash, so finding the object by name afterwards shows
    // that it outlived the swap.
    app.GetEngine().GetScenes().LoadAsync(5);
    app.Step();
    EXPECT_NE(app.Find("(singleton) BackKeyHandler"), nullptr);
}

TEST(Singleton, UsesTheOneInTheSceneAndComplainsAboutTwo) {
    HeadlessHarness app;
    app.Step();
    app.GetEngine().GetScenes().LoadAsync(1);  // the menu has one
    app.Step();
    EXPECT_EQ(BackKeyHandler::Instance(app.GetEngine()),
              app.FindComponent<BackKeyHandler>("BackKeyHandler"));
    EXPECT_TRUE(
        app.GetLog().Contains("[Singleton] Using instance already created: BackKeyHandler"));

    app.Restart();  // statics back to their start
    app.Step();
    app.GetEngine().GetScenes().LoadAsync(1);
    app.Step();
    // Added before the first Instance call since the restart, so that call has to search and meets
    // both handlers.
    app.GetEngine().CreateObject("SecondHandler").AddComponent<BackKeyHandler>();
    BackKeyHandler* found = BackKeyHandler::Instance(app.GetEngine());
    // Which of the two is returned is left open; only null would be wrong.
    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(app.GetLog().Contains(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
        "Reopening the scene might fix it."));
}

TEST(Singleton, AfterAnInstanceIsDestroyedItReturnsNullEvenWithAnotherAlive) {
    HeadlessHarness app;
    app.Step();
    app.GetEngine().GetScenes().LoadAsync(1);
    app.Step();
    app.GetEngine().CreateObject("Spare").AddComponent<BackKeyHandler>();
    app.GetEngine().Destroy(*app.Find("BackKeyHandler"));
    // Lets the destruction take effect before Instance is asked.
    app.Step();
    // With a living handler present, the null below can only come from the remembered destruction,
    // not from an empty search.
    ASSERT_NE(app.FindComponent<BackKeyHandler>("Spare"), nullptr);
    EXPECT_EQ(BackKeyHandler::Instance(app.GetEngine()), nullptr);
    EXPECT_TRUE(app.GetLog().Contains(
        "[Singleton] Instance 'BackKeyHandler' already destroyed on application quit. Won't "
        "create again - returning null."));
    // Looks at the newest entry, so nothing may log between the Instance call and this line.
    EXPECT_EQ(app.GetLog().Entries().back().level, engine::LogLevel::Warning);
}

}  // namespace
