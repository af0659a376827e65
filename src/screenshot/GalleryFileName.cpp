/*
 * Formats the local time into a file name, adding the day-period text outside the fixed buffer.
 */
#include "screenshot/GalleryFileName.h"

#include <cstdio>

std::string GalleryFileName(const engine::LocalDateTime& when, const std::string& amDesignator,
                            const std::string& pmDesignator) {
    // Midnight and noon leave remainder 0, shown as 12; hour 13 gives 1.
    int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d-", when.year, when.month,
                  when.day, hour12, when.minute, when.second);
    return "Morvanta_" + std::string(stamp) + (when.hour < 12 ? amDesignator : pmDesignator) +
           ".jpg";
}
