// The process's one toolbar window, which every clsToolbar works on.
#pragma once

namespace vl::toolbar {

class Toolbar;

// The window object, made with its mask object at the first reference; not built.
Toolbar& ToolbarWindow();
// The same, built (loaded, hidden) when it is not: a missing or damaged skin or button picture
// fails the build with the toolkit's error and leaves nothing behind.
Toolbar& BuiltToolbar();
// The window object when one exists (null: none made, or closed since).
Toolbar* ExistingToolbar();
// Closes the window and releases its mask object; the next reference makes a new one.
void CloseToolbar();

}  // namespace vl::toolbar
