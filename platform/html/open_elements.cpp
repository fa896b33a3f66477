/*
 * Follows a page's tags and texts and keeps the list of elements the HTML parser would have open
 * at each point, without building a tree. Start, End and Text choose a handler by the document's
 * phase, by foreign content and then by the mode CurrentMode reads off the stack; a handler may
 * close or add elements and send the same tag round again. The handlers share the stack of open
 * elements and the list of active formatting elements, which are tied together by element ids.
 * Whatever changes the stack must also keep the id flags, the counts per tag and the template
 * modes in step.
 */
#include "platform/html/open_elements.h"

#include <gumbo.h>

#include <algorithm>
#include <array>

namespace vl::html::detail {
namespace {

// What the rules say of a tag, as flags.
enum Flag : std::uint32_t {
    kVoid = 1 << 0,            // opens nothing
    kRawText = 1 << 1,         // its content is text up to its end tag
    kClosesP = 1 << 2,         // its start tag in body ends an open P first
    kHeading = 1 << 3,         // H1 to H6
    kFormatting = 1 << 4,      // kept in the list of active formatting elements
    kSpecial = 1 << 5,         // a furthest block, and the end of an "any other end tag" search
    kScope = 1 << 6,           // bounds the search for an element in scope
    kImpliedEnd = 1 << 7,      // ended by "generate implied end tags"
    kLeavesForeign = 1 << 8,   // its start tag ends SVG or MathML content around it
    kBlockEnd = 1 << 9,        // its end tag in body ends it with what is open inside it
    kReconstructs = 1 << 10,   // its start tag in body re-opens formatting elements first
    kTableSection = 1 << 11,   // TBODY, THEAD, TFOOT
    // This flag and the next two belong to one stack entry, not to a tag: ForeignFlagsOf,
    // StartForeign and StartInBody set them after the element is inserted, since they depend on
    // where it was opened.
    kIntegration = 1 << 12,    // foreign element whose content is HTML again
    kMathMl = 1 << 13,         // foreign element of MathML, not of SVG
    kSelectInTable = 1 << 14,  // a SELECT opened where a table's parts were read
    kUnknownToTheParser = 1 << 15,  // a tag the parser reads as any unknown one
};

using Table = std::array<std::uint32_t, tag::kCount>;

// A tag gathers the bits of each group that names it. P, for one, gets kClosesP, kSpecial,
// kImpliedEnd and kLeavesForeign: 4 + 32 + 128 + 256 = 420.
Table MakeFlags() {
    Table flags{};
    const auto add = [&](std::uint32_t flag, std::initializer_list<std::uint32_t> tags) {
        for (std::uint32_t t : tags)
            flags[t] |= flag;
    };
    using namespace tag;
    add(kVoid, {area, base, basefont, bgsound, br, col, embed, frame, hr, image, img, input, keygen,
                link, meta, param, source, track, wbr});
    add(kRawText, {script, style, xmp, iframe, noembed, noframes, textarea, title});
    add(kClosesP, {address, article, aside,    blockquote, center, details, dialog,  dir,
                   div,     dl,      fieldset, figcaption, figure, footer,  header,  hgroup,
                   main,    menu,    nav,      ol,         p,      section, summary, ul});
    add(kHeading, {h1, h2, h3, h4, h5, h6});
    add(kFormatting, {b, big, code, em, font, i, s, small, strike, strong, tt, u});
    add(kSpecial,
        {address,  applet, area,     article, aside,  base,      basefont,   bgsound,   blockquote,
         body,     br,     button,   caption, center, col,       colgroup,   dd,        details,
         dir,      div,    dl,       dt,      embed,  fieldset,  figcaption, figure,    footer,
         form,     frame,  frameset, h1,      h2,     h3,        h4,         h5,        h6,
         head,     header, hgroup,   hr,      html,   iframe,    img,        input,     keygen,
         li,       link,   listing,  marquee, menu,   meta,      nav,        noembed,   noframes,
         noscript, object, ol,       p,       param,  plaintext, pre,        script,    section,
         select,   source, style,    summary, table,  tbody,     td,         template_, textarea,
         tfoot,    th,     thead,    title,   tr,     track,     ul,         wbr,       xmp});
    add(kScope, {applet, caption, html, table, td, th, marquee, object, template_});
    add(kImpliedEnd, {dd, dt, li, optgroup, option, p, rb, rp, rt, rtc});
    add(kLeavesForeign,
        {b,     big,   blockquote, body,   br,   center, code,  dd, div,  dl,   dt,
         em,    embed, h1,         h2,     h3,   h4,     h5,    h6, head, hr,   i,
         img,   li,    listing,    menu,   meta, nobr,   ol,    p,  pre,  ruby, s,
         small, span,  strong,     strike, sub,  sup,    table, tt, u,    ul,   var});
    add(kBlockEnd,
        {address, article, aside,    blockquote, button, center,  details, dialog, dir,
         div,     dl,      fieldset, figcaption, figure, footer,  header,  hgroup, listing,
         main,    menu,    nav,      ol,         pre,    section, summary, ul});
    add(kTableSection, {tbody, thead, tfoot});
    // A tag the parser does not know (DIALOG, for this one) it reads as any unknown tag: none of
    // the rules above applies, and any unknown end tag ends it.
    for (TagId t = 1; t < tag::kCount; ++t) {
        const std::string_view name = RuleTagName(t);
        // This has to run after the groups above, because it assigns the flags instead of adding
        // to them and so wipes what the groups gave the tag. The library itself is asked, so the
        // table agrees with the parser that is linked in.
        if (gumbo_tagn_enum(name.data(), unsigned(name.size())) == GUMBO_TAG_UNKNOWN)
            flags[t] = kUnknownToTheParser;
    }
    return flags;
}

const Table& Flags() {
    // Built at the first call and shared from then on; the language makes that first
    // initialization happen once even when threads race to it.
    static const Table table = MakeFlags();
    return table;
}

std::uint32_t FlagsOf(std::uint32_t t) {
    // Numbers from kCount up are those TagOf hands out for names without rules, so they have no
    // row in the table and no flags.
    return t < tag::kCount ? Flags()[t] : 0;
}

// The flags of an element of SVG or MathML: its content is HTML again only at the points of its
// own language (an SVG element named "mi" is no such point, nor MathML's "desc").
std::uint32_t ForeignFlagsOf(std::uint32_t t, bool mathMl) {
    using namespace tag;
    const bool integration = mathMl ? (t == mi || t == mo || t == mn || t == ms || t == mtext)
                                    : (t == foreignobject || t == desc || t == title);
    // The bits of the HTML tag with the same name stay in place. Code that tests kSpecial, kScope
    // or kImpliedEnd on a stack entry therefore has to look at its foreign field first, or an SVG
    // TITLE would count as the HTML one.
    std::uint32_t flags = FlagsOf(t) & ~std::uint32_t(kIntegration);
    if (integration) flags |= kIntegration;
    if (mathMl) flags |= kMathMl;
    return flags;
}

TagId WrittenName(const StartTagToken& token) {
    return token.written == tag::kNone ? token.tag : token.written;
}

// Start tags in body that re-open formatting elements first: all but these.
bool StartReconstructs(std::uint32_t t) {
    using namespace tag;
    if (FlagsOf(t) & (kClosesP | kHeading | kTableSection)) return false;
    switch (t) {
        case html:
        case base:
        case basefont:
        case bgsound:
        case link:
        case meta:
        case noframes:
        case script:
        case style:
        case template_:
        case title:
        case body:
        case frameset:
        case pre:
        case listing:
        case form:
        case li:
        case dd:
        case dt:
        case plaintext:
        case table:
        case param:
        case source:
        case track:
        case hr:
        case textarea:
        case iframe:
        case noembed:
        case caption:
        case col:
        case colgroup:
        case frame:
        case head:
        case td:
        case th:
        case tr:
        case rb:
        case rtc:
        case rp:
        case rt:
            return false;
        default:
            return true;
    }
}

}  // namespace

// ---- Tags and queries -------------------------------------------------------------------------

TagId OpenElements::TagOf(std::string_view lowerName) {
    if (const TagId known = RuleTag(lowerName); known != tag::kNone) return known;
    if (const auto it = otherTags_.find(lowerName); it != otherTags_.end()) return it->second;
    // otherNames_ and otherUnknown_ grow together, so a number less kCount is the index into both:
    // the first new name gets kCount, the second kCount + 1. Entries must not be removed or
    // reordered, since stack entries hold these numbers.
    const TagId id = TagId(tag::kCount + otherNames_.size());
    otherNames_.emplace_back(lowerName);
    // The key is made from the stored name and not from lowerName, whose characters belong to the
    // caller.
    otherTags_.emplace(otherNames_.back(), id);
    otherUnknown_.push_back(gumbo_tagn_enum(lowerName.data(), unsigned(lowerName.size())) ==
                            GUMBO_TAG_UNKNOWN);
    return id;
}

bool OpenElements::UnknownToTheParser(TagId t) const {
    return t < tag::kCount ? (FlagsOf(t) & kUnknownToTheParser) != 0
                           : otherUnknown_[t - tag::kCount];
}

std::string_view OpenElements::NameOf(TagId t) const {
    return t < tag::kCount ? RuleTagName(t) : std::string_view(otherNames_[t - tag::kCount]);
}

// Turns an identity string into a number, so that PushFormatting compares integers. Zero is kept
// for the empty string and the others count from 1, which makes two numbers equal exactly when the
// strings are.
std::uint32_t OpenElements::Intern(std::string_view identity) {
    if (identity.empty()) return 0;  // most formatting tags have no attributes that matter
    if (const auto it = identities_.find(identity); it != identities_.end()) return it->second;
    return identities_.emplace(identity, std::uint32_t(identities_.size() + 1)).first->second;
}

void OpenElements::SetOnStack(std::uint32_t id, bool on) {
    // Ids rise with each element made, so the array grows by doubling to avoid a resize per
    // element: id 5 with 5 slots gives max(6, 10) = 10. New slots start out as false.
    if (id >= onStack_.size()) onStack_.resize(std::max<std::size_t>(id + 1, 2 * onStack_.size()));
    onStack_[id] = on;
}

bool OpenElements::Current(std::uint32_t t) const {
    return !stack_.empty() && !stack_.back().foreign && stack_.back().tag == t;
}

TagId OpenElements::currentTag() const {
    return stack_.empty() ? TagId(tag::kNone) : stack_.back().tag;
}

bool OpenElements::inForeignContent() const {
    return !stack_.empty() && stack_.back().foreign;
}

// Decides by the current node alone whether a start tag is read by the rules of SVG and MathML. A
// DIV directly in an SVG G is; a DIV in foreignObject is not, because that element is an
// integration point and its content is HTML.
bool OpenElements::ForeignRulesApply(TagId t) const {
    if (!inForeignContent()) return false;
    const Element& current = stack_.back();
    if (current.flags & kIntegration) {
        // MathML's text elements let HTML in, but for MGLYPH and MALIGNMARK, which stay MathML's.
        const bool mathText = (current.flags & kMathMl) && current.tag != tag::annotation_xml;
        return mathText && (t == tag::mglyph || t == tag::malignmark);
    }
    // SVG inside MathML's annotation-xml starts by HTML's rules.
    return !(t == tag::svg && current.tag == tag::annotation_xml && (current.flags & kMathMl));
}

// Asks ahead, without changing anything, whether the tag would open a foreign element. It repeats
// the test by which StartForeign leaves foreign content, so the two have to change together.
bool OpenElements::startsForeign(const StartTagToken& token) const {
    return ForeignRulesApply(token.tag) && !(FlagsOf(token.tag) & kLeavesForeign) &&
           !(token.tag == tag::font && token.fontWithLooks);
}

bool OpenElements::inTableOrSelect() const {
    return AnyOpen(tag::table) || AnyOpen(tag::select);
}

std::optional<std::size_t> OpenElements::StackIndexOf(std::uint32_t id) const {
    // The flag answers for an element that has left the stack without a search. That is a common
    // case, since formatting entries stay in the list after their elements are closed.
    if (!OnStack(id)) return std::nullopt;
    for (std::size_t k = stack_.size(); k-- > 0;)
        if (stack_[k].id == id) return k;
    return std::nullopt;
}

// A marker stands where a cell, caption, template or object began. Stopping there keeps a
// formatting end tag inside it from reaching an entry made outside.
std::optional<std::size_t> OpenElements::LastEntryAfterMarker(std::uint32_t t) const {
    for (std::size_t k = active_.size(); k-- > 0;) {
        if (active_[k].marker) break;
        if (active_[k].element.tag == t) return k;
    }
    return std::nullopt;
}

// Counts the entries at the end of the list whose elements are no longer open, which is how many
// Reconstruct would open. With B, I, U listed and B alone still open it gives 2; with U open it
// gives 0, whatever came before.
std::size_t OpenElements::reopenable() const {
    std::size_t count = 0;
    for (std::size_t k = active_.size(); k-- > 0; ++count)
        if (active_[k].marker || OnStack(active_[k].element.id)) break;
    return count;
}

TagId OpenElements::lastReopenableTag() const {
    // Reconstruct opens in list order, so the last entry is the one that ends up as the current
    // node.
    return reopenable() == 0 ? TagId(tag::kNone) : active_.back().element.tag;
}

// Looks from the top for an HTML element of this tag, up to the first element that bounds the
// scope. With P and then BUTTON open, P is in scope when no extra boundary is given, but not when
// button is passed as one.
bool OpenElements::InScope(std::uint32_t t, std::uint32_t extraBoundaries) const {
    if (!AnyOpen(t)) return false;
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        // The match comes before the boundary test, because some tags asked for are boundaries
        // themselves: an open OBJECT must be found, not stop its own search.
        if (!e.foreign && e.tag == t) return true;
        if (e.foreign ? (e.flags & kIntegration) : (e.flags & kScope)) return false;
        if (!e.foreign && extraBoundaries != 0 &&
            (e.tag == extraBoundaries ||
             (extraBoundaries == tag::ol && e.tag == tag::ul)))  // list item scope: OL and UL
            return false;
    }
    return false;
}

