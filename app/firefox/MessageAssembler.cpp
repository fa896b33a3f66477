#include "app/firefox/MessageAssembler.h"

#include "app/firefox/BridgeMessage.h"

namespace vl::app::firefox {

namespace {

// "0nav", a character and an address: the shortest notice with a character of address.
constexpr std::size_t kShortestNavigation = 7;

bool IsTokenDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether `text` from `at` starts with "0nav", a character and an address scheme ("https:").
bool NavigationStartsAt(std::u16string_view text, std::size_t at) {
    if (text.substr(at, kNavigationNotice.size()) != kNavigationNotice) return false;
    std::size_t i = at + kNavigationNotice.size() + 1;
    if (i >= text.size() || !IsLetter(text[i])) return false;
    while (++i < text.size()) {
        const char16_t c = text[i];
        if (c == u':') return true;
        if (!IsLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

}  // namespace

std::vector<std::u16string> MessageAssembler::Take(std::u16string_view data, win::TimePoint now,
                                                   std::optional<Dropped>* dropped) {
    if (dropped) dropped->reset();
    if (!data.empty()) lastAdded_ = now;
    held_ += data;
    std::vector<std::u16string> messages;
    std::size_t start = 0;  // where the message being looked at begins in held_
    while (start < held_.size()) {
        if (skipping_ && !SkipTail(start)) break;
        if (start >= held_.size()) break;
        const std::u16string_view rest = std::u16string_view(held_).substr(start);
        std::size_t length = 0;
        if (rest.starts_with(kNavigationNotice) && rest.size() >= kShortestNavigation) {
            length = NavigationLength(start);
        } else if (kNavigationNotice.starts_with(rest.substr(0, kNavigationNotice.size()))) {
            break;  // perhaps the start of a navigation notice: its address is still to come
        } else if (const auto encoded = EncodedLength(start)) {
            length = *encoded;
        } else {
            break;  // the encoded message goes on past the data
        }
        messages.emplace_back(rest.substr(0, length));
        start += length;
        scanned_ = 0;
        scan_ = Scan::Opening;
    }
    held_.erase(0, start);
    if (held_.size() > kMessageLimit) {
        const Dropped d = DropHeld();
        if (dropped) *dropped = d;
    }
    return messages;
}

std::optional<std::size_t> MessageAssembler::EncodedLength(std::size_t start) {
    std::size_t i = start + scanned_;
    if (scanned_ == 0) ++i;  // the opening character, whatever it is
    for (; i < held_.size(); ++i) {
        if (scan_ == Scan::Blank) {
            // The usual run of tokens, two digits and a blank each, is stepped over whole.
            while (i + 2 < held_.size() && held_[i + 2] == u' ' && IsTokenDigit(held_[i]) &&
                   IsTokenDigit(held_[i + 1]))
                i += 3;
            if (i >= held_.size()) break;
        }
        const char16_t c = held_[i];
        const bool hex = IsTokenDigit(c);
        switch (scan_) {
            case Scan::Opening:
                if (!hex) return i - start + 1;
                scan_ = Scan::Token1;
                break;
            case Scan::Token1:
                if (hex) {
                    scan_ = Scan::Token2;
                } else if (c == u' ') {
                    scan_ = Scan::Blank;
                } else {
                    return i - start + 1;
                }
                break;
            case Scan::Token2:
                if (c != u' ') return i - start + 1;
                scan_ = Scan::Blank;
                break;
            case Scan::Blank:
                if (hex) {
                    scan_ = Scan::Token1;
                } else if (c != u' ') {
                    return i - start + 1;
                }
                break;
        }
    }
    scanned_ = i - start;
    return std::nullopt;
}

std::size_t MessageAssembler::NavigationLength(std::size_t start) const {
    const std::u16string_view text = held_;
    std::size_t end = text.size();
    // A further notice right after this one.
    for (std::size_t at = text.find(kNavigationNotice, start + kShortestNavigation);
         at != std::u16string_view::npos; at = text.find(kNavigationNotice, at + 1)) {
        if (NavigationStartsAt(text, at)) {
            end = at;
            break;
        }
    }
    // An encoded message: its opening character and first token come just before its first
    // blank, and an address holds no blank.
    for (std::size_t blank = text.find(u' ', start + kShortestNavigation + 3);
         blank != std::u16string_view::npos && blank < end; blank = text.find(u' ', blank + 1)) {
        const bool nextIsToken = blank + 1 == text.size() || IsTokenDigit(text[blank + 1]);
        if (IsTokenDigit(text[blank - 1]) && IsTokenDigit(text[blank - 2]) && nextIsToken) {
            end = blank - 3;
            break;
        }
    }
    return end - start;
}

bool MessageAssembler::SkipTail(std::size_t& start) {
    while (start < held_.size()) {
        const char16_t c = held_[start];
        if (std::u16string_view(held_).substr(start).starts_with(kNavigationNotice)) break;
        if (IsTokenDigit(c) || c == u' ') {
            ++start;
            continue;
        }
        // The dropped message's closing character, unless a token follows it: then it opens
        // the next message.
        if (start + 1 >= held_.size()) return false;
        if (!IsTokenDigit(held_[start + 1])) ++start;
        break;
    }
    if (start >= held_.size()) return false;
    skipping_ = false;
    return true;
}

MessageAssembler::Dropped MessageAssembler::DropHeld() {
    const Dropped d{held_.size()};
    held_.clear();
    held_.shrink_to_fit();
    scanned_ = 0;
    scan_ = Scan::Opening;
    skipping_ = true;
    return d;
}

std::optional<MessageAssembler::Dropped> MessageAssembler::Expire(win::TimePoint now) {
    if (held_.empty() || now - lastAdded_ < kIncompleteLimit) return std::nullopt;
    return DropHeld();
}

std::optional<MessageAssembler::Dropped> MessageAssembler::End() {
    if (held_.empty()) return std::nullopt;
    const Dropped d = DropHeld();
    skipping_ = false;
    return d;
}

std::optional<win::TimePoint> MessageAssembler::ExpiresAt() const {
    if (held_.empty()) return std::nullopt;
    return lastAdded_ + kIncompleteLimit;
}

}  // namespace vl::app::firefox
