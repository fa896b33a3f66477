#include "settings/Config/clsGran.h"

#include <limits>

#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "settings/Config/clsINI.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

// Rule numbers are 16-bit: counting past the last one overflows.
void Next(std::int16_t& n) {
    if (n == std::numeric_limits<std::int16_t>::max()) vb::Raise(vb::kOverflow);
    ++n;
}

std::u16string Read(clsINI& reader, std::u16string_view prefix, std::int16_t n) {
    reader.Key(std::u16string(prefix) + vb::CStr(std::int64_t(n)));
    return reader.ReadINISettings().value_or(u"0");
}

// The number of the first rule of the series (prefix 1, prefix 2, ... up to the first empty one)
// whose piece, its asterisks left out, the address contains; 0 when none does.
std::int16_t FirstMatchingRule(clsINI& reader, std::u16string_view prefix,
                               std::u16string_view url) {
    for (std::int16_t n = 1;; Next(n)) {
        const auto rule = Read(reader, prefix, n);
        if (rule.empty()) return 0;
        if (vb::InStr(url, vb::Replace(rule, u"*", u"")) > 0) return n;
    }
}

}  // namespace

bool clsGran::GranRules() {
    bool answer = false;
    return vb::OnErrorGoTo(
        [&] {
            clsINI reader;
            reader.ININame(FileIn(folder_, u"gran.ini"));
            reader.Section(id_ + u"-Include");
            const std::int16_t matched = FirstMatchingRule(reader, u"I", url_);
            if (matched == 0) {
                voice_ = 0;
                return false;
            }
            const auto voice = Read(reader, u"V", matched);
            voice_ = voice.empty() ? 0 : vb::CLng(voice);

            answer = true;  // an error from here on leaves the page covered
            reader.Section(id_ + u"-Exclude");
            answer = FirstMatchingRule(reader, u"E", url_) == 0;
            return answer;
        },
        [&](const vb::ErrorInfo& e) {
            desktop::ShowMessageBox(u"Error Number: " + vb::CStr(std::int64_t(e.number)) +
                                        u"\r\nError Description: " + e.description,
                                    desktop::kOkOnly | desktop::kCritical, u"clsGran.GranRules");
            return answer;
        });
}

}  // namespace vl::config