// Table scope passes over ordinary and foreign elements alike; TABLE, TEMPLATE and HTML end it. A
// DIV left open in a cell therefore does not hide the cell, while a nested table hides the cells
// of the outer one.
bool OpenElements::InTableScope(std::uint32_t t) const {
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        if (e.foreign) continue;
        if (e.tag == t) return true;
        if (e.tag == tag::table || e.tag == tag::template_ || e.tag == tag::html) return false;
    }
    return false;
}

// This scope works the other way round: everything bounds it except OPTGROUP and OPTION, so a
// SELECT is found while nothing but those two lies above it.
bool OpenElements::InSelectScope(std::uint32_t t) const {
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        if (!e.foreign && e.tag == t) return true;
        if (e.foreign || (e.tag != tag::optgroup && e.tag != tag::option)) return false;
    }
    return false;
}

bool OpenElements::wouldCloneOnEnd(TagId t) const {
    if (!(FlagsOf(t) & kFormatting) && t != tag::a && t != tag::nobr) return false;
    if (inForeignContent()) return false;
    const auto entry = LastEntryAfterMarker(t);
    if (!entry) return false;
    const auto index = StackIndexOf(active_[*entry].element.id);
    if (!index || !InScope(t)) return false;
    for (std::size_t k = *index + 1; k < stack_.size(); ++k)
        if (stack_[k].foreign ? (stack_[k].flags & kIntegration) : (stack_[k].flags & kSpecial))
            return true;
    return false;
}

