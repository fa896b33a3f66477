#include "platform/desktop/shell_windows.h"

#include <mutex>
#include <vector>

#include "platform/win/window.h"
#include "platform/win/window_attachment.h"

namespace vl::desktop {
namespace {

// Attached to a frame while it is in the collection: the window system lets it go when the frame
// is destroyed. A frame's handle alone cannot tell, since another window may get the same handle
// later (a test's fresh machine root starts the handles again).
class InCollection final : public win::WindowAttachment {};
constexpr std::string_view kInCollection = "desktop.shell_window";

struct Entry {
    win::HWND frame = 0;
    std::weak_ptr<InCollection> alive;
    win::HWND titleWindow = 0;
    std::function<std::u16string()> locationURL;
    std::shared_ptr<OfficeDocument> document;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;  // in the order the windows were opened

    // The open windows, after dropping those whose frame is gone.
    std::vector<Entry> Open() {
        std::lock_guard lock(mutex);
        DropClosedLocked();
        return entries;
    }
    void DropClosedLocked() {
        std::erase_if(entries,
                      [](const Entry& e) { return e.alive.expired() || !win::IsWindow(e.frame); });
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

long ShellWindows::Count() const {
    return static_cast<long>(TheRegistry().Open().size());
}

std::optional<ShellWindow> ShellWindows::Item(long index) const {
    const auto open = TheRegistry().Open();
    if (index < 0 || static_cast<std::size_t>(index) >= open.size()) return std::nullopt;
    const Entry& entry = open[static_cast<std::size_t>(index)];
    // The address is read outside the registry's lock: the source takes the browser's own.
    return ShellWindow{.hwnd = entry.frame,
                       .LocationURL = entry.locationURL ? entry.locationURL() : std::u16string(),
                       .LocationName = win::GetWindowText(entry.titleWindow),
                       .Document = entry.document};
}

namespace model {

void AddShellWindow(win::HWND frame, win::HWND titleWindow) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.DropClosedLocked();
    for (const Entry& e : registry.entries)
        if (e.frame == frame) return;
    auto alive = std::make_shared<InCollection>();
    if (!win::AttachToWindow(frame, kInCollection, alive)) return;  // no window of this desktop
    registry.entries.push_back({frame, alive, titleWindow, nullptr, nullptr});
}

void SetShellWindowLocation(win::HWND frame, std::function<std::u16string()> locationURL) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.DropClosedLocked();
    for (Entry& e : registry.entries)
        if (e.frame == frame) e.locationURL = std::move(locationURL);
}

void SetShellWindowDocument(win::HWND frame, std::shared_ptr<OfficeDocument> document) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.DropClosedLocked();
    for (Entry& e : registry.entries)
        if (e.frame == frame) e.document = document;
}

}  // namespace model
}  // namespace vl::desktop
