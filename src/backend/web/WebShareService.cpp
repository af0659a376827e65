/*
 * Hands a file to the browser's share sheet and falls back to a sheet in the app when the browser
 * refuses it. ShareFile reads the whole file and learns at once whether the share sheet opened;
 * the outcome arrives later through morvanta_share_finished, which passes it to Finished. _pending
 * carries the file's path from the first step to the last. When sharing is refused,
 * ShowCannotShareSheet offers a save, and SaveInstead reads the file again for the download.
 */
#include "backend/web/WebShareService.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "backend/web/WebDownload.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/SceneObject.h"
#include "services/ServiceSheet.h"

namespace {

// The services alive now: the page's answer to a share can come after the service is gone.
std::set<WebShareService*>& Live() {
    static std::set<WebShareService*> live;
    return live;
}

// 1: the share sheet opened (its answer comes later); 0: this browser cannot share the file.
// clang-format off
EM_JS(int, morvanta_share,
      (void* service, const char* name, const void* data, int size, const char* mime,
       const char* title, const char* text),
      {
          var file;
          try {
              // slice copies the bytes out of the program's memory, so the file does not depend on
              // a buffer that ShareFile frees when it returns.
              file = new File([HEAPU8.slice(data, data + size)], UTF8ToString(name), {
                  type:
                      UTF8ToString(mime)
              });
          } catch (e) {
              return 0;
          }
          if (!navigator.share || !navigator.canShare || !navigator.canShare({files : [file]}))
              return 0;
          var payload = {files : [file]};
          var t = UTF8ToString(title), x = UTF8ToString(text);
          if (t)
              payload.title = t;
          if (x)
              payload.text = x;
          var answer = function(outcome, reason) {
              // The reason lives on the program's heap just for the call below, which copies it
              // into a std::string before it is freed.
              var r = allocateUTF8(reason || "");
              Module['_morvanta_share_finished'](service, outcome, r);
              _free(r);
          };
          try {
              // The two callbacks run after this function has returned 1, so ShareFile has set
              // _pending before Finished reads it. A rejection named AbortError, the user closing
              // the sheet, gives 1; another one, such as NotAllowedError, gives 2 with its text as
              // the reason.
              navigator.share(payload).then(
                  function() { answer(0, ""); },
                  function(e) { answer(e && e.name == 'AbortError' ? 1 : 2, String(e)); });
          } catch (e) {
              return 0;
          }
          return 1;
      });

std::string ShareMimeType(const std::string& mimeType) {
    return mimeType == "image/jpg" ? "image/jpeg" : mimeType;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void morvanta_share_finished(void* service, int outcome,
                                                             const char* reason) {
    // The pointer is just compared with the live ones until it is found there; dereferencing it
    // sooner could touch a destroyed service.
    auto* s = static_cast<WebShareService*>(service);
    if (Live().count(s)) {
        s->Finished(outcome, reason ? reason : "");
    }
}

WebShareService::WebShareService(engine::Engine& engine) : _engine(engine) {
    Live().insert(this);
}

WebShareService::~WebShareService() {
    Live().erase(this);
}

void WebShareService::ShareFile(const services::ShareRequest& request) {
    std::string error;
    std::optional<std::string> bytes = engine::ReadFile(request.filePath, error);
    if (!bytes) {
        _engine.GetLog().Error("Share: cannot read " + request.filePath + ": " + error);
        return;
    }
    std::string name = std::filesystem::path(request.filePath).filename().string();
    int opened = morvanta_share(this, name.c_str(), bytes->data(), static_cast<int>(bytes->size()),
                                ShareMimeType(request.mimeType).c_str(), request.subject.c_str(),
                                request.body.c_str());
    if (opened) {
        _pending = request.filePath;
        _engine.GetLog().Info("Share: the phone's share sheet offers " + request.filePath);
    } else {
        _engine.GetLog().Info("Share: this browser cannot share files; offering to save " +
                              request.filePath + " instead");
        ShowCannotShareSheet(request);
    }
}

void WebShareService::Finished(int outcome, const std::string& reason) {
    if (outcome == 0) {
        _engine.GetLog().Info("Share: " + _pending + " was shared");
    } else if (outcome == 1) {
        _engine.GetLog().Info("Share: the share sheet was closed without sharing");
    } else {
        _engine.GetLog().Warning("Share: the browser could not share " + _pending + ": " + reason);
    }
    _pending.clear();
}

void WebShareService::ShowCannotShareSheet(const services::ShareRequest& request) {
    CloseCannotShareSheet();
    services::SheetContent content;
    content.prefix = "CannotShareSheet";
    content.title = "Sharing is not possible here";
    content.message = "This browser cannot share photos. Save it, then share it from your pictures.";
    content.cancelText = "Close";
    // The button's call runs after this method has returned, when the request may be gone, so it
    // keeps its own copy of the path.
    std::string path = request.filePath;
    content.choices.push_back({"CannotShareSheetSaveButton", "Save photo", [this, path] {
                                   SaveInstead(path);
                                   CloseCannotShareSheet();
                               }});
    _sheet = &services::ShowServiceSheet(_engine, content, [this] { CloseCannotShareSheet(); });
}

// A destroyed object stays until the end of the frame, so a sheet already queued for destruction
// counts as closed; closing twice then queues it once.
engine::SceneObject* WebShareService::CannotShareSheet() const {
    engine::SceneObject* sheet = _sheet.Get();
    return sheet && !sheet->IsDestroyQueued() ? sheet : nullptr;
}

void WebShareService::CloseCannotShareSheet() {
    if (engine::SceneObject* sheet = CannotShareSheet()) {
        _engine.Destroy(*sheet);
    }
    _sheet.Reset();
}

void WebShareService::SaveInstead(const std::string& filePath) {
    std::string error;
    std::optional<std::string> bytes = engine::ReadFile(filePath, error);
    std::string name = std::filesystem::path(filePath).filename().string();
    // A failed read skips the download, so error still holds the reason of the step that failed.
    if (!bytes || !WebDownload(name, *bytes, "image/jpeg", error)) {
        _engine.GetLog().Error("Share: cannot save " + filePath + " instead: " + error);
        return;
    }
    _engine.GetLog().Info("Share: " + filePath + " saved as a download instead");
}