// ---- The tree builder's steps -----------------------------------------------------------------

OpenElements::Element& OpenElements::Insert(TagId t, bool foreign, bool byTheParser) {
    // The element starts with the flags of its HTML tag; callers that open foreign elements
    // overwrite flags and name through the returned reference. That is possible after the counting
    // because Counted reads the tag and the foreign field alone. The reference points into stack_
    // and must not be used after the next insertion or removal.
    stack_.push_back({nextId_++, t, t, FlagsOf(t), foreign});
    SetOnStack(stack_.back().id, true);
    Counted(stack_.back(), 1);
    if (byTheParser) ++madeByTheParser_;
    return stack_.back();
}

void OpenElements::Pop() {
    if (stack_.empty()) return;
    // The flag and the counts are updated first, while the entry still exists to be read.
    SetOnStack(stack_.back().id, false);
    Counted(stack_.back(), -1);
    stack_.pop_back();
}

namespace {

// The elements CurrentMode looks for.
bool SetsMode(std::uint32_t t) {
    using namespace tag;
    // Must name the same tags as the switch in CurrentMode. A tag missing here would leave
    // modeSetters_ at zero while such an element is open, and CurrentMode would answer kBody
    // without looking.
    return t == select || t == td || t == th || t == tr || t == tbody || t == thead || t == tfoot ||
           t == caption || t == colgroup || t == table || t == template_;
}

}  // namespace

void OpenElements::Counted(const Element& element, int by) {
    if (element.foreign) return;
    if (element.tag >= openOfTag_.size()) openOfTag_.resize(element.tag + 1);
    // `by` is 1 or -1. As an unsigned 32-bit number -1 is 4294967295, and adding that wraps round
    // to one less: 3 becomes 2. An element must thus be counted in before it is counted out.
    openOfTag_[element.tag] += std::uint32_t(by);
    if (SetsMode(element.tag)) modeSetters_ += std::uint32_t(by);
    // A template's content is read in a mode of its own, which goes with the template.
    if (element.tag == tag::template_) {
        // One mode is kept for each open template, with the innermost at the back, where
        // CurrentMode reads it and StartInMode replaces it.
        if (by > 0)
            templateModes_.push_back(Mode::kTemplate);
        else
            templateModes_.pop_back();
    }
}

// The element at index goes too, leaving index elements open; an index of 0 empties the stack.
void OpenElements::PopThrough(std::size_t index) {
    while (stack_.size() > index)
        Pop();
}

void OpenElements::PopUntil(std::uint32_t t) {
    PopUntilOneOf({t});
}

void OpenElements::PopUntilOneOf(std::initializer_list<std::uint32_t> tags) {
    while (!stack_.empty()) {
        // Copied, because Pop destroys the entry before its tag is compared. When no element
        // matches, the loop empties the whole stack, so callers make sure beforehand that one is
        // open.
        const Element e = stack_.back();
        Pop();
        if (!e.foreign && std::find(tags.begin(), tags.end(), e.tag) != tags.end()) return;
    }
}

// Ends the elements at the top whose end tags a page may leave out, down to the first that needs
// one. With UL, LI, P open and li as the exception, the P goes and the LI stays for the caller to
// close.
void OpenElements::GenerateImpliedEndTags(std::uint32_t except) {
    while (!stack_.empty() && !stack_.back().foreign && (stack_.back().flags & kImpliedEnd) &&
           stack_.back().tag != except)
        Pop();
}

void OpenElements::ClosePInButtonScope() {
    // BUTTON bounds this search, so a block inside a button leaves a P around the button open.
    if (!InScope(tag::p, tag::button)) return;
    GenerateImpliedEndTags(tag::p);
    PopUntil(tag::p);
}

// Drops everything above the nearest element of the context, foreign elements included, and leaves
// that element as the current node. Callers pass template_ and html along with the table parts, so
// that the clearing also ends where a template's content has no table around it.
void OpenElements::ClearBackTo(std::initializer_list<std::uint32_t> context) {
    while (!stack_.empty() &&
           (stack_.back().foreign ||
            std::find(context.begin(), context.end(), stack_.back().tag) == context.end()))
        Pop();
}

void OpenElements::PushMarker() {
    // The element in a marker is a blank filler whose id and tag mean nothing, so searches of the
    // list have to test the marker field before they compare either.
    active_.push_back({true, {}, 0});
}

// Takes the marker away with the entries after it. With no marker in the list, the list ends up
// empty.
void OpenElements::ClearToLastMarker() {
    while (!active_.empty()) {
        const bool marker = active_.back().marker;
        active_.pop_back();
        if (marker) return;
    }
}

void OpenElements::PushFormatting(const Element& element, std::string_view identity) {
    const std::uint32_t id = Intern(identity);
    // Noah's ark: at most three of the same element after the last marker.
    std::size_t same = 0, earliest = 0;
    // Walking backwards leaves `earliest` at the oldest match, which is the one dropped. After
    // three B tags with equal attributes a fourth removes the first, so three remain; a B with
    // other attributes is counted apart. Without the limit, a page that leaves its B tags open
    // would have all of them opened again in paragraph after paragraph.
    for (std::size_t k = active_.size(); k-- > 0;) {
        if (active_[k].marker) break;
        if (active_[k].element.tag == element.tag && active_[k].identity == id) {
            ++same;
            earliest = k;
        }
    }
    if (same >= 3) active_.erase(active_.begin() + std::ptrdiff_t(earliest));
    active_.push_back({false, element, id});
}

void OpenElements::Reconstruct() {
    const std::size_t count = reopenable();
    for (std::size_t k = active_.size() - count; k < active_.size(); ++k) {
        Element& e = Insert(active_[k].element.tag, false, true);
        // The entry now stands for the new element. If it kept the old id, it would still look
        // closed and be opened again at the next text.
        active_[k].element = e;
    }
}

