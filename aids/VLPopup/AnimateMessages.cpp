// One tick of the animation: each message that is not dragged away grows, waits or shrinks by
// MovementIndex, is placed along the edge after the ones before it, and is closed once it has
// shrunk back; messages beyond what fits between the anchor and the far side wait.
#include <algorithm>
#include <cmath>

#include "aids/VLPopup/clsPUMS.h"
#include "aids/VLPopup/modFunctions.h"
#include "aids/VLPopup/modSound.h"
#include "platform/base/text.h"
#include "platform/vb/error.h"
#include "platform/win/debug_output.h"

namespace vl::vlpopup {

namespace {

bool GrowsVertically(vbPopUpDirection direction) {
    return direction == vbPopUp || direction == vbPopDown;
}

// How many whole messages fit between the anchor and the far side (0: no limit).
long FitCount(const ManagerSettings& s) {
    const auto quotient = [](long room, long size) { return size > 0 ? room / size : 0; };
    const auto parent = static_cast<win::HWND>(s.parentHandle);
    switch (s.direction) {
        case vbPopUp:
            return quotient(s.yPos, s.messageHeight);
        case vbPopDown:
            return quotient(ParentHeight(parent) - s.yPos, s.messageHeight);
        case vbPopLeft:
            return quotient(s.xPos, s.messageWidth);
        case vbPopRight:
            return quotient(ParentWidth(parent) - s.xPos, s.messageWidth);
    }
    return 0;
}

// The message's extent moved by one step, then clamped.
void Advance(clsPUM& message, const ManagerSettings& s, std::int64_t now) {
    PopupState& st = message.State();
    const bool shown = st.extent == 100 && !st.closeRequested;
    if (shown && IsMouseOver(message.PopupHwnd())) {
        // The pointer holds the message, and leaves it at least half the display time.
        const double half = s.showDelay / 2.0;
        if (static_cast<double>(now - st.shownAt) > half)
            st.shownAt = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(now) - half));
    } else if (shown) {
        const bool held = (message.ProgressBar() && message.Value() < 100) || message.Sticky();
        if (now - st.shownAt > s.showDelay && !held) st.extent -= s.movementIndex;
    } else if (st.closeRequested || st.fullyShown) {
        if (st.extent > 0) st.extent -= s.movementIndex;
    } else {
        if (st.extent == 0) PlayWave(message.WavFile());
        st.extent += s.movementIndex;
    }

    if (st.closeRequested || st.fullyShown) {
        st.extent = std::max(st.extent, 0L);
    } else if (st.extent >= 100) {
        st.extent = 100;
        st.fullyShown = true;
        st.shownAt = now;  // the display time counts from here
    }
}

// Places the message's window at `edge` and moves the edge past it.
void Place(clsPUM& message, const ManagerSettings& s, long& edge) {
    const bool vertical = GrowsVertically(s.direction);
    const long full = vertical ? s.messageHeight : s.messageWidth;
    auto size = static_cast<long>(std::nearbyint(message.State().extent / 100.0 * full));
    size -= size % (vertical ? TwipsPerPixelY() : TwipsPerPixelX());
    const long at = edge;
    switch (s.direction) {
        case vbPopUp:
            edge -= size;
            message.PlaceWindow(s.xPos, at - size, s.messageWidth, size);
            break;
        case vbPopDown:
            edge += size;
            message.PlaceWindow(s.xPos, at, s.messageWidth, size);
            break;
        case vbPopLeft:
            edge -= size;
            message.PlaceWindow(at - size, s.yPos, size, s.messageHeight);
            break;
        case vbPopRight:
            edge += size;
            message.PlaceWindow(at, s.yPos, size, s.messageHeight);
            break;
    }
}

// A step that failed is told to the debugger's output; the other messages and the timer go on.
void ReportFailure(std::u16string_view what) {
    const vb::ErrorInfo error = vb::CurrentErrorInfo();
    win::OutputDebugString(u"VLPopup: " + std::u16string(what) + u" failed: error " +
                           text::FromUtf8(std::to_string(error.number)) + u" " + error.description);
}

}  // namespace

void clsPUMS::AnimateMessages() {
    // The tick may close the last message, whose handlers could end the manager's last holder.
    const com::ComPtr<clsPUMS> keep(this);
    const ManagerSettings s = settings_;
    const std::int64_t now = Now();
    const long limit = std::min(FitCount(s), static_cast<long>(list_.size()));
    const bool vertical = GrowsVertically(s.direction);
    long edge = vertical ? s.yPos : s.xPos;
    edge -= edge % (vertical ? TwipsPerPixelY() : TwipsPerPixelX());

    long n = 0;
    for (const com::ComPtr<clsPUM>& message : Snapshot()) {
        if (!Listed(*message) || message->Disconnected()) continue;
        ++n;
        try {
            Advance(*message, s, now);
            Place(*message, s, edge);
            if (message->ReadyToUnload()) message->CloseWindow();
        } catch (...) {
            ReportFailure(u"a message's animation step");
        }
        if (n == limit) break;
    }
    if (s.allowFading) {
        for (const com::ComPtr<clsPUM>& message : Snapshot()) {
            try {
                message->ApplyFade();
            } catch (...) {
                ReportFailure(u"a message's fade");
            }
        }
    }
    if (n == 0) StopTimer();
}

}  // namespace vl::vlpopup
