#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace uiart {

// One picture of the UI art: its file name (without .png), its pixel size and how it is drawn.
// Every picture is drawn in white on transparency in a 100 × 100 unit box; the widget showing it
// tints it with its colour.
struct Icon {
    const char* name;
    int size;
    void (*paint)(cairo_t* cr);
};

const std::vector<Icon>& AllIcons();

}  // namespace uiart
