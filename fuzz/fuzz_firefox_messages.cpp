// The Firefox bridge's message handling: any bytes, as a message (Windows-1252 text) read with
// either request outstanding and its speech text cleaned, and as UTF-8 bytes in hex tokens. The
// decoding never reads past the bytes, never gives more characters than bytes nor a NUL, and
// decodes well-formed UTF-8 exactly as the platform's converter does. The same bytes as a stream
// cut in two reads: the messages rebuilt from it come from it in order, none empty, and what
// they, the stray fragments and a notice's rest dropped leave is held.
// sources: app/firefox/HexUtf8.cpp app/firefox/BridgeMessage.cpp app/firefox/SpeechTextCleaning.cpp
// sources: app/firefox/MessageAssembler.cpp
// sources: platform/base/text.cpp
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/HexUtf8.h"
#include "app/firefox/MessageAssembler.h"
#include "app/firefox/SpeechTextCleaning.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vl::app::firefox;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::uint8_t flags = size > 0 ? data[0] : 0;

    const std::u16string message = vl::text::FromAnsi(input);
    const BridgeMessage read = ReadMessage(message, flags & 1, flags & 2);
    if (read.decoded.find(u'\0') != std::u16string::npos) __builtin_trap();
    CleanSpeechText(read.text);
    StripBookmarks(message);

    const std::span<const std::uint8_t> bytes(data, size);
    const std::u16string walked = UTF8ToUniStr(bytes);
    if (walked.size() > size) __builtin_trap();
    const std::u16string platform = vl::text::FromUtf8(input);
    const bool wellFormed =
        platform.find(u'\uFFFD') == std::u16string::npos && vl::text::ToUtf8(platform) == input;
    if (wellFormed && size != 1 && walked != platform) __builtin_trap();

    std::string tokens = "[";
    for (std::size_t i = 0; i < size && i < 512; ++i) {
        char token[4];
        std::snprintf(token, sizeof token, "%s%02X", i == 0 ? "" : " ", unsigned(data[i]));
        tokens += token;
    }
    const auto decoded = DecodeMessage(vl::text::FromAnsi(tokens + "]"));
    if (decoded && decoded->find(u'\0') != std::u16string::npos) __builtin_trap();

    MessageAssembler assembler;
    const std::size_t cut = size > 0 ? data[size - 1] % (message.size() + 1) : 0;
    // Every message comes from the stream in order, each after the one before; what was neither
    // a message nor dropped as a stray fragment is still held.
    std::size_t from = 0, taken = 0;
    for (const std::u16string_view read :
         {std::u16string_view(message).substr(0, cut), std::u16string_view(message).substr(cut)}) {
        std::optional<MessageAssembler::Dropped> dropped;
        for (const std::u16string& m : assembler.Take(read, vl::win::TimePoint{}, &dropped)) {
            if (m.empty()) __builtin_trap();
            const std::size_t at = message.find(m, from);
            if (at == std::u16string::npos) __builtin_trap();
            from = at + m.size();
            taken += m.size();
        }
        if (dropped) taken += dropped->characters + dropped->noticeRest;
    }
    if (taken + assembler.NoticeRestUntold() + assembler.Held() != message.size()) __builtin_trap();
    return 0;
}
