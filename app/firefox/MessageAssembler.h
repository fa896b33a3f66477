// The extension's messages rebuilt from what one connection delivers. TCP keeps no message
// boundaries: a read may hold part of a message, or the end of one and the start of the next. The
// protocol marks where its messages end, and the assembler goes by those marks alone (nothing is
// added on the wire):
//
//   - An encoded message is one character, byte tokens of one or two hexadecimal digits separated
//     by single blanks, and one character: it ends at the first character after a token that is
//     neither a blank nor the token's second digit. Until that character has come, the message is
//     held.
//   - A navigation notice ("0nav", a character, the address, a character) has no end mark: it ends
//     where the data that came with it ends, or where a next message begins right after it (a
//     further "0nav" before a character and an address scheme, or an encoded message, whose first
//     blank an address cannot hold).
//
// A held part that no byte has added to for kIncompleteLimit is dropped (Expire), as is a part
// that would pass kMessageLimit characters or that the connection's end cuts off (End). After a
// drop, the dropped message's tail, should it still come, is skipped through its closing
// character rather than read as a message of its own.
//
// Plain data, no threads: the listener keeps one per connection and feeds it every read.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"

namespace vl::app::firefox {

class MessageAssembler {
public:
    static constexpr std::chrono::milliseconds kIncompleteLimit{5000};
    static constexpr std::size_t kMessageLimit = std::size_t{16} << 20;

    // What a drop threw away: the held characters.
    struct Dropped {
        std::size_t characters;
    };

    // Takes a read's data, received at `now`; answers the messages it completed, in order, and
    // in `dropped` a part that passed kMessageLimit.
    std::vector<std::u16string> Take(std::u16string_view data, win::TimePoint now,
                                     std::optional<Dropped>* dropped = nullptr);
    // The held part, dropped when nothing has been added to it for kIncompleteLimit at `now`.
    std::optional<Dropped> Expire(win::TimePoint now);
    // The connection has ended: the held part, if any, is dropped.
    std::optional<Dropped> End();

    // When Expire will drop the held part, if nothing comes meanwhile; nullopt when none is held.
    std::optional<win::TimePoint> ExpiresAt() const;
    // The characters held for a message not yet whole.
    std::size_t Held() const { return held_.size(); }

private:
    // Where the scan of the encoded message at the start of held_ stands.
    enum class Scan { Opening, Token1, Token2, Blank };

    // The length of the encoded message at `start` in held_, or nullopt while it is incomplete.
    std::optional<std::size_t> EncodedLength(std::size_t start);
    // The length of the navigation notice at `start`.
    std::size_t NavigationLength(std::size_t start) const;
    // Moves `start` past a dropped message's tail; false while the tail may go on past the data.
    bool SkipTail(std::size_t& start);
    Dropped DropHeld();

    std::u16string held_;         // from a message's start: what has come of it (and after it)
    std::size_t scanned_ = 0;     // characters of held_ the scan has looked at
    Scan scan_ = Scan::Opening;   // the scan's state after them
    bool skipping_ = false;       // a dropped message's tail may still come
    win::TimePoint lastAdded_{};  // when held_ last grew
};

}  // namespace vl::app::firefox
