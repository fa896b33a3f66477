// clsPUMS, the pop-up manager: its settings, the ordered list of its messages (keyed by window
// handle and "K"), the timer that animates them, and the PopupMessageClicked event. One tick of
// the animation is AnimateMessages (AnimateMessages.cpp). Everything runs on the thread that
// created the manager.
#pragma once

#include <string>
#include <vector>

#include "aids/VLPopup/TickTimer.h"
#include "aids/VLPopup/clsPUM.h"
#include "platform/com/connection_point.h"

namespace vl::vlpopup {

inline constexpr std::u16string_view kManagerProgId = u"VLPopup.clsPUMS";

struct ManagerSettings {
    vbPopUpDirection direction = vbPopUp;
    long showDelay = 3000;      // ms a fully grown message stays
    long scrollDelay = 30;      // ms between ticks
    long movementIndex = 5;     // percentage points per tick
    long messageWidth = 2500;   // twips, outer
    long messageHeight = 1900;  // twips, outer
    long xPos = 0, yPos = 0;    // the anchor, twips
    long parentHandle = 0;
    bool allowFading = false;
};

class clsPUMS final : public com::Object<com::Dual<_clsPUMS>, com::ConnectionPointContainer> {
public:
    clsPUMS();
    ~clsPUMS() override;

    HRESULT get_Item(VARIANT index, _clsPUM** item) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT Show(_clsPUM** popUp, VARIANT* result) override;
    HRESULT put_PopUpDirection(vbPopUpDirection value) override;
    HRESULT get_PopUpDirection(vbPopUpDirection* value) override;
    HRESULT put_ShowDelay(LONG value) override;
    HRESULT get_ShowDelay(LONG* value) override;
    HRESULT put_ScrollDelay(LONG value) override;
    HRESULT get_ScrollDelay(LONG* value) override;
    HRESULT put_MovementIndex(LONG value) override;
    HRESULT get_MovementIndex(LONG* value) override;
    HRESULT put_MessageWidth(LONG value) override;
    HRESULT get_MessageWidth(LONG* value) override;
    HRESULT put_MessageHeight(LONG value) override;
    HRESULT get_MessageHeight(LONG* value) override;
    HRESULT put_XPos(LONG value) override;
    HRESULT get_XPos(LONG* value) override;
    HRESULT put_YPos(LONG value) override;
    HRESULT get_YPos(LONG* value) override;
    HRESULT put_ParentHandle(LONG value) override;
    HRESULT get_ParentHandle(LONG* value) override;
    HRESULT put_AllowFading(VARIANT_BOOL value) override;
    HRESULT get_AllowFading(VARIANT_BOOL* value) override;

    // What the messages call on the manager that showed them.
    const ManagerSettings& Settings() const { return settings_; }
    // Takes the message out of the list; the timer stops when the list is empty.
    void RemoveMessage(clsPUM& message);
    // Raises PopupMessageClicked with the message, then closes every message.
    void NotifyClicked(clsPUM& message);
    // Unloads every message's window (each unload takes its message out of the list).
    void CloseAll();

    // One tick of the animation.
    void AnimateMessages();
    bool TimerRunning() const { return timer_.Running(); }

private:
    struct Entry {
        std::u16string key;
        com::ComPtr<clsPUM> message;
    };
    void StartTimer();
    void StopTimer();
    // The messages as they are now, each held, so that a step may change the list.
    std::vector<com::ComPtr<clsPUM>> Snapshot() const;
    bool Listed(const clsPUM& message) const;

    std::vector<Entry> list_;
    ManagerSettings settings_;
    TickTimer timer_{[this] { AnimateMessages(); }};
    com::ConnectionPoint events_{*this, IID___clsPUMS};
};

HRESULT CreateClsPUMS(REFIID iid, void** object);

// The monotonic millisecond clock of the animation: 64 bits, on the layer's clock, so it never
// wraps while the system runs.
std::int64_t Now();

}  // namespace vl::vlpopup