// Ends a formatting element by the HTML standard's adoption agency algorithm, which keeps blocks
// opened inside it open. It returns false when the list holds no entry for the tag, and EndInBody
// then treats the tag as any other end tag; true means the tag has been dealt with, even if it was
// ignored.
bool OpenElements::Adopt(std::uint32_t subject) {
    // The current node is the subject, and no formatting element: it simply ends.
    if (Current(subject)) {
        const std::uint32_t id = stack_.back().id;
        const bool listed = std::any_of(active_.begin(), active_.end(), [&](const Entry& e) {
            return !e.marker && e.element.id == id;
        });
        if (!listed) {
            Pop();
            return true;
        }
    }
    // Each round moves the element below one more block. With B, DIV, DIV open, the first round
    // leaves DIV, B, DIV and the second DIV, DIV, B, both with new B elements; the third finds no
    // block above the B and closes it. The bound of 8 limits the work one end tag can cause.
    for (int outer = 0; outer < 8; ++outer) {
        const auto entry = LastEntryAfterMarker(subject);
        if (!entry) return outer > 0;
        const Element formatting = active_[*entry].element;
        const std::uint32_t identity = active_[*entry].identity;
        const auto index = StackIndexOf(formatting.id);
        // The element was closed by something else and just its entry is left. Dropping the entry
        // keeps it from being opened again.
        if (!index) {
            active_.erase(active_.begin() + std::ptrdiff_t(*entry));
            return true;
        }
        if (!InScope(subject)) return true;
        std::optional<std::size_t> furthest;
        for (std::size_t k = *index + 1; k < stack_.size(); ++k) {
            const Element& e = stack_[k];
            if (e.foreign ? (e.flags & kIntegration) : (e.flags & kSpecial)) {
                furthest = k;
                break;
            }
        }
        if (!furthest) {
            PopThrough(*index);
            active_.erase(active_.begin() + std::ptrdiff_t(*entry));
            return true;
        }
        // The nodes between the formatting element and the furthest block: those still in the
        // list are copied (three at most), the others leave the stack.
        std::size_t bookmark = *entry;
        std::size_t node = *furthest;
        // The block is remembered by id, because the removals below it in the loop shift its
        // index.
        const std::uint32_t furthestId = stack_[*furthest].id;
        bool lastIsFurthest = true;
        for (int inner = 1;; ++inner) {
            // Removing the entry at node moves just the entries above it, so one step down still
            // names the next element to look at. The loop ends because the formatting element lies
            // below the furthest block.
            --node;
            if (stack_[node].id == formatting.id) break;
            const std::uint32_t nodeId = stack_[node].id;
            auto listed = std::find_if(active_.begin(), active_.end(), [&](const Entry& e) {
                return !e.marker && e.element.id == nodeId;
            });
            if (inner > 3 && listed != active_.end()) {
                // The removal shifts later entries one place to the left, and the bookmark has to
                // move with them to keep pointing at the same gap.
                if (std::size_t(listed - active_.begin()) < bookmark) --bookmark;
                active_.erase(listed);
                listed = active_.end();
            }
            if (listed == active_.end()) {
                SetOnStack(nodeId, false);
                Counted(stack_[node], -1);
                stack_.erase(stack_.begin() + std::ptrdiff_t(node));
                continue;
            }
            // The copy takes over the stack slot and the list entry and differs in its id alone.
            // One element of this tag goes as another comes, so the counts per tag need no change.
            const std::uint32_t copyId = nextId_++;
            ++madeByTheParser_;
            SetOnStack(nodeId, false);
            SetOnStack(copyId, true);
            stack_[node].id = copyId;
            listed->element.id = copyId;
            // The first element copied is the one nearest the furthest block. The formatting
            // element's copy has to come right after it in the list, so that a later Reconstruct
            // opens the two in the same order as they now nest.
            if (lastIsFurthest) bookmark = std::size_t(listed - active_.begin()) + 1;
            lastIsFurthest = false;
        }
        // A copy of the formatting element takes the furthest block's content: in the list at
        // the bookmark, and on the stack right after the furthest block, whose child it is.
        Element copy = formatting;
        copy.id = nextId_++;
        ++madeByTheParser_;
        const auto formattingEntry = std::find_if(
            active_.begin(), active_.end(),
            [&](const Entry& e) { return !e.marker && e.element.id == formatting.id; });
        const std::size_t formattingIndex = std::size_t(formattingEntry - active_.begin());
        if (formattingEntry != active_.end()) {
            active_.erase(formattingEntry);
            if (bookmark > formattingIndex) --bookmark;
        }
        active_.insert(active_.begin() + std::ptrdiff_t(std::min(bookmark, active_.size())),
                       {false, copy, identity});
        // Looked up before the flag is cleared, since StackIndexOf gives nothing for an id that is
        // marked as closed.
        const auto formattingAt = StackIndexOf(formatting.id);
        SetOnStack(formatting.id, false);
        Counted(stack_[*formattingAt], -1);
        stack_.erase(stack_.begin() + std::ptrdiff_t(*formattingAt));
        const auto furthestAt = StackIndexOf(furthestId);
        // Insert adds at the top only, while blocks may be open above this place. The entry is
        // therefore put in by hand, with the same bookkeeping after it.
        stack_.insert(stack_.begin() + std::ptrdiff_t(*furthestAt + 1), copy);
        SetOnStack(copy.id, true);
        Counted(copy, 1);
    }
    return true;
}

void OpenElements::AnyOtherEnd(std::uint32_t t) {
    // The parser tells the tags it does not know by no name: any such end tag ends the latest
    // element of any such tag.
    const bool unknown = UnknownToTheParser(t);
    // The first special element ends the search, so a stray end tag cannot close a block: with
    // SPAN and then DIV open, an end tag for SPAN changes nothing. With SPAN and then B open it
    // closes both.
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        if (!e.foreign && (e.tag == t || (unknown && UnknownToTheParser(e.tag)))) {
            GenerateImpliedEndTags(t);
            PopThrough(k);
            return;
        }
        if (e.foreign ? (e.flags & kIntegration) : (e.flags & kSpecial)) return;
    }
}

// Clearing to the marker forgets the formatting opened in the cell: in "<td><b>x<td>y" the second
// cell does not open the B again. The caller must know that a cell is open, else the whole stack
// would go.
void OpenElements::CloseCell() {
    GenerateImpliedEndTags();
    PopUntilOneOf({tag::td, tag::th});
    ClearToLastMarker();
}

// ---- Modes ------------------------------------------------------------------------------------

OpenElements::Mode OpenElements::CurrentMode() const {
    // The mode is worked out from the stack at each call, so it cannot disagree with what is open.
    // The count makes this immediate on pages without tables, selects or templates; otherwise the
    // nearest such element decides, so a DIV inside a TD is still read in kCell.
    if (modeSetters_ == 0) return Mode::kBody;
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        if (e.foreign) continue;
        switch (e.tag) {
            case tag::select:
                return Mode::kSelect;
            case tag::td:
            case tag::th:
                return Mode::kCell;
            case tag::tr:
                return Mode::kRow;
            case tag::tbody:
            case tag::thead:
            case tag::tfoot:
                return Mode::kTableBody;
            case tag::caption:
                return Mode::kCaption;
            case tag::colgroup:
                return Mode::kColumnGroup;
            case tag::table:
                return Mode::kTable;
            case tag::template_:
                return templateModes_.back();
            default:
                break;
        }
    }
    return Mode::kBody;
}

bool OpenElements::TemplateOpen() const {
    return AnyOpen(tag::template_);
}

// The innermost SELECT decides, by the flag it was given when it was opened.
bool OpenElements::SelectInTable() const {
    for (std::size_t k = stack_.size(); k-- > 0;)
        if (!stack_[k].foreign && stack_[k].tag == tag::select)
            return stack_[k].flags & kSelectInTable;
    return false;
}

bool OpenElements::InFrameset() const {
    return phase_ == Phase::kFrameset || phase_ == Phase::kAfterFrameset;
}

bool OpenElements::readsFramesets() const {
    return phase_ == Phase::kFrameset;
}

// The time between the head's end and the body's start counts as the head here, so tags and texts
// in that gap go through the same checks.
bool OpenElements::InHead() const {
    // A template in the head reads its content as a template anywhere does.
    return (phase_ == Phase::kHead || phase_ == Phase::kHeadNoscript ||
            phase_ == Phase::kAfterHead) &&
           !TemplateOpen();
}

