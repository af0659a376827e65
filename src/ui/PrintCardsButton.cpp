/*
 * Binds the print button's click at start and passes the document with its MIME type to the
 * document service. The service is looked up on each tap, so its absence shows only then.
 */
#include "ui/PrintCardsButton.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "services/DocumentService.h"

void PrintCardsButton::OnStart() {
    engine::AddClickListener(_button, engine::Action(this, &PrintCardsButton::ButtonPrintHandler));
}

void PrintCardsButton::ButtonPrintHandler() {
    auto* documents = GetEngine().GetSystem<services::DocumentService>();
    if (documents == nullptr) {
        GetEngine().GetLog().Warning("PrintCardsButton: no document service to open " + _document);
        return;
    }
    documents->OpenDocument(_document, MIME_TYPE);
}

void PrintCardsButton::Inspect(nlohmann::json& p) const {
    p["document"] = _document;
}
