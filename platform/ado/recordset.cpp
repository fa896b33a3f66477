/*
 * Keeps a table of nullable texts in memory and moves a current record through it. Records stay
 * where they were added; a separate list of indexes gives the visible order, so sorting rearranges
 * that list and not the data. The current position is an index into the visible order, with -1
 * before the first row and the row count after the last. Fields are defined first, then the
 * recordset is opened, and record operations fail until that is done. Failures leave through one
 * helper that raises a numbered error, and searches parse their criterion before they move the
 * position.
 */
#include "platform/ado/recordset.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/vb/error.h"

namespace vl::ado {
// No branch returns or breaks, so the function relies on vb::Raise not returning.
// kErrInvalidArgument has no case of its own: it takes the default text, as would an unlisted
// number, and the number itself is passed on unchanged.
void RaiseError(std::int32_t number) {
    switch (number) {
        case kErrItemNotFound:
            vb::Raise(number, kErrorSource,
                      u"Item cannot be found in the collection corresponding to the requested name "
                      u"or ordinal.");
        case kErrNoCurrentRecord:
            vb::Raise(number, kErrorSource,
                      u"Either BOF or EOF is True, or the current record has been deleted. "
                      u"Requested operation requires a current record.");
        case kErrObjectClosed:
            vb::Raise(number, kErrorSource, u"Operation is not allowed when the object is closed.");
        case kErrIllegalOperation:
            vb::Raise(number, kErrorSource, u"Operation is not allowed in this context.");
        case kErrMultipleStep:
            vb::Raise(number, kErrorSource,
                      u"Multiple-step operation generated errors. Check each status value.");
        default:
            vb::Raise(number, kErrorSource,
                      u"Arguments are of the wrong type, are out of acceptable range, or are in "
                      u"conflict with one another.");
    }
}

namespace {

// Being noreturn, it lets a function such as FieldIndex end in a failure without a return value.
[[noreturn]] void Fail(std::int32_t number) {
    RaiseError(number);
}

// Removes U+0020 only; tabs and line breaks stay. The result is a view into the caller's text, so
// that text must outlive it.
std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return s;
}

// Three-way result: negative, zero or positive. Values compare as lowered text, never as numbers,
// so "10" comes before "9".
int CompareText(const Value& a, const Value& b) {
    if (!a || !b) return a ? 1 : b ? -1 : 0;  // Null first
    const auto la = text::Lower(*a), lb = text::Lower(*b);
    return la < lb ? -1 : la > lb ? 1 : 0;
}

struct SortKey {
    std::size_t field;
    bool descending;
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

// op has no default value. ParseCriterion fails unless it has found an operator, so a returned
// criterion has it set.
struct Criterion {
    std::u16string field;
    Op op;
    std::u16string value;
};

// "Field op value": value quoted with '...' ('' for a quote), #...#, or bare.
Criterion ParseCriterion(std::u16string_view c) {
    c = TrimBlanks(c);
    std::size_t i = 0;
    // A bracketed name may contain blanks and operator characters; i ends up one past the closing
    // bracket.
    if (!c.empty() && c[0] == u'[') {
        i = c.find(u']');
        if (i == std::u16string_view::npos) Fail(kErrInvalidArgument);
        ++i;
    } else {
        // An unbracketed name stops at a blank or at an operator sign, so "Site='x'" yields Site
        // without needing blanks.
        while (i < c.size() && c[i] != u' ' && c[i] != u'=' && c[i] != u'<' && c[i] != u'>')
            ++i;
    }
    Criterion out;
    out.field = std::u16string(c.substr(0, i));
    if (!out.field.empty() && out.field.front() == u'[')
        out.field = out.field.substr(1, out.field.size() - 2);
    auto rest = TrimBlanks(c.substr(i));
    // The first matching entry wins, so two-character operators must precede their one-character
    // beginnings. With "<" first, "<= 5" would be read as "<" with the value "= 5". LIKE includes
    // its blank, so it must be followed by one.
    static const std::pair<std::u16string_view, Op> kOps[] = {
        {u"<=", Op::Le}, {u">=", Op::Ge}, {u"<>", Op::Ne},     {u"=", Op::Eq},
        {u"<", Op::Lt},  {u">", Op::Gt},  {u"LIKE ", Op::Like}};
    bool found = false;
    for (const auto& [text, op] : kOps) {
        if (rest.size() >= text.size() && text::EqualsNoCase(rest.substr(0, text.size()), text)) {
            out.op = op;
            rest = TrimBlanks(rest.substr(text.size()));
            found = true;
            break;
        }
    }
    // A missing value is refused, but a quoted empty one passes: in "Site = ''" the rest is two
    // quotes, which gives an empty value.
    if (!found || out.field.empty() || rest.empty()) Fail(kErrInvalidArgument);
    if (rest.front() == u'\'') {
        // Runs until the closing quote. For 'it''s' the quote at k = 3 is followed by another, so
        // one quote is added and k skips to 4; the quote at k = 6 has no partner and ends the
        // value it's.
        for (std::size_t k = 1;; ++k) {
            if (k >= rest.size()) Fail(kErrInvalidArgument);
            if (rest[k] != u'\'') {
                out.value += rest[k];
            } else if (k + 1 < rest.size() && rest[k + 1] == u'\'') {
                out.value += u'\'';
                ++k;
            } else {
                // Only blanks may follow the closing quote, so compound criteria such as "A = 'x'
                // AND B = 'y'" raise error 3001.
                if (!TrimBlanks(rest.substr(k + 1)).empty()) Fail(kErrInvalidArgument);
                break;
            }
        }
    } else if (rest.front() == u'#') {
        // The length check keeps a lone # from serving as both opening and closing mark. The
        // content stays text and is not converted to a date.
        if (rest.size() < 2 || rest.back() != u'#') Fail(kErrInvalidArgument);
        out.value = std::u16string(rest.substr(1, rest.size() - 2));
    } else {
        out.value = std::u16string(rest);
    }
    return out;
}

// Wildcards count only at the ends, one at each; "a*b" matches just that literal text. The front
// one is erased before the back is examined, so a single "*" is used once, leaves an empty pattern
// and matches any non-Null text.
bool LikeMatch(const std::u16string& text, std::u16string pattern) {
    const auto isWild = [](char16_t ch) { return ch == u'*' || ch == u'%'; };
    const bool front = !pattern.empty() && isWild(pattern.front());
    if (front) pattern.erase(0, 1);
    const bool back = !pattern.empty() && isWild(pattern.back());
    if (back) pattern.pop_back();
    const auto t = text::Lower(text), p = text::Lower(pattern);
    if (front && back) return t.find(p) != std::u16string::npos;
    // The size test must come first: with a longer pattern the subtraction would wrap around and
    // compare would throw. For "it's" and "*S" it compares one character from index 3.
    if (front) return t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
    if (back) return t.compare(0, p.size(), p) == 0;
    return t == p;
}

bool Matches(const Value& v, const Criterion& c) {
    // Null fails for each operator, including <>, so "Site <> 'x'" passes over records whose Site
    // is Null.
    if (!v) return false;
    if (c.op == Op::Like) return LikeMatch(*v, c.value);
    const int cmp = CompareText(v, Value(c.value));
    switch (c.op) {
        case Op::Eq:
            return cmp == 0;
        case Op::Ne:
            return cmp != 0;
        case Op::Lt:
            return cmp < 0;
        case Op::Gt:
            return cmp > 0;
        case Op::Le:
            return cmp <= 0;
        case Op::Ge:
            return cmp >= 0;
        case Op::Like:
            break;
    }
    return false;
}

}  // namespace

std::shared_ptr<Recordset> Recordset::Create() {
    return std::make_shared<Recordset>();
}

void Recordset::AppendField(std::u16string name, DataType type, long definedSize) {
    // AddNew sizes a record by the number of fields at that moment, so a field added later would
    // have no slot in existing records.
    if (open_) Fail(kErrIllegalOperation);
    if (name.empty() || definedSize < 0) Fail(kErrInvalidArgument);
    // Names differing only in letter case are refused, because FieldIndex would only ever find the
    // first.
    for (const auto& f : fields_)
        if (text::EqualsNoCase(f.name, name)) Fail(kErrInvalidArgument);
    fields_.push_back({std::move(name), type, definedSize});
}

std::size_t Recordset::FieldIndex(FieldRef field) const {
    if (const auto* number = std::get_if<long>(&field)) {
        if (*number < 0 || *number >= long(fields_.size())) Fail(kErrItemNotFound);
        return std::size_t(*number);
    }
    const auto name = std::get<std::u16string_view>(field);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text::EqualsNoCase(fields_[i].name, name)) return i;
    Fail(kErrItemNotFound);
}

