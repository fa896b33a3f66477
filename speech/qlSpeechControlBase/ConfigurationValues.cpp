#include "speech/qlSpeechControlBase/ConfigurationValues.h"

#include <limits>
#include <map>

#include "platform/base/text.h"
#include "speech/common/AnsiNumber.h"
#include "speech/common/qlTextFile.h"

namespace vl::speech {

namespace {

constexpr std::string_view kServerKey = "speechserver";

std::int32_t SecondsToMs(std::int32_t seconds) {
    // A huge number of seconds must not wrap round to a negative time-out.
    const std::int64_t ms = std::int64_t(seconds) * 1000;
    if (ms > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (ms < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(ms);
}

}  // namespace

// One pass over the files: values land in the object as they are read, except the servers, which
// are collected by number and become the list at the end.
class ConfigurationValues::Reading {
public:
    explicit Reading(ConfigurationValues& values) : values_(values) {}

    void ReadAll(qlTextFile& file) {
        DataFileLines lines(file);
        while (auto line = lines.Next())
            Apply(*line);
    }

    void Apply(std::string_view line) {
        if (line.empty() || line.front() == '#') return;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        const auto key = line.substr(0, equals);
        const auto value = line.substr(equals + 1);
        if (key == "streaminglog") {
            values_.streamingLog_ = text::FromAnsi(value);
        } else if (key == "pronchars") {
            values_.pronChars_ = text::FromAnsi(value);
        } else if (key == "locale") {
            values_.locale_ = text::FromAnsi(value);
        } else if (key == "blankchars") {
            values_.blankChars_ = text::FromAnsi(value);
        } else if (key == "voicetimeout") {
            values_.voiceTimeoutSeconds_ = AnsiToLong(value);
        } else if (key == "speechtimeout") {
            values_.speechTimeoutSeconds_ = AnsiToLong(value);
        } else if (key.starts_with(kServerKey)) {
            servers_[AnsiToLong(key.substr(kServerKey.size()))] = text::FromAnsi(value);
        }
    }

    // Element i is server i+1; a number without a server leaves an empty element, and numbers
    // outside 1..count are not listed.
    void PublishServers() {
        std::vector<std::u16string> list(servers_.size());
        for (const auto& [number, server] : servers_) {
            if (number >= 1 && std::size_t(number) <= list.size()) list[number - 1] = server;
        }
        values_.servers_ = std::move(list);
    }

private:
    ConfigurationValues& values_;
    std::map<std::int32_t, std::u16string> servers_;
};

bool ConfigurationValues::Read(std::u16string_view configPath) {
    qlTextFile config;
    if (!config.SetFileAndOpen(configPath, false)) return false;
    qlTextFile lang;
    lang.SetFileAndOpen(LangIniPath(configPath), false);

    Reading reading(*this);
    reading.ReadAll(config);
    reading.ReadAll(lang);  // nothing when lang.ini is missing
    reading.PublishServers();
    return true;
}

std::int32_t ConfigurationValues::voiceTimeoutMs() const {
    return SecondsToMs(voiceTimeoutSeconds_);
}
std::int32_t ConfigurationValues::speechTimeoutMs() const {
    return SecondsToMs(speechTimeoutSeconds_);
}

std::u16string LangIniPath(std::u16string_view configPath) {
    const auto separator = configPath.find_last_of(u"\\/");
    std::u16string path(separator == std::u16string_view::npos
                            ? std::u16string_view()
                            : configPath.substr(0, separator + 1));
    return path + u"lang.ini";
}

}  // namespace vl::speech
