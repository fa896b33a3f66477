#include "platform/gdi/text_libraries.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// Whether the font map is there, wherever its last reference goes: a thread of Pango's own that
// sorts fonts for it holds one until it is done. Lives as long as the process.
struct FontMapWatch {
    std::mutex mutex;
    std::condition_variable gone;
    bool there = false;

    static FontMapWatch& Instance() {
        static auto* watch = new FontMapWatch();
        return *watch;
    }
    static void Finalised(gpointer) {
        FontMapWatch& watch = Instance();
        const std::lock_guard lock(watch.mutex);
        watch.there = false;
        watch.gone.notify_all();
    }
};

// The one context, over a font map of its own on the fonts the system knows.
PangoContext* MakeContext(FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    {
        FontMapWatch& watch = FontMapWatch::Instance();
        const std::lock_guard lock(watch.mutex);
        watch.there = true;
    }
    // Data of the object's own goes at the end of its finalisation, after what the font map holds.
    g_object_set_data_full(G_OBJECT(map), "vl-font-map-watch", &FontMapWatch::Instance(),
                           FontMapWatch::Finalised);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    PangoContext* context = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    pango_cairo_context_set_font_options(context, FontOptions());
    pango_context_set_round_glyph_positions(context, TRUE);
    return context;
}

// How long the process's end waits for Pango's own threads to let the font map go: they sort a
// few dozen fonts, in a millisecond.
constexpr auto kFontMapGoneWithin = std::chrono::seconds(5);

// The font map goes as the process ends, and with it the fonts it opened and their fontconfig
// patterns: a pattern keeps its values at an offset from itself, which a leak checker cannot
// follow, so each one kept to the end would be reported lost. The end waits until it has gone (a
// thread of Pango's may still be sorting fonts for it), within kFontMapGoneWithin. A thread that
// still shapes after that (a browser's thread may paint while the process exits) is given a font
// map made anew, which stays until the process is gone.
class ReleasedAtEnd {
public:
    explicit ReleasedAtEnd(Guarded<TextLibraries>& libraries) : libraries_(libraries) {}
    ~ReleasedAtEnd() {
        {
            const auto locked = libraries_.Lock();
            locked->ended = true;
            if (!locked->context) return;
            g_object_unref(std::exchange(locked->context, nullptr));
        }
        FontMapWatch& watch = FontMapWatch::Instance();
        std::unique_lock lock(watch.mutex);
        watch.gone.wait_for(lock, kFontMapGoneWithin, [&] { return !watch.there; });
    }

private:
    Guarded<TextLibraries>& libraries_;
};

// Made at the first use. The lock lives as long as the process, for what still holds a font at
// its end; the font map is let go before.
Guarded<TextLibraries>& Shared() {
    static auto* libraries = new Guarded<TextLibraries>();
    static const ReleasedAtEnd release(*libraries);
    return *libraries;
}

thread_local bool tHeld = false;

}  // namespace

// The fonts the system knows are also fontconfig's current configuration, before any font map is
// made: a Pango font map loads the current one in a thread of its own where there is none yet,
// which would read the machine's and the user's rules (unused here) and keep them to the end.
TextLibraries::TextLibraries() : config(PackagedFonts()) {
    FcConfigSetCurrent(config);
}

LockedTextLibraries::LockedTextLibraries(Guarded<TextLibraries>::Locked locked)
    : locked_(std::move(locked)) {
    tHeld = true;
}

LockedTextLibraries::~LockedTextLibraries() {
    tHeld = false;
}

PangoContext* LockedTextLibraries::context() const {
    if (locked_->context) return locked_->context;
#if defined(__SANITIZE_ADDRESS__)
    // What the font map made anew keeps is kept to the very end, which is no leak: the leak check
    // that the process's end would make is made now, over everything before.
    if (locked_->ended) __lsan_do_leak_check();
#endif
    locked_->context = MakeContext(locked_->config);
    return locked_->context;
}

LockedTextLibraries LockTextLibraries() {
    VL_CHECK(!tHeld, "the text libraries' lock taken again by the thread that holds it");
    return LockedTextLibraries(Shared().Lock());
}

}  // namespace vl::gdi::detail
