// What the mask objects of a process share: one of each window, made at first use, and the
// following of the pointer. The windows follow every move of the pointer (a low-level mouse hook
// of the user-interface thread), shown or hidden, so they are in place whenever they show; they
// close when the last clsShadeover of the process goes.
#pragma once

#include <optional>
#include <vector>

#include "platform/win/window_types.h"

namespace vl::shadeover {

class MaskWindow;

// The clear strip reaches this far above and below the pointer's hot spot (twips).
inline constexpr int kClearHalfHeight = 300;

// Where the windows go for the pointer at `pointerY` twips down the screen.
struct MaskGeometry {
    std::optional<int> topHeight;  // none while the pointer is too near the top: it stays
    int bottomTop = 0;
    int underlineTop = 0;
    int underlineWidth = 0;  // the screen's width
};
MaskGeometry GeometryFor(int pointerY, int screenWidth);

// Made (loaded, hidden, placed for the pointer) at first use.
MaskWindow& TopMask();
MaskWindow& BottomMask();
MaskWindow& UnderlineMouse();
// The windows that exist now, in the order TopMask, BottomMask, UnderlineMouse.
std::vector<MaskWindow*> MadeWindows();

// The three windows placed for the pointer at `pointer` (screen pixels).
void mousepos(win::POINT pointer);
// Hides the windows that exist.
void HideWindows();

// The live objects: the windows close when the count drops to 0.
void ObjectMade();
void ObjectGone();

}  // namespace vl::shadeover
