#include "platform/desktop/screen_image.h"

#include <memory>
#include <vector>

#include "platform/desktop/screen.h"
#include "platform/gdi/compositor.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop {

namespace {

using gdi::Bitmap;
using gdi::Layer;
using gdi::Region;

win::POINT TopLeft(const win::RECT& r) {
    return {r.left, r.top};
}

// The window's surface with its visible children laid over it, each cut to the window's client
// area and to its own region.
std::shared_ptr<const Bitmap> RenderTree(win::HWND hwnd) {
    auto surface = gdi::WindowSurface(hwnd);
    if (!surface) return nullptr;
    std::vector<win::HWND> children;  // from the bottom of the z-order up
    for (win::HWND c = win::GetWindow(hwnd, win::GW_CHILD); c;
         c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        if (win::IsWindowVisible(c)) children.insert(children.begin(), c);
    }
    if (children.empty()) return surface;

    const win::RECT window = win::GetWindowRect(hwnd);
    const win::POINT client = win::ClientToScreen(hwnd, {0, 0});
    const win::RECT clientArea =
        gdi::Offset(win::GetClientRect(hwnd), client.x - window.left, client.y - window.top);
    std::vector<Layer> layers;
    for (win::HWND child : children) {
        const win::RECT rect = win::GetWindowRect(child);
        const win::POINT at{rect.left - window.left, rect.top - window.top};
        Region shape(gdi::Offset(clientArea, -at.x, -at.y));
        if (const auto own = gdi::GetWindowRgn(child)) shape.Combine(shape, *own, gdi::RGN_AND);
        layers.push_back({RenderTree(child), at, std::move(shape)});
    }
    auto canvas = std::make_shared<Bitmap>(surface->Clone());
    gdi::Compose(*canvas, layers);
    return canvas;
}

}  // namespace

Bitmap RenderScreen() {
    Bitmap screen = gdi::ScreenBackground()->Clone();
    std::vector<win::HWND> windows;  // from the bottom of the z-order up
    win::EnumWindows([&](win::HWND hwnd) {
        if (win::IsWindowVisible(hwnd)) windows.insert(windows.begin(), hwnd);
        return true;
    });
    std::vector<Layer> layers;
    for (win::HWND hwnd : windows) {
        Layer layer{RenderTree(hwnd), TopLeft(win::GetWindowRect(hwnd)), gdi::GetWindowRgn(hwnd)};
        if (win::GetWindowExStyle(hwnd) & win::WS_EX_LAYERED) {
            const auto attributes = gdi::GetLayeredWindowAttributes(hwnd);
            if (!attributes) continue;
            if (attributes->flags & gdi::LWA_ALPHA) layer.alpha = attributes->alpha;
            if (attributes->flags & gdi::LWA_COLORKEY) layer.colourKey = attributes->key;
        }
        layers.push_back(std::move(layer));
    }
    gdi::Compose(screen, layers);
    return screen;
}

Bitmap RenderWindow(win::HWND hwnd) {
    const auto tree = RenderTree(hwnd);
    return tree ? tree->Clone() : Bitmap(0, 0);
}

bool SaveScreenAsPng(const std::filesystem::path& path) {
    return RenderScreen().SaveAsPng(path);
}

bool SaveWindowAsPng(win::HWND hwnd, const std::filesystem::path& path) {
    return win::IsWindow(hwnd) && RenderWindow(hwnd).SaveAsPng(path);
}

}  // namespace vl::desktop
