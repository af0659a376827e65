/*
 * Checks the back key every frame and hands a press to SceneStackManager.
 */
#include "app/BackKeyHandler.h"

#include "app/SceneStackManager.h"

void BackKeyHandler::OnFrame() {
    if (GetEngine().GetInput().BackKeyDown()) {
        SceneStackManager::Instance().LoadPrevious(GetEngine());
    }
}
