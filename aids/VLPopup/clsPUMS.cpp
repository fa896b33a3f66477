/*
 * Keeps the messages that are on screen or waiting, in the order shown, and one timer for them
 * all. Show opens a message's window, appends it to list_ and starts the timer; each tick then
 * places the listed messages from settings_. A closing window reports back through RemoveMessage,
 * which drops the entry and stops the timer when the list is empty. Closing therefore changes
 * list_ under whoever is walking it, so loops that close messages walk a Snapshot and ask Listed
 * before touching one.
 */
#include "aids/VLPopup/clsPUMS.h"

#include <chrono>

#include "aids/VLPopup/modFunctions.h"
#include "platform/base/text.h"
#include "platform/vb/com_member.h"
#include "platform/vb/trap.h"
#include "platform/win/clock.h"

namespace vl::vlpopup {

// Whole milliseconds, used only for differences such as the time since shownAt.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(win::Now().time_since_epoch())
        .count();
}

namespace {

// Handle 1234 gives "1234K", the text get_Item accepts as a key.
std::u16string KeyOf(win::HWND hwnd) {
    return text::FromUtf8(std::to_string(hwnd)) + u"K";
}

}  // namespace

clsPUMS::clsPUMS() {
    // From the default width, once: a later MessageWidth does not move the anchor.
    settings_.xPos = WorkAreaWidth() - settings_.messageWidth;
    settings_.yPos = WorkAreaHeight();
}

clsPUMS::~clsPUMS() {
    vb::ResumeNext next;
    // Messages point back to this manager without owning it, so their windows must close while
    // list_ and timer_ still exist.
    next([&] { CloseAll(); });
    StopTimer();
}

HRESULT clsPUMS::get_Item(VARIANT index, _clsPUM** item) {
    return vb::ComMember(kManagerProgId, [&] {
        if (!item) vb::Raise(vb::kInvalidProcedureCall);
        *item = nullptr;
        const com::Variant& at = static_cast<const com::Variant&>(index);
        const Entry* found = nullptr;
        // The type decides the lookup, by value or by reference: a string is a key even when it
        // holds digits, so "2" does not mean the second message.
        if ((at.type() & ~VT_BYREF) == VT_BSTR) {
            const std::u16string key = at.ToString();
            for (const Entry& e : list_)
                if (text::EqualsNoCase(e.key, key)) found = &e;
            if (!found) vb::Raise(vb::kInvalidProcedureCall);
        } else {
            com::Variant number = at.As(VT_I4);
            if (number.type() != VT_I4) vb::Raise(vb::kTypeMismatch);
            const LONG n = number.ToLong();
            // Positions count from 1: with three messages 3 takes list_[2], while 0 and 4 raise.
            if (n < 1 || n > static_cast<LONG>(list_.size())) vb::Raise(vb::kSubscriptOutOfRange);
            found = &list_[static_cast<std::size_t>(n - 1)];
        }
        _clsPUM* out = found->message.get();
        // The reference handed out belongs to the caller, and outlives the message's removal from
        // the list.
        out->AddRef();
        *item = out;
    });
}

HRESULT clsPUMS::get_Count(LONG* count) {
    return vb::Out(count, static_cast<LONG>(list_.size()));
}

HRESULT clsPUMS::Show(_clsPUM** popUp, VARIANT* result) {
    // Set to empty before anything can fail; Show puts no value in it.
    if (result) VariantInit(result);
    return vb::ComMember(kManagerProgId, [&] {
        if (!popUp || !*popUp) vb::Raise(vb::kObjectVariableNotSet);
        com::ComPtr<IPopupMessage> mine;
        // Only this module's own class answers this interface; another object behind _clsPUM is
        // refused instead of being cast.
        if (FAILED((*popUp)->QueryInterface(IID_IPopupMessage, mine.put_void())))
            vb::Raise(vb::kTypeMismatch);
        const com::ComPtr<clsPUM> message(&mine->Self());
        // Showing a message that is on screen (or waiting) withdraws it.
        if (message->Visible()) {
            // This only sets the request. The entry stays in the list until a tick has shrunk the
            // message and unloaded its window.
            message->ClosePopUp();
            return;
        }
        // The window comes first, because the list key is made from its handle; if opening throws,
        // nothing has been listed.
        message->OpenWindow(*this);
        list_.push_back({KeyOf(message->PopupHwnd()), message});
        StartTimer();
    });
}

HRESULT clsPUMS::put_PopUpDirection(vbPopUpDirection value) {
    return vb::ComMember(kManagerProgId, [&] {
        // The placement is defined for the four directions only.
        if (value < vbPopUp || value > vbPopRight) vb::Raise(vb::kInvalidPropertyValue);
        settings_.direction = value;
    });
}
HRESULT clsPUMS::get_PopUpDirection(vbPopUpDirection* value) {
    return vb::Out(value, settings_.direction);
}

HRESULT clsPUMS::put_ShowDelay(LONG value) {
    // Milliseconds, counted from the moment a message reaches full size.
    settings_.showDelay = value;
    return S_OK;
}
HRESULT clsPUMS::get_ShowDelay(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.showDelay));
}

