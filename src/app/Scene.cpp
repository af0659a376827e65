/*
 * Turns a Scene value into a string literal, which lives for the whole run and must not be freed.
 */
#include "app/Scene.h"

const char* SceneName(Scene scene) {
    switch (scene) {
        case Scene::Splash:
            return "Splash";
        case Scene::Menu:
            return "Menu";
        case Scene::Mode3D:
            return "Mode3D";
        case Scene::ModeAR:
            return "ModeAR";
        case Scene::Tutorial:
            return "Tutorial";
        case Scene::FamiliesPrivacyPolicy:
            return "FamiliesPrivacyPolicy";
        case Scene::Default:
            return "Default";
    }
    // Reached only by a value without an enumerator, such as a cast 9.
    return "Default";
}