// The phase is asked first, then foreign content, then the mode. Handlers call this again with the
// same token after they have closed an element or put in a missing one, so the next step is chosen
// from the changed stack.
Opened OpenElements::Start(const StartTagToken& token) {
    if (InFrameset()) return StartInFrameset(token);
    if (InHead()) return StartInHead(token);
    // Content of SVG and MathML follows its own rules, unless the current node lets HTML in.
    if (ForeignRulesApply(token.tag)) return StartForeign(token);
    return StartInMode(CurrentMode(), token);
}

// The written name is kept in a member because handlers pass the tag on through EndTag, and
// EndForeign still needs the name as the page has it after several such steps. Handlers must call
// EndTag and not End, which would overwrite it.
void OpenElements::End(TagId t, TagId written) {
    written_ = written == tag::kNone ? t : written;
    EndTag(t);
}

// The name an end tag needs in order to close the current node. Foreign elements answer with their
// written name, since that is what EndForeign compares.
TagId OpenElements::currentEndTag() const {
    if (stack_.empty()) return tag::kNone;
    return stack_.back().foreign ? stack_.back().name : stack_.back().tag;
}

void OpenElements::EndTag(TagId t) {
    if (InFrameset()) return EndInFrameset(t);
    if (InHead() && EndInHead(t)) return;
    if (inForeignContent()) return EndForeign(t);
    EndInMode(CurrentMode(), t);
}

void OpenElements::EndRawText() {
    // Takes whatever is on top, which is right as long as nothing was opened since the start tag
    // returned kRawText.
    Pop();
}

// Accounts for what a run of text does to the open elements: it can end the head or a column group
// and bring back formatting elements. Blanks in the head have no effect, and neither has text
// directly inside an SVG or MathML element that is no integration point.
void OpenElements::Text(bool whitespaceOnly) {
    if (InFrameset()) return;
    if (!whitespaceOnly) {
        framesetOk_ = false;
        // Text ends the head (and a NOSCRIPT there): the body begins with it.
        if (InHead()) {
            if (phase_ == Phase::kHeadNoscript) Pop();
            phase_ = Phase::kBody;
        }
    } else if (InHead()) {
        return;
    }
    if (inForeignContent() && !(stack_.back().flags & kIntegration)) return;
    switch (CurrentMode()) {
        case Mode::kSelect:
            return;
        case Mode::kColumnGroup:
            // Text other than blanks ends the column group; the table then takes it.
            if (whitespaceOnly || !Current(tag::colgroup)) return;
            Pop();
            // With the column group gone, the second pass finds the mode around it, usually
            // kTable, and handles the text there.
            return Text(whitespaceOnly);
        case Mode::kTable:
        case Mode::kTableBody:
        case Mode::kRow: {
            // Blanks go where they stand; other text is placed before the table, as in body.
            const bool tableNode =
                !stack_.back().foreign &&
                (stack_.back().tag == tag::table || (stack_.back().flags & kTableSection) ||
                 stack_.back().tag == tag::tr);
            if (tableNode && whitespaceOnly) return;
            Reconstruct();
            return;
        }
        default:
            Reconstruct();
            return;
    }
}

// Reads a start tag by the rules of one mode. A table tag first closes the part it cannot stand in
// and then goes back to Start: a TD tag inside an open TD closes that cell, is read again in kRow
// and opens the new cell there, with a marker of its own.
Opened OpenElements::StartInMode(Mode mode, const StartTagToken& token) {
    const TagId t = token.tag;
    const bool tableLevel = t == tag::caption || t == tag::col || t == tag::colgroup ||
                            (FlagsOf(t) & kTableSection) || t == tag::td || t == tag::th ||
                            t == tag::tr;
    switch (mode) {
        case Mode::kBody:
            return StartInBody(token);
        case Mode::kCell:
            if (tableLevel) {
                if (!InTableScope(tag::td) && !InTableScope(tag::th)) return Opened::kNothing;
                CloseCell();
                return Start(token);
            }
            return StartInBody(token);
        case Mode::kCaption:
            if (tableLevel) {
                if (!InTableScope(tag::caption)) return Opened::kNothing;
                GenerateImpliedEndTags();
                PopUntil(tag::caption);
                ClearToLastMarker();
                return Start(token);
            }
            return StartInBody(token);
        case Mode::kRow:
            if (t == tag::td || t == tag::th) {
                ClearBackTo({tag::tr, tag::template_, tag::html});
                Insert(t);
                PushMarker();
                return Opened::kElement;
            }
            if (tableLevel) {
                // A template whose content began with a TD is read in kRow without a TR around it.
                // This test then fails and the tag is ignored, where clearing and popping would
                // have taken the template itself.
                if (!InTableScope(tag::tr)) return Opened::kNothing;
                ClearBackTo({tag::tr, tag::template_, tag::html});
                Pop();
                return Start(token);
            }
            return StartInTable(token);
        case Mode::kTableBody:
            if (t == tag::tr) {
                ClearBackTo({tag::tbody, tag::thead, tag::tfoot, tag::template_, tag::html});
                Insert(t);
                return Opened::kElement;
            }
            if (t == tag::td || t == tag::th) {
                ClearBackTo({tag::tbody, tag::thead, tag::tfoot, tag::template_, tag::html});
                // The missing row is supplied and the tag read again in kRow. For "<table><td>"
                // StartInTable first adds a TBODY and this adds the TR, so two elements are
                // counted as the parser's own before the TD opens.
                Insert(tag::tr, false, true);
                return Start(token);
            }
            if (tableLevel) {
                if (!InTableScope(tag::tbody) && !InTableScope(tag::thead) &&
                    !InTableScope(tag::tfoot))
                    return Opened::kNothing;
                ClearBackTo({tag::tbody, tag::thead, tag::tfoot, tag::template_, tag::html});
                Pop();
                return Start(token);
            }
            return StartInTable(token);
        case Mode::kColumnGroup:
            if (t == tag::col) return Opened::kNothing;  // inserted and ended at once
            if (t == tag::template_ || t == tag::html) return StartInBody(token);
            // In a template read as columns there may be no COLGROUP to close, and other tags are
            // ignored.
            if (!Current(tag::colgroup)) return Opened::kNothing;
            Pop();
            return Start(token);
        case Mode::kTable:
            return StartInTable(token);
        case Mode::kTemplate: {
            // Tags of the head are read as there. The first other start tag decides how the
            // rest of the template's content is read: as a table's parts (each where it
            // belongs), or as a body, where later table parts are ignored.
            using namespace tag;
            if (t == base || t == basefont || t == bgsound || t == link || t == meta ||
                t == noframes || t == script || t == style || t == template_ || t == title)
                return StartInBody(token);
            Mode content = Mode::kBody;
            if (t == caption || t == colgroup || (FlagsOf(t) & kTableSection))
                content = Mode::kTable;
            else if (t == col)
                content = Mode::kColumnGroup;
            else if (t == tr)
                content = Mode::kTableBody;
            else if (t == td || t == th)
                content = Mode::kRow;
            // Stored before the tag is handled, because the handler may go back to Start, which
            // asks CurrentMode for this value. A template that begins with a TD gets kRow, so the
            // cell opens directly inside it.
            templateModes_.back() = content;
            return StartInMode(content, token);
        }
        case Mode::kSelect: {
            // Table tags end a select opened among a table's parts; a column's do not.
            const bool inTable = SelectInTable();
            if (inTable &&
                ((tableLevel && t != tag::col && t != tag::colgroup) || t == tag::table)) {
                PopUntil(tag::select);
                return Start(token);
            }
            if (t == tag::option) {
                if (Current(tag::option)) Pop();
                Insert(t);
                return Opened::kElement;
            }
            if (t == tag::optgroup) {
                if (Current(tag::option)) Pop();
                if (Current(tag::optgroup)) Pop();
                Insert(t);
                return Opened::kElement;
            }
            // A SELECT inside a SELECT acts as its end tag and opens nothing.
            if (t == tag::select) {
                if (InSelectScope(tag::select)) PopUntil(tag::select);
                return Opened::kNothing;
            }
            if (t == tag::input || t == tag::keygen || t == tag::textarea) {
                // An input field cannot stand in a SELECT: it closes the list and is then read in
                // the mode around it. If something other than options lies between, it is ignored.
                if (!InSelectScope(tag::select)) return Opened::kNothing;
                PopUntil(tag::select);
                return Start(token);
            }
            if (t == tag::script || t == tag::template_) return StartInBody(token);
            return Opened::kNothing;
        }
    }
    return Opened::kNothing;
}

