// Doubles that do more than record and answer: those whose windows the program looks for, the
// tray icon, the URL finder over the model browsers, the PDF monitor's browser-back key and the
// pop-up menu that stays open for a while.
#pragma once

#include <string>

#include "app/doubles/RecordingDouble.h"
#include "platform/win/message_types.h"
#include "platform/win/window.h"

namespace vl::doubles {

// A top-level window of the double's own, with a title, for the program to find; it goes with
// the double.
class TitledWindow {
public:
    explicit TitledWindow(std::u16string_view title, bool visible = false,
                          win::WindowProc proc = nullptr);
    win::HWND get() const { return window_.get(); }
    void Show(bool visible);
    bool Visible() const;

private:
    win::ScopedWindow window_;
};

// A title from the program folder's VL6LocaleSettings.ini, section WindowTitles ("X" when
// missing), followed by four blanks: the translator's ("1") and the dictionary's ("2").
std::u16string LocalisedWindowTitle(std::u16string_view key);

// Windows made with the object: "Vocaline 6 Toolbar" (shown by showBar, hidden by HideBar and
// SetShow False), "Vocaline Text Reader" (shown while the object lives), "Vocaline PDF host".
class ToolbarDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    TitledWindow window_{u"Vocaline 6 Toolbar"};
};

class ShowFormDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

private:
    TitledWindow window_{u"Vocaline Text Reader", /*visible=*/true};
};

// Also: StopFFNav posts the browser-back key to the window it is given.
class PdfWatchDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    TitledWindow window_{u"Vocaline PDF host"};
};

// The translator's window is shown by doLookup; GetWindowHwnd and IsTransShowing answer from it
// unless the script says otherwise.
class TranslatorDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    TitledWindow window_{LocalisedWindowTitle(u"1")};
};

// The toolbar's dictionary: DoLookup shows its window.
class DictionaryClassDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    TitledWindow window_{LocalisedWindowTitle(u"2")};
};

// The menu's dictionary: EnableForm shows its window and raises FormShown with its handle;
// IsVisible answers from it unless scripted.
class DictDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    TitledWindow window_{u"Definition"};
};

// The tray control: show puts a real icon (the file named by icon) into the notification area,
// hide takes it away, setText and balloon change it; the icon's double click, right click and
// balloon click raise leftdbclick, rightclick and balloonClick.
class TrayDouble : public RecordingDouble {
public:
    explicit TrayDouble(const DoubleDefinition& definition);
    ~TrayDouble() override;

    static constexpr UINT kCallbackMessage = win::WM_USER + 123;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    win::LRESULT Notified(win::LPARAM notification);
    TitledWindow window_;
    std::u16string iconFile_;
    bool shown_ = false;
};

// The URL finder: unless scripted, getUrl answers the address of the model browser whose frame
// holds the window; getNumUrls 0 and getUrlN "".
class LinkscoutDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;
};

// The pop-up menu. Its items are numbered in the order added. ShowTray and ShowAt open a real
// window at the point and keep it open for the script's "OpenMs" milliseconds (0 when none)
// while the thread's messages are pumped, so timers tick; they raise ItemHighlight for each item
// of the script's "Path" (a list such as "1,3"), then Click for the chosen item (the member's
// scripted answer) and return it. An item outside the menu gives 0 and no Click.
class MenuDouble : public RecordingDouble {
public:
    using RecordingDouble::RecordingDouble;

protected:
    void Act(std::u16string_view member, std::vector<com::Variant>& args,
             std::optional<std::u16string>& answer) override;

private:
    std::vector<std::u16string> captions_;
};

}  // namespace vl::doubles
