// Finding accessible objects: at a screen point, of a window, of a WinEvent (the platform's
// AccessibleObjectFrom... calls). What the objects are is the model's (model.h).
//
// The object and child id answered follow the platform: an object, and CHILDID_SELF or the id of
// the simple element (a child without children) that is meant; a child with children of its own
// is answered as an object of its own with CHILDID_SELF. Out parameters are AddRef'ed and set;
// on failure they are null and VT_EMPTY.
#pragma once

#include "platform/com/variant.h"
#include "platform/oleacc/accessible.h"
#include "platform/win/window_types.h"

namespace vl::oleacc {

// The deepest object at a screen point. E_INVALIDARG for a point off the screen or a null out
// parameter.
HRESULT AccessibleObjectFromPoint(win::POINT point, IAccessible** object, VARIANT* child);
// The object `objectId` of a window, asked for as `iid`. E_FAIL when hwnd is not a window or has
// no such object (every window has OBJID_CLIENT and OBJID_WINDOW); E_NOINTERFACE for an
// interface the object does not have.
HRESULT AccessibleObjectFromWindow(win::HWND hwnd, LONG objectId, REFIID iid, void** object);
// The object and child of a WinEvent (win_events.h). E_INVALIDARG for a child id the object
// does not have.
HRESULT AccessibleObjectFromEvent(win::HWND hwnd, LONG objectId, LONG childId, IAccessible** object,
                                  VARIANT* child);

}  // namespace vl::oleacc
