// The text libraries, one caller at a time (internal).
//
// Pango, cairo's scaled fonts with the FreeType faces under them, and fontconfig are not made to
// be called from several threads at once at the versions this layer is built with: threads that
// each shaped through a Pango font map of their own crashed in cairo and FreeType once they went
// through more font variants than cairo holds over unused (256). So the process has one Pango
// font map with one context over it, and one lock under which the layer makes every call into
// these libraries: shaping and the fallback font lookup it does, a character's own glyph, glyphs
// drawn, a font's file, face and metrics, the last reference to a scaled font let go. A further
// reference to a scaled font already held is only a count (cairo keeps it atomic) and takes no
// lock. What the libraries answer is then kept by the layer (shape_cache.h), read without it.
//
// The lock is taken last: while it is held no other lock of the layer is taken, and nothing is
// destroyed that lets a font go (a ShapedText, a RealizedFont, a ScaledFontRef); an object that
// may hold one is made before the lock in the same scope, so that it goes after. A thread that
// asks for the lock it already holds stops at a check in test and sanitized builds.
//
//   {
//       const auto libraries = detail::LockTextLibraries();
//       PangoLayout* layout = pango_layout_new(libraries.context());
//       ...
//       g_object_unref(layout);
//   }  // unlocked here
#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include "platform/base/guarded.h"

namespace vl::gdi::detail {

// What the lock guards: the fonts the system knows, and the one context over the one font map.
struct TextLibraries {
    TextLibraries();

    FcConfig* config;                 // lives as long as the process
    PangoContext* context = nullptr;  // made when first asked for, let go as the process ends
    bool ended = false;               // the context was let go: the process ends
};

class [[nodiscard]] LockedTextLibraries {
public:
    LockedTextLibraries(const LockedTextLibraries&) = delete;
    LockedTextLibraries& operator=(const LockedTextLibraries&) = delete;
    ~LockedTextLibraries();

    // The process's one Pango context, over its one font map (the context's base direction is the
    // last caller's: set it before laying out).
    PangoContext* context() const;
    // The fonts the system knows: the packages' folder, or what FONTCONFIG_FILE names (fonts.h).
    FcConfig* config() const { return locked_->config; }

private:
    friend LockedTextLibraries LockTextLibraries();
    explicit LockedTextLibraries(Guarded<TextLibraries>::Locked locked);

    Guarded<TextLibraries>::Locked locked_;
};

// Waits for the libraries; they are the caller's until the result goes.
LockedTextLibraries LockTextLibraries();

}  // namespace vl::gdi::detail
