#pragma once

#include <string>

#include "engine/Application.h"

// The gallery name of a screenshot saved at `when`: "Morvanta_{0:yyyy-MM-dd_hh-mm-ss-tt}.jpg",
// that is four-digit year, month, day, the hour of the 12-hour clock (01 to 12), minute, second
// and the day-period designator, e.g. Morvanta_2024-03-05_07-41-09-PM.jpg for 19:41:09.
std::string GalleryFileName(const engine::LocalDateTime& when, const std::string& amDesignator,
                            const std::string& pmDesignator);