// An end tag of an outer table part closes the inner ones step by step through EndTag. With a full
// table open, "</table>" in a cell closes the cell, is read again in kRow and closes the row, then
// the TBODY in kTableBody, and at last the TABLE in kTable.
void OpenElements::EndInMode(Mode mode, TagId t) {
    switch (mode) {
        case Mode::kBody:
            return EndInBody(t);
        case Mode::kCell:
            if (t == tag::td || t == tag::th) {
                // An end tag for TH does not close a TD, so the scope is asked for the very tag
                // that was written.
                if (!InTableScope(t)) return;
                GenerateImpliedEndTags();
                PopUntil(t);
                ClearToLastMarker();
                return;
            }
            if (t == tag::body || t == tag::caption || t == tag::col || t == tag::colgroup ||
                t == tag::html)
                return;
            if (t == tag::table || (FlagsOf(t) & kTableSection) || t == tag::tr) {
                if (!InTableScope(t)) return;
                CloseCell();
                return EndTag(t);
            }
            return EndInBody(t);
        case Mode::kCaption:
            if (t == tag::caption || t == tag::table) {
                if (!InTableScope(tag::caption)) return;
                GenerateImpliedEndTags();
                PopUntil(tag::caption);
                ClearToLastMarker();
                if (t == tag::table) EndTag(t);
                return;
            }
            if (t == tag::body || t == tag::col || t == tag::colgroup || t == tag::html ||
                (FlagsOf(t) & kTableSection) || t == tag::td || t == tag::th || t == tag::tr)
                return;
            return EndInBody(t);
        case Mode::kRow:
            if (t == tag::tr || t == tag::table || (FlagsOf(t) & kTableSection)) {
                // The section has to be open before the row is given up for it; otherwise a stray
                // "</tfoot>" in a TBODY would close the row.
                if (t != tag::tr && t != tag::table && !InTableScope(t)) return;
                if (!InTableScope(tag::tr)) return;
                ClearBackTo({tag::tr, tag::template_, tag::html});
                Pop();
                if (t != tag::tr) EndTag(t);
                return;
            }
            if (t == tag::body || t == tag::caption || t == tag::col || t == tag::colgroup ||
                t == tag::html || t == tag::td || t == tag::th)
                return;
            return EndInTable(t);
        case Mode::kTableBody:
            if ((FlagsOf(t) & kTableSection) || t == tag::table) {
                if (t == tag::table) {
                    if (!InTableScope(tag::tbody) && !InTableScope(tag::thead) &&
                        !InTableScope(tag::tfoot))
                        return;
                } else if (!InTableScope(t)) {
                    return;
                }
                ClearBackTo({tag::tbody, tag::thead, tag::tfoot, tag::template_, tag::html});
                Pop();
                if (t == tag::table) EndTag(t);
                return;
            }
            if (t == tag::body || t == tag::caption || t == tag::col || t == tag::colgroup ||
                t == tag::html || t == tag::td || t == tag::th || t == tag::tr)
                return;
            return EndInTable(t);
        case Mode::kColumnGroup:
            if (t == tag::template_) return EndInBody(t);
            if (t == tag::colgroup) {
                if (Current(tag::colgroup)) Pop();
                return;
            }
            if (t == tag::col) return;
            if (!Current(tag::colgroup)) return;
            Pop();
            return EndTag(t);
        case Mode::kTable:
            return EndInTable(t);
        case Mode::kTemplate:
            // Before its content has begun, a template ends only by its own end tag.
            if (t == tag::template_) return EndInBody(t);
            return;
        case Mode::kSelect: {
            const bool tableLevel = t == tag::caption || t == tag::table ||
                                    (FlagsOf(t) & kTableSection) || t == tag::tr || t == tag::td ||
                                    t == tag::th;
            if (SelectInTable() && tableLevel) {
                // Asked while the SELECT is still open: an end tag for a table part that is not
                // there must not close the list.
                if (!InTableScope(t)) return;
                PopUntil(tag::select);
                return EndTag(t);
            }
            if (t == tag::optgroup) {
                // The end tag of an OPTGROUP also ends an OPTION directly inside it. An OPTION
                // that stands in the SELECT itself stays open, and then nothing is closed.
                if (Current(tag::option) && stack_.size() >= 2 &&
                    !stack_[stack_.size() - 2].foreign &&
                    stack_[stack_.size() - 2].tag == tag::optgroup)
                    Pop();
                if (Current(tag::optgroup)) Pop();
                return;
            }
            if (t == tag::option) {
                if (Current(tag::option)) Pop();
                return;
            }
            if (t == tag::select) {
                if (InSelectScope(tag::select)) PopUntil(tag::select);
                return;
            }
            if (t == tag::template_) return EndInBody(t);
            return;
        }
    }
}

// ---- In body ----------------------------------------------------------------------------------

