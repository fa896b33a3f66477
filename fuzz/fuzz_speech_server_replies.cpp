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

    std::vector<Bookmark> bookmarks;
    if (ParseBookmarks(reply, bookmarks) == S_OK && bookmarks.size() > size / 16 + 1)
        __builtin_trap();
    return 0;
}
