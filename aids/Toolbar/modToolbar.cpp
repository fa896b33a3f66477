/*
 * Holds the one window pointer behind four functions: references fill it when empty, closing
 * empties it.
 */
#include "aids/Toolbar/modToolbar.h"

#include <memory>

#include "aids/Toolbar/Toolbar.h"
#include "platform/vb/trap.h"

namespace vl::toolbar {
namespace {

std::shared_ptr<Toolbar>& Instance() {
    // Never destroyed: a window still open when the process ends goes with its threads.
    static auto& instance = *new std::shared_ptr<Toolbar>;
    return instance;
}

}  // namespace

Toolbar& ToolbarWindow() {
    std::shared_ptr<Toolbar>& window = Instance();
    if (!window) {
        auto made = forms::New<Toolbar>();
        // The mask is made before the pointer is stored, so a failure here leaves nothing half
        // made for the next caller.
        made->CreateMask();
        window = std::move(made);
    }
    return *window;
}

Toolbar* ExistingToolbar() {
    return Instance().get();
}

Toolbar& BuiltToolbar() {
    Toolbar& window = ToolbarWindow();
    window.Load();
    return window;
}

void CloseToolbar() {
    // Emptied before the unload, so code that runs during it finds no existing toolbar.
    std::shared_ptr<Toolbar> window = std::move(Instance());
    if (!window) return;
    vb::ResumeNext next;
    next([&] { window->Unload(); });
    window->ReleaseMask();
}

}  // namespace vl::toolbar