const FieldInfo& Recordset::Field(FieldRef field) const {
    return fields_[FieldIndex(field)];
}

void Recordset::Open() {
    if (open_) Fail(kErrIllegalOperation);
    open_ = true;
    position_ = -1;
}

// Records, view and sort text go together, because order_ holds indexes into records_. Fields may
// be appended again before the next Open.
void Recordset::Close() {
    RequireOpen();
    open_ = false;
    records_.clear();
    order_.clear();
    sort_.clear();
    position_ = -1;
}

void Recordset::RequireOpen() const {
    if (!open_) Fail(kErrObjectClosed);
}

// The open check comes first, so a closed recordset reports 3704 rather than 3021.
void Recordset::RequireCurrent() const {
    RequireOpen();
    if (Bof() || Eof()) Fail(kErrNoCurrentRecord);
}

// The record joins the end of the view even when a sort is set, and takes its sorted place at the
// next call of Sort.
void Recordset::AddNew() {
    RequireOpen();
    records_.emplace_back(fields_.size());
    order_.push_back(records_.size() - 1);
    position_ = long(order_.size()) - 1;
}

// Nothing is left to store, but the call still fails when there is no current record.
void Recordset::Update() {
    RequireCurrent();
}

Value Recordset::GetValue(FieldRef field) const {
    // The field is resolved before the record check, so an unknown field gives 3265 even on an
    // empty or closed recordset.
    const std::size_t index = FieldIndex(field);
    RequireCurrent();
    return records_[order_[std::size_t(position_)]][index];
}

