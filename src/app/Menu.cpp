/*
 * Gives each choice a fixed name; values outside the enumerators also yield "Default".
 */
#include "app/Menu.h"

const char* MenuName(Menu menu) {
    switch (menu) {
        case Menu::AR:
            return "AR";
        case Menu::ModelOne:
            return "ModelOne";
        case Menu::ModelTwo:
            return "ModelTwo";
        case Menu::Default:
            return "Default";
    }
    return "Default";
}
