// What the reading engine's tests share: a model browser showing a page, the settings the
// engine reads, and the browser's selection as text.
#pragma once

#include <optional>
#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/win/clock.h"

namespace vl::htmlctrl::testing {

// The engine with the members its host sets through other paths open to the tests.
class OpenEngine : public qlEngine {
public:
    using qlEngine::m_hover;
    using qlEngine::m_hwCurrent;
    using qlEngine::m_speakInfo;
    // The unit becomes the element's text, as reading from a window makes it, and its speech
    // text is made.
    void readElement(const ElementPtr& element, win::HWND window, long code = TXTCODE_RANGE);
};

class EngineTest : public ControlTest {
protected:
    void SetUp() override;
    // The shipped settings with form fields read on (unless `forms` is false) and equations
    // recognised by their inner tags (a word range inside an equation shows only those).
    static std::string Settings(bool forms = true);

    Page Show(std::string_view html);
    win::HWND window() const { return browser.documentWindow(); }
    static std::string Markup(const Page& page);
    // The browser's selection, "<none>" when it cannot be read.
    static std::string SelectionText(const Page& page);
    // The selection is the engine's page word n (placeholders select nothing new).
    static void ExpectSelectedWord(const qlEngine& engine, const Page& page, long n);

    // Time stands still: a document request to the browser's thread (1000 ms on the layer clock)
    // ends by the browser's answer, however long a loaded machine keeps that thread from
    // running, and never by its time-out (BrowserWindows asserts what the time-out does). A test
    // that waits on another process resets it: such a wait is bounded on the real clock.
    std::optional<win::ScopedVirtualClock> stillClock{std::in_place};
    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Engine", {0, 0, 800, 600}};
};

}  // namespace vl::htmlctrl::testing
