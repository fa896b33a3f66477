// The tags the HTML tree builder's rules name, each an id: the model of what the parser keeps
// (open_elements.h) and the scan that feeds it (nesting_limit.h) speak of tags by these ids, so
// that a page's tag is looked up once, where it is read, and compared as a number afterwards.
#pragma once

#include <cstdint>
#include <string_view>

namespace vl::html::detail {

using TagId = std::uint32_t;

// Each tag: its id (its place in the list) and its text. One tag a line: the formatter would
// fold this list into an unreadable triangle.
// clang-format off
#define VL_HTML_RULE_TAGS(X) \
    X(a, "a") \
    X(address, "address") \
    X(applet, "applet") \
    X(area, "area") \
    X(article, "article") \
    X(aside, "aside") \
    X(b, "b") \
    X(base, "base") \
    X(basefont, "basefont") \
    X(bgsound, "bgsound") \
    X(big, "big") \
    X(blockquote, "blockquote") \
    X(body, "body") \
    X(br, "br") \
    X(button, "button") \
    X(caption, "caption") \
    X(center, "center") \
    X(code, "code") \
    X(col, "col") \
    X(colgroup, "colgroup") \
    X(dd, "dd") \
    X(details, "details") \
    X(dialog, "dialog") \
    X(dir, "dir") \
    X(div, "div") \
    X(dl, "dl") \
    X(dt, "dt") \
    X(em, "em") \
    X(embed, "embed") \
    X(fieldset, "fieldset") \
    X(figcaption, "figcaption") \
    X(figure, "figure") \
    X(font, "font") \
    X(footer, "footer") \
    X(form, "form") \
    X(frame, "frame") \
    X(frameset, "frameset") \
    X(h1, "h1") \
    X(h2, "h2") \
    X(h3, "h3") \
    X(h4, "h4") \
    X(h5, "h5") \
    X(h6, "h6") \
    X(head, "head") \
    X(header, "header") \
    X(hgroup, "hgroup") \
    X(hr, "hr") \
    X(html, "html") \
    X(i, "i") \
    X(iframe, "iframe") \
    X(image, "image") \
    X(img, "img") \
    X(input, "input") \
    X(isindex, "isindex") \
    X(keygen, "keygen") \
    X(li, "li") \
    X(link, "link") \
    X(listing, "listing") \
    X(main, "main") \
    X(marquee, "marquee") \
    X(math, "math") \
    X(menu, "menu") \
    X(menuitem, "menuitem") \
    X(meta, "meta") \
    X(nav, "nav") \
    X(nobr, "nobr") \
    X(noembed, "noembed") \
    X(noframes, "noframes") \
    X(noscript, "noscript") \
    X(object, "object") \
    X(ol, "ol") \
    X(optgroup, "optgroup") \
    X(option, "option") \
    X(p, "p") \
    X(param, "param") \
    X(plaintext, "plaintext") \
    X(pre, "pre") \
    X(rb, "rb") \
    X(rp, "rp") \
    X(rt, "rt") \
    X(rtc, "rtc") \
    X(ruby, "ruby") \
    X(s, "s") \
    X(script, "script") \
    X(section, "section") \
    X(select, "select") \
    X(small, "small") \
    X(source, "source") \
    X(span, "span") \
    X(strike, "strike") \
    X(strong, "strong") \
    X(style, "style") \
    X(sub, "sub") \
    X(summary, "summary") \
    X(sup, "sup") \
    X(svg, "svg") \
    X(table, "table") \
    X(tbody, "tbody") \
    X(td, "td") \
    X(template_, "template") \
    X(textarea, "textarea") \
    X(tfoot, "tfoot") \
    X(th, "th") \
    X(thead, "thead") \
    X(title, "title") \
    X(tr, "tr") \
    X(track, "track") \
    X(tt, "tt") \
    X(u, "u") \
    X(ul, "ul") \
    X(var, "var") \
    X(wbr, "wbr") \
    X(xmp, "xmp") \
    X(mi, "mi") \
    X(mo, "mo") \
    X(mn, "mn") \
    X(ms, "ms") \
    X(mtext, "mtext") \
    X(mglyph, "mglyph") \
    X(malignmark, "malignmark") \
    X(annotation_xml, "annotation-xml") \
    X(foreignobject, "foreignobject") \
    X(desc, "desc")
// clang-format on

namespace tag {
enum : TagId {
    kNone = 0,
#define VL_TAG_ID(id, text) id,
    VL_HTML_RULE_TAGS(VL_TAG_ID)
#undef VL_TAG_ID
        kCount
};
}  // namespace tag

// The id of a tag the rules name (`lowerName` in lower case), or tag::kNone.
TagId RuleTag(std::string_view lowerName);

// The text of a tag the rules name.
std::string_view RuleTagName(TagId t);

}  // namespace vl::html::detail
