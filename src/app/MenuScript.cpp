/*
 * The button's single listener is the toggle's state: Show and Hide each play an animation, then
 * replace the listener with the other method, starting from Show.
 */
#include "app/MenuScript.h"

void MenuScript::OnStart() {
    _mainBTN->OnClick().RemoveAllListeners();
    _mainBTN->OnClick().AddListener(engine::Action(this, &MenuScript::Show));
}

void MenuScript::Show() {
    _anim->Play("GoDown");
    _mainBTN->OnClick().RemoveAllListeners();
    _mainBTN->OnClick().AddListener(engine::Action(this, &MenuScript::Hide));
}

void MenuScript::Hide() {
    _anim->Play("GoUp");
    _mainBTN->OnClick().RemoveAllListeners();
    _mainBTN->OnClick().AddListener(engine::Action(this, &MenuScript::Show));
}
