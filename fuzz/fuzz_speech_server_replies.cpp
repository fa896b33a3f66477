// The speech-server plug-in's readers of the server's replies: the voice list, the speech reply
// and its two addresses, and the bookmark XML. Whatever the bytes, they answer without reading
// past them, and what they accept is well formed.
// sources: speech/plugins/qlSpeechServerPlugin/ServerReplies.cpp
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vl::speech;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    for (const auto& name : ParseVoiceList(reply))
        if (name.size() > size || name.find('+') != std::string_view::npos) __builtin_trap();
    CheckSpeechReply(reply);

    MediaAddresses addresses;
    if (SplitSpeechReply(reply, addresses) == S_OK) {
        for (const HostAndPath* part : {&addresses.xml, &addresses.mp3})
            if (part->host.empty() || part->path.empty() || part->path.front() != '/')
                __builtin_trap();
    }

    std::size_t unreadable = 0;
    auto bookmarks = ParseBookmarks(reply, &unreadable);
    if (bookmarks.size() + unreadable > size / 16 + 1) __builtin_trap();
    const std::size_t read = bookmarks.size();
    const auto foreign = RemoveForeignMarks(bookmarks, 1, 4);
    if (bookmarks.size() + foreign.size() != read) __builtin_trap();
    for (const auto& b : bookmarks)
        if (b.session != 1 || b.word < 0 || b.word >= 4) __builtin_trap();
    return 0;
}
