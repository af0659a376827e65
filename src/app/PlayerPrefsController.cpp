/*
 * Records the tutorial as seen by the mere presence of a key; the stored number is not read back.
 */
#include "app/PlayerPrefsController.h"

#include "engine/Engine.h"
#include "engine/Preferences.h"

void PlayerPrefsController::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void PlayerPrefsController::SetTutorial() {
    engine::Preferences& prefs = GetEngine().GetPreferences();
    prefs.SetInt(TUTORIAL, 1);
    prefs.Save();
}

bool PlayerPrefsController::WasTutorialActivated() {
    return GetEngine().GetPreferences().HasKey(TUTORIAL);
}

void PlayerPrefsController::ClearData() {
    // Empties the whole store, not just the tutorial key.
    GetEngine().GetPreferences().DeleteAll();
}
