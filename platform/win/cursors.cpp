/*
 * Maps cursor and icon handles to shared, immutable pictures, in one table guarded by one mutex.
 * Handles made by callers and system cursors sit in separate maps, and the bits of a handle tell
 * which one to search. A system handle is computed from its id and stays the same while the
 * picture behind it changes. Members ending in Locked expect the caller to hold the mutex, and
 * public functions take it once, since it is not recursive.
 */
#include "platform/win/cursors.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/base/text.h"
#include "platform/win/last_error.h"

namespace vl::win {
namespace {

constexpr std::uint32_t kSystemIds[] = {
    OCR_NORMAL, OCR_IBEAM,  OCR_WAIT,    OCR_CROSS, OCR_UP,   OCR_SIZENWSE,    OCR_SIZENESW,
    OCR_SIZEWE, OCR_SIZENS, OCR_SIZEALL, OCR_NO,    OCR_HAND, OCR_APPSTARTING,
};
// A system cursor's handle: fixed, and apart from the handles new cursors get.
constexpr HCURSOR kSystemHandleBase = 0x00100000;
constexpr HCURSOR SystemHandle(std::uint32_t id) {
    return kSystemHandleBase | id;
}

bool IsSystemId(std::uint32_t id) {
    for (const auto known : kSystemIds)
        if (known == id) return true;
    return false;
}

// The hot spot is the top left corner for the arrows, the centre (16, 16) of the 32 by 32 picture
// by default. `pixels` stays empty, so the size check of CreateCursorFromImage does not hold for
// these pictures.
CursorImagePtr StandardImage(std::uint32_t id) {
    auto image = std::make_shared<CursorImage>();
    image->source = u"system:" + text::FromUtf8(std::to_string(id));
    image->width = image->height = 32;
    switch (id) {
        case OCR_NORMAL:
        case OCR_APPSTARTING:
            image->hotSpot = {0, 0};
            break;
        case OCR_HAND:
            image->hotSpot = {5, 0};
            break;
        default:
            image->hotSpot = {16, 16};
            break;
    }
    return image;
}

struct CursorTable {
    std::mutex mutex;
    std::unordered_map<HCURSOR, CursorImagePtr> handles;  // cursors and icons made by callers
    std::map<std::uint32_t, CursorImagePtr> system;
    HCURSOR next = 0x00200001;

    CursorTable() { ResetLocked(); }
    // Assigns over each system entry, so replaced pictures go, while callers' handles and `next`
    // are untouched. The constructor needs no lock: no other thread can reach the table until it
    // is built.
    void ResetLocked() {
        for (const auto id : kSystemIds)
            system[id] = StandardImage(id);
    }
    CursorImagePtr FindLocked(HCURSOR handle) const {
        // The high half marks a system handle, the low half is its id: OCR_NORMAL is 32512 or
        // 0x7F00, so its handle is 0x00107F00. This works because the ids fit in 16 bits.
        if ((handle & ~0xFFFFu) == kSystemHandleBase) {
            const auto it = system.find(handle & 0xFFFFu);
            return it == system.end() ? nullptr : it->second;
        }
        const auto it = handles.find(handle);
        return it == handles.end() ? nullptr : it->second;
    }
    HCURSOR AddLocked(CursorImagePtr image) {
        const HCURSOR handle = next;
        // Steps of 2 from an odd start keep handles odd (0x00200001, 0x00200003), so none equals
        // 0, the failure answer. Destroyed handles are not put back for reuse.
        next += 2;
        handles.emplace(handle, std::move(image));
        return handle;
    }
};

CursorTable& Cursors() {
    static CursorTable* table = new CursorTable;  // threads may outlive static destruction
    return *table;
}

std::atomic<int> gScreenMousePointer{kMousePointerDefault};

bool DestroyCursorHandle(HCURSOR handle) {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    // Answers true without erasing anything, so callers may destroy whatever LoadCursor gave them.
    if ((handle & ~0xFFFFu) == kSystemHandleBase && table.system.contains(handle & 0xFFFFu))
        return true;
    if (table.handles.erase(handle)) return true;
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return false;
}

}  // namespace

HCURSOR LoadCursor(std::uint32_t id) {
    if (!IsSystemId(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return SystemHandle(id);
}

HCURSOR CreateCursorFromImage(CursorImage image) {
    // Negative sizes must be refused before the multiplication: converted to std::size_t, -1 times
    // -1 wraps to 1 and would match a single pixel. A size of 0 with no pixels passes.
    if (image.width < 0 || image.height < 0 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    return table.AddLocked(std::make_shared<const CursorImage>(std::move(image)));
}

HICON CopyIcon(HICON icon) {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    auto image = table.FindLocked(icon);
    if (!image) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return 0;
    }
    return table.AddLocked(std::move(image));
}

bool DestroyCursor(HCURSOR cursor) {
    return DestroyCursorHandle(cursor);
}

bool DestroyIcon(HICON icon) {
    return DestroyCursorHandle(icon);
}

bool SetSystemCursor(HCURSOR cursor, std::uint32_t id) {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    if (!IsSystemId(id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Looked up before anything changes, so a bad handle leaves both maps as they were. This
    // shared pointer also keeps the picture alive when the handle goes. Given the handle of
    // another system cursor, both ids then show the same picture.
    auto image = table.FindLocked(cursor);
    if (!image) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return false;
    }
    table.system[id] = std::move(image);
    table.handles.erase(cursor);  // a system cursor's own handle is not in this map: it stays
    return true;
}

CursorImagePtr CursorImageOf(HCURSOR cursor) {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    return table.FindLocked(cursor);
}

int ScreenMousePointer() {
    return gScreenMousePointer;
}

void SetScreenMousePointer(int pointer) {
    gScreenMousePointer = pointer;
}

CursorImagePtr model::SystemCursor(std::uint32_t id) {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    const auto it = table.system.find(id);
    return it == table.system.end() ? nullptr : it->second;
}

std::map<std::uint32_t, CursorImagePtr> model::SystemCursors() {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    // Copied under the lock, so the caller's map does not follow later changes; the pictures
    // themselves are shared.
    return table.system;
}

void model::ResetSystemCursors() {
    auto& table = Cursors();
    std::lock_guard lock(table.mutex);
    table.ResetLocked();
    gScreenMousePointer = kMousePointerDefault;
}

}  // namespace vl::win