HRESULT clsPUMS::put_ScrollDelay(LONG value) {
    return vb::ComMember(kManagerProgId, [&] {
        if (value == settings_.scrollDelay) return;
        settings_.scrollDelay = value;
        // The interval is fixed when the timer starts, and StartTimer leaves a running timer
        // alone, so a new delay needs the stop first.
        if (timer_.Running()) {
            StopTimer();
            StartTimer();
        }
    });
}
HRESULT clsPUMS::get_ScrollDelay(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.scrollDelay));
}

HRESULT clsPUMS::put_MovementIndex(LONG value) {
    // Percent per tick: 30 takes a message through 30, 60, 90 and 100, then back through 70, 40,
    // 10 and 0, as the tick clamps both ends.
    settings_.movementIndex = value;
    return S_OK;
}
HRESULT clsPUMS::get_MovementIndex(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.movementIndex));
}

HRESULT clsPUMS::put_MessageWidth(LONG value) {
    settings_.messageWidth = value;
    return S_OK;
}
HRESULT clsPUMS::get_MessageWidth(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.messageWidth));
}

HRESULT clsPUMS::put_MessageHeight(LONG value) {
    // The tick copies the settings when it begins, so a new size reaches messages already on
    // screen at the next tick.
    settings_.messageHeight = value;
    return S_OK;
}
HRESULT clsPUMS::get_MessageHeight(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.messageHeight));
}

HRESULT clsPUMS::put_XPos(LONG value) {
    // In twips. For up and down this is the left side of each message; for left and right it is
    // the edge where the row starts, and yPos swaps roles with it.
    settings_.xPos = value;
    return S_OK;
}
HRESULT clsPUMS::get_XPos(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.xPos));
}

HRESULT clsPUMS::put_YPos(LONG value) {
    settings_.yPos = value;
    return S_OK;
}
HRESULT clsPUMS::get_YPos(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.yPos));
}

HRESULT clsPUMS::put_ParentHandle(LONG value) {
    // A window gets its parent when it is opened, so a change does not move open ones, though the
    // tick measures the room by the new parent at once.
    settings_.parentHandle = value;
    return S_OK;
}
HRESULT clsPUMS::get_ParentHandle(LONG* value) {
    return vb::Out(value, static_cast<LONG>(settings_.parentHandle));
}

HRESULT clsPUMS::put_AllowFading(VARIANT_BOOL value) {
    settings_.allowFading = value != 0;
    return S_OK;
}
HRESULT clsPUMS::get_AllowFading(VARIANT_BOOL* value) {
    return vb::OutBool(value, settings_.allowFading);
}

void clsPUMS::RemoveMessage(clsPUM& message) {
    // The entry under the message's key: found by the message itself, whose window is going.
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->message.get() == &message) {
            // The entry's reference goes after the list has changed: it may be the last one.
            const com::ComPtr<clsPUM> leaving = std::move(it->message);
            list_.erase(it);
            break;
        }
    }
    // This can happen inside a tick, when the last message has shrunk away; the next Show starts
    // the timer again.
    if (list_.empty()) StopTimer();
}

void clsPUMS::NotifyClicked(clsPUM& message) {
    // The event's handler may release this manager (the main program drops its manager when a
    // notice is clicked); it lives on until the close below is done.
    const com::ComPtr<clsPUMS> keep(this);
    IDispatch* item = static_cast<_clsPUM*>(&message);
    events_.FireDispatch(DISPID_PopupMessageClicked, {com::Variant::ByRef(VT_DISPATCH, &item)});
    // A click dismisses the whole list, not just the clicked message, and at once, without the
    // shrinking steps.
    CloseAll();
}

void clsPUMS::CloseAll() {
    // Each close erases from list_, hence the copy; Listed skips messages that left during an
    // earlier close.
    for (const com::ComPtr<clsPUM>& message : Snapshot())
        if (Listed(*message)) message->CloseWindow();
}

void clsPUMS::StartTimer() {
    // Later messages join the running timer, so showing one does not delay the tick already due.
    if (timer_.Running()) return;
    if (!timer_.Start(static_cast<std::int32_t>(settings_.scrollDelay)))
        vb::Raise(vb::kOutOfMemory);
}

void clsPUMS::StopTimer() {
    timer_.Stop();
}

// The copied references also keep each message alive through the caller's loop after its entry is
// gone.
std::vector<com::ComPtr<clsPUM>> clsPUMS::Snapshot() const {
    std::vector<com::ComPtr<clsPUM>> messages;
    messages.reserve(list_.size());
    for (const Entry& e : list_)
        messages.push_back(e.message);
    return messages;
}

// Compares addresses, which is reliable while the caller holds a reference, as the Snapshot loops
// do.
bool clsPUMS::Listed(const clsPUM& message) const {
    for (const Entry& e : list_)
        if (e.message.get() == &message) return true;
    return false;
}

HRESULT CreateClsPUMS(REFIID iid, void** object) {
    return com::CreateInstance<clsPUMS>(iid, object);
}

}  // namespace vl::vlpopup