void Recordset::SetValue(FieldRef field, Value value) {
    const std::size_t index = FieldIndex(field);
    RequireCurrent();
    // Length is counted in UTF-16 units and may equal the defined size: with size 8, 8 units pass
    // and 9 fail. Null skips the check.
    if (value && long(value->size()) > fields_[index].definedSize) Fail(kErrMultipleStep);
    records_[order_[std::size_t(position_)]][index] = std::move(value);
}

// The whole criterion is read before order_ changes, so a bad key leaves the previous order and
// current record in place.
void Recordset::Sort(std::u16string_view criteria) {
    RequireOpen();
    std::vector<SortKey> keys;
    // The bound is <= so that text after a last comma is examined too: "Site," gives an empty
    // second part and fails. Empty criteria run once, add no key and leave the loop.
    for (std::size_t from = 0; from <= criteria.size();) {
        auto comma = criteria.find(u',', from);
        if (comma == std::u16string_view::npos) comma = criteria.size();
        auto part = TrimBlanks(criteria.substr(from, comma - from));
        from = comma + 1;
        if (part.empty()) {
            if (!TrimBlanks(criteria).empty()) Fail(kErrInvalidArgument);
            continue;
        }
        bool descending = false;
        const auto blank = part.find(u' ');
        if (blank != std::u16string_view::npos) {
            const auto direction = TrimBlanks(part.substr(blank));
            if (text::EqualsNoCase(direction, u"DESC"))
                descending = true;
            else if (!text::EqualsNoCase(direction, u"ASC"))
                Fail(kErrInvalidArgument);
            part = part.substr(0, blank);
        }
        if (part.size() >= 2 && part.front() == u'[' && part.back() == u']')
            part = part.substr(1, part.size() - 2);
        keys.push_back({FieldIndex(part), descending});
    }
    // Starting again from 0, 1, 2... makes ties fall back to the order of addition, not to an
    // earlier sort. With no keys the comparison is always false, and this order remains.
    order_.resize(records_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        for (const auto& key : keys) {
            const int cmp = CompareText(records_[a][key.field], records_[b][key.field]);
            // DESC reverses the test for unequal values only, so Null moves to the end while equal
            // records keep their order.
            if (cmp != 0) return key.descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    sort_ = std::u16string(criteria);
    position_ = order_.empty() ? -1 : 0;
}

long Recordset::RecordCount() const {
    RequireOpen();
    return long(order_.size());
}

bool Recordset::Bof() const {
    RequireOpen();
    return order_.empty() || position_ < 0;
}

bool Recordset::Eof() const {
    RequireOpen();
    return order_.empty() || position_ >= long(order_.size());
}

long Recordset::AbsolutePosition() const {
    return Bof() || Eof() ? 0 : position_ + 1;
}

void Recordset::MoveFirst() {
    RequireOpen();
    position_ = order_.empty() ? -1 : 0;
}

// On an empty recordset this gives -1, the same state MoveFirst sets.
void Recordset::MoveLast() {
    RequireOpen();
    position_ = long(order_.size()) - 1;
}

// From BOF the position goes from -1 to 0, the first record. An empty recordset counts as EOF, so
// the call fails there.
void Recordset::MoveNext() {
    RequireOpen();
    if (Eof()) Fail(kErrNoCurrentRecord);
    ++position_;
}

void Recordset::MovePrevious() {
    RequireOpen();
    if (Bof()) Fail(kErrNoCurrentRecord);
    --position_;
}

// Needs a current record to start from, so after an unsuccessful search the caller must move back
// onto a row first. A criterion that cannot be read leaves the position unchanged.
void Recordset::Find(std::u16string_view criteria, long skip, SearchDirection direction) {
    RequireCurrent();
    const Criterion c = ParseCriterion(criteria);
    const std::size_t field = FieldIndex(std::u16string_view(c.field));
    const long step = direction == SearchDirection::Forward ? 1 : -1;
    // With skip 0 the current record itself is tested; a caller looking for the next match passes
    // 1. From position 3 backward with skip 1, the search starts at 2. A start outside the rows
    // runs no test and ends at EOF or BOF.
    for (long p = position_ + step * skip; p >= 0 && p < long(order_.size()); p += step) {
        if (Matches(records_[order_[std::size_t(p)]][field], c)) {
            position_ = p;
            return;
        }
    }
    position_ = direction == SearchDirection::Forward ? long(order_.size()) : -1;
}

}  // namespace vl::ado
