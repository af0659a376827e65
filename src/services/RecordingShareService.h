#pragma once

#include <vector>

#include "engine/Log.h"
#include "services/ShareService.h"

namespace services {

// The share service of the headless runners: nothing opens; every request is written to the log
// ("Share request: ...") and kept for tests and scenarios to look at.
class RecordingShareService : public ShareService {
public:
    explicit RecordingShareService(engine::Log& log) : _log(log) {}

    void ShareFile(const ShareRequest& request) override;
    const std::vector<ShareRequest>& Requests() const { return _requests; }

private:
    engine::Log& _log;
    std::vector<ShareRequest> _requests;
};

}  // namespace services
