#include "platform/gdi/text_libraries.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <utility>

#include "platform/base/check.h"
#include "platform/gdi/font_cache.h"

namespace vl::gdi::detail {
namespace {

// The fonts the system knows: the packages' folder, read through the caches that the packages
// keep up to date, with none of the machine's or the user's matching rules; or, where
// FONTCONFIG_FILE names a configuration, that one alone (the tests name one with fonts of their
// own, so that nothing else installed on the machine takes part).
FcConfig* PackagedFonts() {
    static constexpr char kConfig[] =
        "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts</dir>"
        "<cachedir>/var/cache/fontconfig</cachedir></fontconfig>";
    FcConfig* config = FcConfigCreate();
    const char* file = std::getenv("FONTCONFIG_FILE");
    if (file && *file)
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file), FcTrue);
    else
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfig), FcTrue);
    FcConfigBuildFonts(config);
    return config;
}

// The one context, over a font map of its own on the fonts the system knows.
PangoContext* MakeContext(FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    PangoContext* context = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    pango_cairo_context_set_font_options(context, FontOptions());
    pango_context_set_round_glyph_positions(context, TRUE);
    return context;
}

// Made at the first use and kept for the process's life: fonts, faces and shaped text that other
// objects still hold at the end are let go under this lock.
Guarded<TextLibraries>& Shared() {
    static auto* libraries = new Guarded<TextLibraries>();
    return *libraries;
}

thread_local bool tHeld = false;

}  // namespace

TextLibraries::TextLibraries() : config(PackagedFonts()) {}

LockedTextLibraries::LockedTextLibraries(Guarded<TextLibraries>::Locked locked)
    : locked_(std::move(locked)) {
    tHeld = true;
}

LockedTextLibraries::~LockedTextLibraries() {
    tHeld = false;
}

PangoContext* LockedTextLibraries::context() const {
    if (!locked_->context) locked_->context = MakeContext(locked_->config);
    return locked_->context;
}

LockedTextLibraries LockTextLibraries() {
    VL_CHECK(!tHeld, "the text libraries' lock taken again by the thread that holds it");
    return LockedTextLibraries(Shared().Lock());
}

}  // namespace vl::gdi::detail