Opened OpenElements::StartInBody(const StartTagToken& token) {
    // The tests run in order and the first that fits returns, so tags ignored here are sorted out
    // before the groups by flag. The result tells the caller what was left open: kNothing for void
    // and ignored tags, kRawText or kPlainText where the following characters are not markup.
    // Blocks open without Reconstruct, so formatting comes back inside them with their first text.
    const TagId t = token.tag;
    const std::uint32_t flags = FlagsOf(t);
    using namespace tag;
    if (RulesOutAFrameset(token)) framesetOk_ = false;
    if (t == frameset) {
        // It takes the body's place while the body holds nothing that rules it out: every element
        // open goes, and from there the parser reads framesets alone (inside a template it
        // ignores it).
        if (!framesetOk_ || phase_ != Phase::kBody || TemplateOpen()) return Opened::kNothing;
        // The stack is emptied through Pop, which keeps the counts right, before FRAMESET becomes
        // its one element. The formatting list is cleared with it, so nothing of the dropped body
        // can be opened again.
        PopThrough(0);
        active_.clear();
        phase_ = Phase::kFrameset;
        Insert(t);
        return Opened::kElement;
    }
    // The parser holds nothing in a MENUITEM, and re-opens no formatting element for it.
    if (t == menuitem) return Opened::kNothing;
    if (t == isindex) {
        // The parser writes a form of its own in its place (rules, a label, a field) and closes
        // it at once, as it would close a FORM: it ends a P, leaves nothing open, and takes no
        // form where the form pointer names one.
        if (!form_ || TemplateOpen()) ClosePInButtonScope();
        return Opened::kNothing;
    }
    if (t == html || t == body || t == head || t == caption || t == col || t == colgroup ||
        t == frame || (flags & kTableSection) || t == td || t == th || t == tr)
        return Opened::kNothing;
    if (t == base || t == basefont || t == bgsound || t == link || t == meta)
        return Opened::kNothing;
    if (t == noframes || t == script || t == style || t == title) {
        Insert(t);
        return Opened::kRawText;
    }
    if (t == template_) {
        Insert(t);
        PushMarker();
        return Opened::kElement;
    }
    if (flags & kClosesP) {
        // In "<p><b>x<div>y" the DIV ends the P and the B inside it. The B stays in the list, and
        // the text y opens it again within the DIV.
        ClosePInButtonScope();
        Insert(t);
        return Opened::kElement;
    }
    if (flags & kHeading) {
        ClosePInButtonScope();
        if (!stack_.empty() && !stack_.back().foreign && (stack_.back().flags & kHeading)) Pop();
        Insert(t);
        return Opened::kElement;
    }
    if (t == pre || t == listing) {
        ClosePInButtonScope();
        Insert(t);
        return Opened::kElement;
    }
    if (t == form) {
        // Inside a template every form is inserted, and none becomes the form element pointer.
        const bool inTemplate = TemplateOpen();
        // The pointer is an id that outlives the element: a form closed by its surroundings still
        // blocks new ones until a form end tag resets it.
        if (form_ && !inTemplate) return Opened::kNothing;
        ClosePInButtonScope();
        const std::uint32_t id = Insert(t).id;
        if (!inTemplate) form_ = id;
        return Opened::kElement;
    }
    if (t == li || t == dd || t == dt) {
        // Looks for the item that the new one ends. ADDRESS, DIV and P are passed over although
        // they are special, so with UL, LI, P open a new LI closes both the P and the old LI. A
        // nested UL stops the search, which keeps the outer item open around the inner list. DD
        // and DT end each other.
        for (std::size_t k = stack_.size(); k-- > 0;) {
            const Element& e = stack_[k];
            const bool same = !e.foreign && (t == li ? e.tag == li : (e.tag == dd || e.tag == dt));
            if (same) {
                GenerateImpliedEndTags(e.tag);
                PopThrough(k);
                break;
            }
            const bool special = e.foreign ? (e.flags & kIntegration) : (e.flags & kSpecial);
            if (special && (e.foreign || (e.tag != address && e.tag != div && e.tag != p))) break;
        }
        ClosePInButtonScope();
        Insert(t);
        return Opened::kElement;
    }
    if (t == plaintext) {
        ClosePInButtonScope();
        Insert(t);
        return Opened::kPlainText;
    }
    if (t == button) {
        // Buttons do not nest: a second BUTTON first ends the open one with what is inside it.
        if (InScope(button)) {
            GenerateImpliedEndTags();
            PopUntil(button);
        }
        Reconstruct();
        Insert(t);
        return Opened::kElement;
    }
    if (t == a) {
        if (const auto entry = LastEntryAfterMarker(a)) {
            const std::uint32_t id = active_[*entry].element.id;
            Adopt(a);
            // Still there after the adoption agency: it goes from the list and the stack.
            const auto again = std::find_if(active_.begin(), active_.end(), [&](const Entry& e) {
                return !e.marker && e.element.id == id;
            });
            // Adopt leaves the entry in place when the A is out of scope, as in "<a><table><a>",
            // where the TABLE bounds the search. The old A is then taken out of both lists by
            // hand, and the TABLE above it stays open.
            if (again != active_.end()) active_.erase(again);
            if (const auto index = StackIndexOf(id)) {
                SetOnStack(id, false);
                Counted(stack_[*index], -1);
                stack_.erase(stack_.begin() + std::ptrdiff_t(*index));
            }
        }
        Reconstruct();
        // The list entry copies the element just inserted, id included, which is how Adopt and
        // Reconstruct later tell whether it is still open.
        PushFormatting(Insert(t), token.identity);
        return Opened::kElement;
    }
    if (flags & kFormatting) {
        Reconstruct();
        PushFormatting(Insert(t), token.identity);
        return Opened::kElement;
    }
    if (t == nobr) {
        // The first call may bring back a NOBR that is in the list, which the scope test must then
        // see. The second opens again what Adopt closed along with it.
        Reconstruct();
        if (InScope(nobr)) {
            Adopt(nobr);
            Reconstruct();
        }
        PushFormatting(Insert(t), token.identity);
        return Opened::kElement;
    }
    if (t == applet || t == marquee || t == object) {
        Reconstruct();
        Insert(t);
        // The marker keeps formatting opened inside the object from leaking out; the element's end
        // tag clears the list back to it.
        PushMarker();
        return Opened::kElement;
    }
    if (t == table) {
        // In quirks mode a TABLE stays inside an open P, which makes the nesting one deeper than
        // in standards mode.
        if (!quirks_) ClosePInButtonScope();
        Insert(t);
        return Opened::kElement;
    }
    if (flags & kVoid) {
        // These stand in a line of text and need the formatting around them, so the closed
        // formatting elements are opened again even though the tag itself leaves nothing open.
        if (t == area || t == br || t == embed || t == img || t == image || t == keygen ||
            t == wbr || t == input)
            Reconstruct();
        if (t == hr) ClosePInButtonScope();
        return Opened::kNothing;
    }
    if (t == textarea || t == iframe || t == noembed) {
        Insert(t);
        return Opened::kRawText;
    }
    if (t == xmp) {
        ClosePInButtonScope();
        Reconstruct();
        Insert(t);
        return Opened::kRawText;
    }
    if (t == optgroup || t == option) {
        if (Current(option)) Pop();
        Reconstruct();
        Insert(t);
        return Opened::kElement;
    }
    if (t == rb || t == rtc || t == rp || t == rt) {
        // RP and RT keep an RTC open around them. With RUBY, RTC, RT open a new RT ends just the
        // old RT, while a new RB ends the RTC as well.
        if (InScope(ruby)) GenerateImpliedEndTags(t == rp || t == rt ? std::uint32_t(rtc) : 0u);
        Insert(t);
        return Opened::kElement;
    }
    if (t == select) {
        // Opened among a table's parts (a template's too), table tags end it.
        const Mode mode = CurrentMode();
        // The mode is read before the SELECT is inserted; afterwards CurrentMode would answer
        // kSelect whatever the surroundings.
        const bool inTable = mode == Mode::kTable || mode == Mode::kCaption ||
                             mode == Mode::kTableBody || mode == Mode::kRow || mode == Mode::kCell;
        Reconstruct();
        Element& e = Insert(t);
        if (inTable) e.flags |= kSelectInTable;
        return Opened::kElement;
    }
    if (t == math || t == svg) {
        Reconstruct();
        Element& e = Insert(t, true);
        e.name = WrittenName(token);
        // Insert gave the element the flags of an HTML tag; these replace them and record the
        // language, which StartForeign passes on to the elements inside.
        e.flags = ForeignFlagsOf(t, t == math);
        if (token.selfClosing) {
            Pop();
            return Opened::kNothing;
        }
        return Opened::kElement;
    }
    if (StartReconstructs(t)) Reconstruct();
    Insert(t);
    return Opened::kElement;
}

