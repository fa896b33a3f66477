// The parser before the body (its head, a NOSCRIPT there, after the head's end) and in a frameset
// that took the body's place: the model's part for them (open_elements.h).
#include "platform/html/open_elements.h"

namespace vl::html::detail {

Opened OpenElements::StartInHead(const StartTagToken& token) {
    const TagId t = token.tag;
    using namespace tag;
    if (phase_ == Phase::kHeadNoscript) {
        if (t == html || t == head || t == noscript || t == basefont || t == bgsound || t == link ||
            t == meta)
            return Opened::kNothing;
        if (t == noframes || t == style) {
            Insert(t);
            return Opened::kRawText;
        }
        // Anything else ends the NOSCRIPT and is read in the head.
        Pop();
        phase_ = Phase::kHead;
    }
    if (t == html || t == head || t == base || t == basefont || t == bgsound || t == link ||
        t == meta)
        return Opened::kNothing;
    // The parser keeps a MENUITEM in the head (not once the head has ended), holding nothing.
    if (t == menuitem && phase_ == Phase::kHead) return Opened::kNothing;
    if (t == title || t == noframes || t == style || t == script) {
        Insert(t);
        return Opened::kRawText;
    }
    if (t == noscript && phase_ == Phase::kHead) {
        Insert(t);
        phase_ = Phase::kHeadNoscript;
        return Opened::kElement;
    }
    if (t == template_) return StartInBody(token);
    if (t == frameset) {
        phase_ = Phase::kFrameset;
        Insert(t);
        return Opened::kElement;
    }
    // Any other tag begins the body and is read there; the BODY tag also rules out a frameset.
    phase_ = Phase::kBody;
    if (t == body) {
        framesetOk_ = false;
        return Opened::kNothing;
    }
    return Start(token);
}

bool OpenElements::EndInHead(TagId t) {
    using namespace tag;
    if (phase_ == Phase::kHeadNoscript) {
        if (t == noscript) {
            Pop();
            phase_ = Phase::kHead;
            return true;
        }
        if (t != br) return true;
        Pop();
        phase_ = Phase::kHead;
    }
    // The head's own end tag ends it, but the body does not begin yet; end tags other than these
    // are ignored.
    if (t == head && phase_ == Phase::kHead) phase_ = Phase::kAfterHead;
    if (t != body && t != html && t != br) return true;
    phase_ = Phase::kBody;
    return false;
}

Opened OpenElements::StartInFrameset(const StartTagToken& token) {
    if (token.tag == tag::frameset && phase_ == Phase::kFrameset) {
        Insert(tag::frameset);
        return Opened::kElement;
    }
    if (token.tag == tag::noframes) {
        Insert(tag::noframes);
        return Opened::kRawText;
    }
    // A FRAME holds nothing; any other tag is ignored, raw text elements' too.
    return Opened::kNothing;
}

void OpenElements::EndInFrameset(TagId t) {
    if (t != tag::frameset || phase_ != Phase::kFrameset || stack_.empty()) return;
    Pop();
    // Once the outermost frameset has ended, no other opens.
    if (stack_.empty()) phase_ = Phase::kAfterFrameset;
}

bool OpenElements::RulesOutAFrameset(const StartTagToken& token) const {
    using namespace tag;
    switch (token.tag) {
        case pre:
        case listing:
        case li:
        case dd:
        case dt:
        case button:
        case applet:
        case marquee:
        case object:
        case table:
        case area:
        case br:
        case embed:
        case img:
        case image:
        case keygen:
        case wbr:
        case hr:
        case textarea:
        case xmp:
        case iframe:
        case select:
        case template_:  // in the head as well: a frameset there still takes the body's place
            return true;
        case input:
            return !token.hiddenInput;
        case body:
            // Unless the parser ignores it: inside a template, or in a template of the head.
            return phase_ == Phase::kBody && !TemplateOpen();
        case isindex:
            return !form_ || TemplateOpen();
        default:
            return false;
    }
}

}  // namespace vl::html::detail
