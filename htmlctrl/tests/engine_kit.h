// What the reading engine's tests share: a model browser showing a page, the settings the
// engine reads, and the browser's selection as text.
#pragma once

#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"

namespace vl::htmlctrl::testing {

class EngineTest : public ControlTest {
protected:
    void SetUp() override;
    // The shipped settings with form fields read on and equations recognised by their inner
    // tags (a word range inside an equation shows only those).
    static std::string Settings();

    Page Show(std::string_view html);
    win::HWND window() const { return browser.documentWindow(); }
    static std::string Markup(const Page& page);
    // The browser's selection, "<none>" when it cannot be read.
    static std::string SelectionText(const Page& page);
    // The selection is the engine's page word n (placeholders select nothing new).
    static void ExpectSelectedWord(const qlEngine& engine, const Page& page, long n);

    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Engine", {0, 0, 800, 600}};
};

}  // namespace vl::htmlctrl::testing