// Most end tags first ask whether their element is in scope and are ignored if it is not. This has
// to come before GenerateImpliedEndTags and PopUntil, which would otherwise close unrelated
// elements.
void OpenElements::EndInBody(TagId t) {
    const std::uint32_t flags = FlagsOf(t);
    using namespace tag;
    if (t == body || t == html || t == head) return;
    if (t == template_) {
        // Wherever it is: its end tag is the head's business, which does not look at scope.
        if (!TemplateOpen()) return;
        GenerateImpliedEndTags();
        PopUntil(template_);
        ClearToLastMarker();
        return;
    }
    if (flags & kBlockEnd) {
        if (!InScope(t)) return;
        GenerateImpliedEndTags();
        PopUntil(t);
        return;
    }
    // Inside a template no form is the pointer's: the end tag ends a form in scope only when
    // that form is the current node once the implied end tags are generated (else the parser
    // ignores it).
    if (t == form && TemplateOpen()) {
        if (!InScope(form)) return;
        GenerateImpliedEndTags();
        if (Current(form)) Pop();
        return;
    }
    if (t == form) {
        const auto node = form_;
        // Reset even when the form turns out to be closed or out of scope, so that the next FORM
        // tag is accepted again.
        form_.reset();
        if (!node) return;
        const auto index = StackIndexOf(*node);
        if (!index || !InScope(form)) return;
        GenerateImpliedEndTags();
        // The form is taken out from the middle of the stack and what was opened in it stays open:
        // "<form><div></form>" leaves the DIV. The index found earlier still holds, because the
        // implied end tags removed entries above the form alone.
        SetOnStack(*node, false);
        Counted(stack_[*index], -1);
        stack_.erase(stack_.begin() + std::ptrdiff_t(*index));
        return;
    }
    if (t == p) {
        // An end tag without an open P makes an empty P, which is closed again two lines on. It
        // counts as an element made by the parser.
        if (!InScope(p, button)) Insert(tag::p, false, true);
        GenerateImpliedEndTags(p);
        PopUntil(p);
        return;
    }
    if (t == li) {
        // Lists bound this search, so "</li>" in a nested UL that has no open item does not close
        // the item around that list.
        if (!InScope(li, ol)) return;
        GenerateImpliedEndTags(li);
        PopUntil(li);
        return;
    }
    if (t == dd || t == dt) {
        if (!InScope(t)) return;
        GenerateImpliedEndTags(t);
        PopUntil(t);
        return;
    }
    if (flags & kHeading) {
        if (!InScope(h1) && !InScope(h2) && !InScope(h3) && !InScope(h4) && !InScope(h5) &&
            !InScope(h6))
            return;
        GenerateImpliedEndTags();
        // The end tag of one heading closes an open heading of another level: "<h1>x</h3>" ends
        // the H1.
        PopUntilOneOf({h1, h2, h3, h4, h5, h6});
        return;
    }
    if (t == a || t == nobr || (flags & kFormatting)) {
        // False from Adopt means that no entry is listed after the last marker; an element of that
        // tag may still be open, and the plain search finds it.
        if (!Adopt(t)) AnyOtherEnd(t);
        return;
    }
    if (t == applet || t == marquee || t == object) {
        if (!InScope(t)) return;
        GenerateImpliedEndTags();
        PopUntil(t);
        ClearToLastMarker();
        return;
    }
    if (t == br) {
        // Read as a BR's start tag, but for the frameset: the parser still takes one after it.
        Reconstruct();
        return;
    }
    AnyOtherEnd(t);
}

// ---- In table ---------------------------------------------------------------------------------

Opened OpenElements::StartInTable(const StartTagToken& token) {
    const TagId t = token.tag;
    using namespace tag;
    // Ends what was opened directly in the table, such as a DIV misplaced there, before the next
    // table part is added.
    const auto clear = [this] { ClearBackTo({table, template_, html}); };
    if (t == caption) {
        clear();
        PushMarker();
        Insert(t);
        return Opened::kElement;
    }
    if (t == colgroup) {
        clear();
        Insert(t);
        return Opened::kElement;
    }
    if (t == col) {
        clear();
        // The COLGROUP made here stays open, so the COL tags that follow are read in kColumnGroup
        // and add no further group.
        Insert(tag::colgroup, false, true);
        return Opened::kNothing;  // the COL itself opens nothing
    }
    if (FlagsOf(t) & kTableSection) {
        clear();
        Insert(t);
        return Opened::kElement;
    }
    if (t == td || t == th || t == tr) {
        clear();
        Insert(tag::tbody, false, true);
        return Start(token);
    }
    if (t == table) {
        if (!InTableScope(table)) return Opened::kNothing;
        // A TABLE directly among another table's parts ends that table first. One inside a cell
        // does not come here, since a cell's content is read as body, and it nests.
        PopUntil(table);
        return Start(token);
    }
    if (t == style || t == script || t == template_) return StartInBody(token);
    if (t == input && token.hiddenInput) return Opened::kNothing;
    if (t == form) {
        // Inserted and ended at once; it is the form element pointer's all the same.
        if (!form_ && !TemplateOpen()) form_ = nextId_++;
        return Opened::kNothing;
    }
    // Anything else goes before the table, as in body.
    return StartInBody(token);
}

void OpenElements::EndInTable(TagId t) {
    using namespace tag;
    if (t == table) {
        if (!InTableScope(table)) return;
        // Takes everything still open in the table with it, which the scope test above has shown
        // to end at a TABLE.
        PopUntil(table);
        return;
    }
    if (t == body || t == caption || t == col || t == colgroup || t == html ||
        (FlagsOf(t) & kTableSection) || t == td || t == th || t == tr)
        return;
    EndInBody(t);
}

// ---- In SVG and MathML ------------------------------------------------------------------------

Opened OpenElements::StartForeign(const StartTagToken& token) {
    const TagId t = token.tag;
    const bool leaves = (FlagsOf(t) & kLeavesForeign) || (t == tag::font && token.fontWithLooks);
    if (leaves) {
        // An HTML tag breaks out of foreign content: in "<svg><g><div>" both G and SVG are closed
        // and the DIV is read as HTML. Inside foreignObject the loop stops at that integration
        // point, and the second pass goes by the HTML rules there.
        while (inForeignContent() && !(stack_.back().flags & kIntegration))
            Pop();
        return Start(token);
    }
    // An element of the current node's language.
    const bool mathMl = stack_.back().flags & kMathMl;
    // The language was read from the parent above, because after this the new element is the
    // current node.
    Element& e = Insert(t, true);
    e.name = WrittenName(token);
    e.flags = ForeignFlagsOf(t, mathMl);
    // Whether annotation-xml holds HTML depends on its attributes, so ForeignFlagsOf cannot tell
    // from the tag and the token decides.
    if (mathMl && t == tag::annotation_xml && token.htmlAnnotation) e.flags |= kIntegration;
    if (token.selfClosing) {
        Pop();
        return Opened::kNothing;
    }
    return Opened::kElement;
}

// Matches names as the page wrote them, and passes over foreign elements that differ: "</svg>"
// with a G open closes both. On reaching an HTML element it leaves the tag to the current mode, so
// with DIV, SVG, G open a "</div>" closes all three.
void OpenElements::EndForeign(TagId t) {
    for (std::size_t k = stack_.size(); k-- > 0;) {
        const Element& e = stack_[k];
        if (!e.foreign) return EndInMode(CurrentMode(), t);
        if (e.name == written_) {
            PopThrough(k);
            return;
        }
    }
}

}  // namespace vl::html::detail
