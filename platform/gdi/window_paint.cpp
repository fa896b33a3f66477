#include "platform/gdi/window_paint.h"

#include <mutex>
#include <string_view>

#include "platform/base/colour.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_attachment.h"
#include "platform/win/window_messages.h"

namespace vl::gdi {

namespace {

constexpr std::string_view kAttachmentKey = "gdi.paint";

// What painting keeps with a window. Its lock is never held while the window system is called:
// the window system asks ContainsPoint with its own lock held.
class PaintState : public win::WindowAttachment {
public:
    bool ContainsPoint(POINT p) const override {
        std::lock_guard lock(mutex);
        return !shape || shape->Contains(p);
    }

    mutable std::mutex mutex;
    std::shared_ptr<Bitmap> surface;
    Region update;  // client coordinates
    bool erase = false;
    bool paintPosted = false;
    std::uint64_t paintsBegun = 0;
    int paintsRunning = 0;        // WM_PAINTs sent and not yet returned
    std::optional<Region> shape;  // window coordinates
    std::optional<LayeredAttributes> layered;
};

std::shared_ptr<PaintState> StateOf(HWND hwnd) {
    if (hwnd == 0 || hwnd == win::GetDesktopWindow()) return nullptr;
    if (auto state = win::AttachmentOf<PaintState>(hwnd, kAttachmentKey)) return state;
    static std::mutex creation;
    std::lock_guard lock(creation);
    if (auto state = win::AttachmentOf<PaintState>(hwnd, kAttachmentKey)) return state;
    auto state = std::make_shared<PaintState>();
    return win::AttachToWindow(hwnd, kAttachmentKey, state) ? state : nullptr;
}

// Where the window is and where its client area lies in it.
struct Geometry {
    RECT window;
    POINT clientOrigin;  // in window coordinates
    RECT client;         // {0, 0, width, height}
};

Geometry GeometryOf(HWND hwnd) {
    const RECT window = win::GetWindowRect(hwnd);
    const POINT client = win::ClientToScreen(hwnd, {0, 0});
    return {window, {client.x - window.left, client.y - window.top}, win::GetClientRect(hwnd)};
}

SIZE ScreenSize() {
    const RECT screen = win::GetWindowRect(win::GetDesktopWindow());
    return {screen.width(), screen.height()};
}

void DeliverPaint(HWND hwnd, bool posted);

void PostPaint(HWND hwnd, PaintState& state) {
    win::MSG msg;
    msg.hwnd = hwnd;
    msg.message = WM_PAINT;
    msg.task = std::make_shared<std::function<void()>>([hwnd] { DeliverPaint(hwnd, true); });
    if (win::PostToThread(win::GetWindowThreadProcessId(hwnd).thread, msg)) return;
    std::lock_guard lock(state.mutex);
    state.paintPosted = false;
}

// Adds `area` (client coordinates) to the update region; answers whether a WM_PAINT must be
// posted. The caller holds the state's lock.
bool AddToUpdateLocked(PaintState& state, const Region& area, bool erase) {
    if (area.IsEmpty()) return false;
    state.update.Combine(state.update, area, RGN_OR);
    state.erase = state.erase || erase;
    if (state.paintPosted) return false;
    state.paintPosted = true;
    return true;
}

// The surface, made to match the window's size (up to the screen's) when it does not; a new
// surface keeps what the old one held and is wholly invalid.
std::shared_ptr<Bitmap> SurfaceOf(HWND hwnd, PaintState& state, const Geometry& g) {
    const SIZE screen = ScreenSize();
    const SIZE wanted{std::min(g.window.width(), screen.cx),
                      std::min(g.window.height(), screen.cy)};
    bool post = false;
    std::shared_ptr<Bitmap> surface;
    {
        std::lock_guard lock(state.mutex);
        if (!state.surface || state.surface->size() != wanted) {
            // The frame in the button-face colour, the client area in the window colour, until
            // the window paints.
            auto fresh = std::make_shared<Bitmap>(wanted.cx, wanted.cy,
                                                  colour::GetSysColor(colour::COLOR_BTNFACE));
            fresh->Fill(Offset(g.client, g.clientOrigin.x, g.clientOrigin.y),
                        colour::GetSysColor(colour::COLOR_WINDOW));
            if (state.surface) {
                DC to(fresh);
                const DC from(state.surface);
                to.BitBlt(0, 0, wanted.cx, wanted.cy, from, 0, 0, SRCCOPY);
            }
            state.surface = std::move(fresh);
            post = AddToUpdateLocked(state, Region(g.client), true);
        }
        surface = state.surface;
    }
    if (post) PostPaint(hwnd, state);
    return surface;
}

// The client area less what the window region cuts away, in client coordinates.
Region ClientClip(const PaintState& state, const Geometry& g) {
    Region clip(g.client);
    if (state.shape) {
        Region shape = *state.shape;
        shape.Offset(-g.clientOrigin.x, -g.clientOrigin.y);
        clip.Combine(clip, shape, RGN_AND);
    }
    return clip;
}

void DeliverPaint(HWND hwnd, bool posted) {
    const auto state = win::AttachmentOf<PaintState>(hwnd, kAttachmentKey);
    if (!state) return;
    std::uint64_t begun = 0;
    bool paintRunsElsewhere = false;
    {
        std::lock_guard lock(state->mutex);
        if (posted) state->paintPosted = false;
        if (state->update.IsEmpty()) {
            // The owner may be painting what was invalid just now (its BeginPaint took the
            // update region), so an UpdateWindow from another thread waits for that paint to end.
            paintRunsElsewhere = !posted && state->paintsRunning > 0;
            if (!paintRunsElsewhere) return;
        } else {
            begun = state->paintsBegun;
            ++state->paintsRunning;
        }
    }
    if (paintRunsElsewhere) {
        // The owner handles one message at a time: work sent to it runs once the paint returned.
        const auto owner = win::GetWindowThreadProcessId(hwnd).thread;
        if (owner != win::CurrentThreadId()) win::InvokeOnThread(owner, [] {});
        return;
    }
    try {
        win::SendMessage(hwnd, WM_PAINT, 0, 0);
    } catch (...) {
        std::lock_guard lock(state->mutex);
        --state->paintsRunning;
        throw;
    }
    std::lock_guard lock(state->mutex);
    --state->paintsRunning;
    if (state->paintsBegun != begun) return;
    // The procedure did not paint: the default handling validates, or WM_PAINT would repeat.
    state->update = Region();
    state->erase = false;
}

}  // namespace

std::optional<DC> GetDC(HWND hwnd) {
    if (hwnd == 0 || hwnd == win::GetDesktopWindow()) {
        return DC(std::const_pointer_cast<Bitmap>(ScreenBackground()));
    }
    const auto state = StateOf(hwnd);
    if (!state) return std::nullopt;
    const Geometry g = GeometryOf(hwnd);
    auto surface = SurfaceOf(hwnd, *state, g);
    std::lock_guard lock(state->mutex);
    return DC(std::move(surface), g.clientOrigin, ClientClip(*state, g));
}

std::optional<DC> GetWindowDC(HWND hwnd) {
    if (hwnd == 0 || hwnd == win::GetDesktopWindow()) return GetDC(0);
    const auto state = StateOf(hwnd);
    if (!state) return std::nullopt;
    auto surface = SurfaceOf(hwnd, *state, GeometryOf(hwnd));
    std::lock_guard lock(state->mutex);
    return DC(std::move(surface), {}, state->shape);
}

bool InvalidateRgn(HWND hwnd, const std::optional<Region>& region, bool erase) {
    const auto state = StateOf(hwnd);
    if (!state) return false;
    const Geometry g = GeometryOf(hwnd);
    SurfaceOf(hwnd, *state, g);
    Region area(g.client);
    if (region) area.Combine(area, *region, RGN_AND);
    bool post = false;
    {
        std::lock_guard lock(state->mutex);
        post = AddToUpdateLocked(*state, area, erase);
    }
    if (post) PostPaint(hwnd, *state);
    return true;
}

bool InvalidateRect(HWND hwnd, const std::optional<RECT>& rect, bool erase) {
    return InvalidateRgn(hwnd, rect ? std::optional<Region>(Region(*rect)) : std::nullopt, erase);
}

bool ValidateRect(HWND hwnd, const std::optional<RECT>& rect) {
    const auto state = StateOf(hwnd);
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    if (rect) {
        state->update.Combine(state->update, Region(*rect), RGN_DIFF);
    } else {
        state->update = Region();
    }
    if (state->update.IsEmpty()) state->erase = false;
    return true;
}

Region GetUpdateRgn(HWND hwnd) {
    const auto state = StateOf(hwnd);
    if (!state) return Region();
    std::lock_guard lock(state->mutex);
    return state->update;
}

RECT GetUpdateRect(HWND hwnd) {
    return GetUpdateRgn(hwnd).Box();
}

bool UpdateWindow(HWND hwnd) {
    const auto state = StateOf(hwnd);
    if (!state) return false;
    SurfaceOf(hwnd, *state, GeometryOf(hwnd));
    DeliverPaint(hwnd, false);
    return true;
}

std::optional<DC> BeginPaint(HWND hwnd, PAINTSTRUCT& paint) {
    const auto state = StateOf(hwnd);
    if (!state) return std::nullopt;
    const Geometry g = GeometryOf(hwnd);
    auto surface = SurfaceOf(hwnd, *state, g);
    std::lock_guard lock(state->mutex);
    Region area = ClientClip(*state, g);
    area.Combine(area, state->update, RGN_AND);
    paint.rcPaint = area.Box();
    paint.fErase = state->erase;
    state->update = Region();
    state->erase = false;
    ++state->paintsBegun;
    return DC(std::move(surface), g.clientOrigin, area);
}

void EndPaint(HWND, const PAINTSTRUCT&) {}

bool SetWindowRgn(HWND hwnd, std::optional<Region> region, bool redraw) {
    const auto state = StateOf(hwnd);
    if (!state) return false;
    {
        std::lock_guard lock(state->mutex);
        state->shape = std::move(region);
    }
    if (redraw) InvalidateRect(hwnd, std::nullopt, true);
    return true;
}

std::optional<Region> GetWindowRgn(HWND hwnd) {
    const auto state = StateOf(hwnd);
    if (!state) return std::nullopt;
    std::lock_guard lock(state->mutex);
    return state->shape;
}

bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, std::uint8_t alpha, std::uint32_t flags) {
    if (!(win::GetWindowExStyle(hwnd) & win::WS_EX_LAYERED)) return false;
    const auto state = StateOf(hwnd);
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    state->layered = LayeredAttributes{key, alpha, flags};
    return true;
}

std::optional<LayeredAttributes> GetLayeredWindowAttributes(HWND hwnd) {
    if (!(win::GetWindowExStyle(hwnd) & win::WS_EX_LAYERED)) return std::nullopt;
    const auto state = StateOf(hwnd);
    if (!state) return std::nullopt;
    std::lock_guard lock(state->mutex);
    return state->layered;
}

std::shared_ptr<const Bitmap> WindowSurface(HWND hwnd) {
    const auto state = StateOf(hwnd);
    if (!state) return nullptr;
    return SurfaceOf(hwnd, *state, GeometryOf(hwnd));
}

std::shared_ptr<const Bitmap> ScreenBackground() {
    static std::mutex mutex;
    static std::shared_ptr<Bitmap> background;
    const SIZE size = ScreenSize();
    std::lock_guard lock(mutex);
    if (!background || background->size() != size) {
        background = std::make_shared<Bitmap>(size.cx, size.cy,
                                              colour::GetSysColor(colour::COLOR_BACKGROUND));
    }
    return background;
}

}  // namespace vl::gdi
