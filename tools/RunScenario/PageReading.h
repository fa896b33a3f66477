// The run scenario's page mode: a shipped page in a browser window of the model desktop, the
// registered HTML highlight control started from a point over the first text the window shows
// (html/browser/reading_place.h) as the main program starts it, the unit's words spoken by the
// speech manager, and each word event handed to the control's `highlightWord` on the control's
// thread (all but the end, which would remove the word highlight); afterwards the browser window is
// saved as a picture with the last word still highlighted.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tools/RunScenario/ReadAloud.h"

namespace vl::run {

// The page the scenario reads.
constexpr const char* kShippedPage = "Sample.html";

struct PageReadingOptions {
    std::filesystem::path page;
    std::filesystem::path picture;  // the browser window as a PNG file
    // The speech settings; its words are the unit's and its onEvent is not used.
    ReadAloudOptions speech;
    // The unit's text once the control has made it.
    std::function<void(const std::u16string&)> onUnit;
    // Every word event once the control has highlighted it: the word's page text ("" for the
    // start and end events).
    std::function<void(const WordEvent&, const std::u16string& word)> onWord;
    // The page's selection after the speech: the last word, as the control selected it.
    std::function<void(const std::u16string&)> onSelection;
};

// False with `error` filled when a step fails, and when no word of the page was spoken.
bool ReadPage(const PageReadingOptions& options, std::string* error);

}  // namespace vl::run
