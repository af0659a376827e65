#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

// The "Print the cards" button of the grown-ups' note: a tap hands the printable cards that ship
// with the app to the platform's document service (the desktop opens them in its viewer, a
// browser downloads them). Without a document service the tap is logged and does nothing else.
class PrintCardsButton : public engine::Component {
public:
    static constexpr const char* LABEL = "Print the cards";
    static constexpr const char* MIME_TYPE = "application/pdf";

    // [SECTION] editor values
    engine::Ref<engine::Button> _button;
    std::string _document;  // the shipped file, e.g. ".../assets/cards/cards.pdf"

    void OnStart() override;
    void Inspect(nlohmann::json& properties) const override;

    // The click handler: opens `_document`.
    void ButtonPrintHandler();
};
