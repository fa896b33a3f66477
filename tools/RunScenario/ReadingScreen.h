// The run scenario's screen: the text being read, shown as a page in a browser window of the
// model desktop, and the whole screen saved as a picture after the reading, so that a person can
// see what the desktop showed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/program.h"
#include "platform/gdi/objects.h"

namespace vl::run {

class ReadingScreen {
public:
    // Opens the browser, its page showing `words`, and waits until it has painted.
    explicit ReadingScreen(const std::vector<std::u16string>& words);

    // The screen as a PNG file; false when it cannot be written.
    bool Save(const std::filesystem::path& path) const;

private:
    desktop::model::Program browser_;
};

// The words set in lines no wider than `width` pixels in `font` (a word wider than that has a
// line of its own), separated by single blanks.
std::vector<std::u16string> WrapWords(const std::vector<std::u16string>& words,
                                      const gdi::Font& font, int width);

}  // namespace vl::run
