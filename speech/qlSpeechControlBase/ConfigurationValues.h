// The speech service's engine configuration: config.ini and lang.ini of the data folder read as
// plain key=value lines. config.ini is also an INI file of the settings library; here section
// headers and every unknown key are simply ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::speech {

class ConfigurationValues {
public:
    // Reads config.ini at `configPath`, then lang.ini in the same folder, whose locale line wins
    // over config.ini's. Keys the files do not hold keep their earlier values; the speech-server
    // list comes from these files alone. False, with nothing changed, when config.ini cannot be
    // opened. A missing lang.ini only leaves the locale as it was: it is an optional file.
    bool Read(std::u16string_view configPath);

    // Empty (no list at all) until a file was read.
    const std::optional<std::vector<std::u16string>>& speechServers() const { return servers_; }
    const std::u16string& streamingLogFile() const { return streamingLog_; }
    const std::u16string& validPronunciationChars() const { return pronChars_; }
    const std::u16string& locale() const { return locale_; }
    const std::u16string& blankChars() const { return blankChars_; }
    // The files give seconds; callers want milliseconds.
    std::int32_t voiceTimeoutMs() const;
    std::int32_t speechTimeoutMs() const;

private:
    class Reading;

    std::optional<std::vector<std::u16string>> servers_;
    std::u16string streamingLog_;
    std::u16string pronChars_;
    std::u16string locale_ = u"en";
    std::u16string blankChars_;
    std::int32_t voiceTimeoutSeconds_ = 2;
    std::int32_t speechTimeoutSeconds_ = 6;
};

// lang.ini beside config.ini: the folder of `configPath` (up to its last separator), or the
// current folder for a bare file name.
std::u16string LangIniPath(std::u16string_view configPath);

}  // namespace vl::speech
