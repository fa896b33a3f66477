/*
 * Checks that calls made through IDispatch reach the same C++ members as calls through the vtable.
 * A table maps each name, DISPID and call kind to a member of IRecorder, and Recorder supplies
 * simple bodies whose results show which arguments arrived. Most tests call by DISPID through the
 * fixture's `dispatch` pointer and compare the outcome with `recorder`, the vtable view of the
 * same object. One test builds its own table and queries it directly, without any object. The
 * failure test depends on its order, because a reported error stays with the thread until
 * something takes it.
 */
#include "platform/com/dispatch_table.h"

#include <gtest/gtest.h>

#include "platform/com/error_info.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"

namespace {

using namespace vl::com;

// The signatures differ on purpose, so that together they cover strings, numbers, booleans, 16-bit
// integers, whole VARIANTs, interface pointers, indexed properties and a pointer that is both read
// and written.
struct IRecorder : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT Join(BSTR text, LONG count, double ratio, VARIANT_BOOL flag, BSTR* joined) = 0;
    // `value` is input and output at once, unlike the trailing pointers of Join or Kind, which
    // only carry a result.
    virtual HRESULT Twice(LONG* value) = 0;
    virtual HRESULT get_Level(SHORT* level) = 0;
    virtual HRESULT put_Level(SHORT level) = 0;
    virtual HRESULT Kind(VARIANT value, LONG* vt) = 0;
    virtual HRESULT Partner(IRecorder* other, BSTR* name) = 0;
    virtual HRESULT get_Item(LONG index, BSTR* item) = 0;
    virtual HRESULT put_Item(LONG index, BSTR item) = 0;
    virtual HRESULT Fail() = 0;
    virtual HRESULT Words(VARIANT* words) = 0;
};
VL_DEFINE_IID(IRecorder, "9A1E3C55-7B2D-4F60-8E1A-3C5D7F9B1A01");

}  // namespace

// The unnamed namespace is closed around this specialisation because C++ allows it only in a
// namespace that encloses the template. It must also be declared before any use that would
// instantiate the general template.
template <>
inline const DispatchTable& vl::com::DispatchTableOf<IRecorder>() {
    using M = DispatchMembers<IRecorder>;
    // Built once, on the first call. Function is used where the last pointer is the result, and
    // Method where nothing is returned that way, so Twice keeps its pointer as an ordinary
    // argument. A get and a put share one DISPID and are told apart by the call flags. Level
    // carries Shorts() because its C++ type alone does not distinguish a number from a
    // VARIANT_BOOL.
    static const DispatchTable table{
        M::Get(u"Name", 1, &IRecorder::get_Name),
        M::Put(u"Name", 1, &IRecorder::put_Name),
        M::Function(u"Join", 2, &IRecorder::Join),
        M::Method(u"Twice", 3, &IRecorder::Twice),
        M::Get(u"Level", 4, &IRecorder::get_Level).Shorts(),
        M::Put(u"Level", 4, &IRecorder::put_Level).Shorts(),
        M::Function(u"Kind", 5, &IRecorder::Kind),
        M::Function(u"Partner", 6, &IRecorder::Partner),
        M::Get(u"Item", 7, &IRecorder::get_Item),
        M::Put(u"Item", 7, &IRecorder::put_Item),
        M::Method(u"Fail", 8, &IRecorder::Fail),
        M::Get(u"Words", 9, &IRecorder::Words),
    };
    return table;
}

namespace {

class Recorder final : public Object<Dual<IRecorder>> {
public:
    HRESULT get_Name(BSTR* name) override { return name_.CopyTo(name); }
    HRESULT put_Name(BSTR name) override {
        // By COM convention an input BSTR still belongs to the caller, who may free it after the
        // call, so the property needs its own copy.
        name_ = Bstr::CopyOf(name);
        return S_OK;
    }
    HRESULT Join(BSTR text, LONG count, double ratio, VARIANT_BOOL flag, BSTR* joined) override {
        std::u16string s(View(text));
        // The separators make a swapped or badly converted argument visible: "w", 3, 0.5 and
        // VARIANT_TRUE give "w|3|0.5|yes". Any flag value other than VARIANT_TRUE reads as "no".
        s += u"|" + Variant(count).ToString() + u"|" + Variant(ratio).ToString() + u"|" +
             (flag == VARIANT_TRUE ? u"yes" : u"no");
        *joined = AllocBstr(s);
        return S_OK;
    }
    HRESULT Twice(LONG* value) override {
        *value *= 2;
        return S_OK;
    }
    HRESULT get_Level(SHORT* level) override {
        *level = level_;
        return S_OK;
    }
    HRESULT put_Level(SHORT level) override {
        level_ = level;
        return S_OK;
    }
    HRESULT Kind(VARIANT value, LONG* vt) override {
        *vt = value.vt;
        return S_OK;
    }
    HRESULT Partner(IRecorder* other, BSTR* name) override {
        // A null partner is refused here because the next line calls through the pointer.
        if (!other) return E_POINTER;
        return other->get_Name(name);
    }
    HRESULT get_Item(LONG index, BSTR* item) override {
        // Valid indexes are 0 to 2, the size of `items_`. The check comes before the array access,
        // and put_Item applies the same limits.
        if (index < 0 || index >= 3) return DISP_E_BADINDEX;
        return items_[index].CopyTo(item);
    }
    HRESULT put_Item(LONG index, BSTR item) override {
        if (index < 0 || index >= 3) return DISP_E_BADINDEX;
        items_[index] = Bstr::CopyOf(item);
        return S_OK;
    }
    HRESULT Fail() override {
        // Leaves an error object with a source and a description besides returning E_FAIL, so
        // callers can be tested both with and without an EXCEPINFO.
        return ReportError(E_FAIL, {IID_IRecorder, u"Recorder", u"it failed", u"", 0});
    }
    HRESULT Words(VARIANT* words) override {
        Variant v(SafeArray::OfStrings({u"one", u"two"}));
        return v.Detach(words);
    }

private:
    Bstr name_;
    SHORT level_ = 0;
    Bstr items_[3];
};

class DispatchTableTest : public ::testing::Test {
protected:
    // Declared before `dispatch`, whose initialiser reads it. Both pointers refer to one Recorder,
    // so a value written through one can be checked through the other.
    ComPtr<IRecorder> recorder = Make<Recorder>().As<IRecorder>();
    ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();
};

TEST_F(DispatchTableTest, NamesFindDispidsWithoutRegardToCase) {
    DISPID id = 0;
    EXPECT_EQ(GetDispId(dispatch.get(), u"join", id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(GetDispId(dispatch.get(), u"NAME", id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(GetDispId(dispatch.get(), u"Missing", id), DISP_E_UNKNOWNNAME);
    // The failed lookup must overwrite the 1 left by the previous one, so a caller that ignores
    // the HRESULT does not go on with a stale DISPID.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // GetIDsOfNames takes an array of non-const strings, so the name needs writable storage that
    // lives until the call.
    Bstr name(u"Join");
    LPOLESTR names[] = {name.get()};
    // The interface argument of GetIDsOfNames is reserved and has to be IID_NULL. Even the
    // object's own IID is refused.
    const IID other = IID_IRecorder;
    EXPECT_EQ(dispatch->GetIDsOfNames(other, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTableTest, ByDispidReachesTheSameMembersAsTheVtable) {
    // Written by DISPID and read through the vtable, which shows that the put reached this object
    // and not just some storage of the dispatch layer.
    EXPECT_EQ(PutProperty(dispatch.get(), 1, Variant(u"Ann")), S_OK);
    Bstr name;
    EXPECT_EQ(recorder->get_Name(name.put()), S_OK);
    EXPECT_EQ(name, u"Ann");
    Variant result;
    EXPECT_EQ(GetProperty(dispatch.get(), 1, result), S_OK);
    EXPECT_EQ(result.ToString(), u"Ann");

    // Arguments in natural order arrive in order although DISPPARAMS holds them last-first.
    EXPECT_EQ(CallMethod(dispatch.get(), 2,
                         {Variant(u"w"), Variant(LONG(3)), Variant(0.5), Variant(true)}, &result),
              S_OK);
    EXPECT_EQ(result.ToString(), u"w|3|0.5|yes");
    // Arguments are coerced to the parameter kinds.
    EXPECT_EQ(
        CallMethod(dispatch.get(), 2,
                   {Variant(LONG(7)), Variant(u"4"), Variant(u"2.5"), Variant(LONG(0))}, &result),
        S_OK);
    // The number 7 became text, the strings became the count 4 and the ratio 2.5, and the number 0
    // became a false flag, which Join prints as "no".
    EXPECT_EQ(result.ToString(), u"7|4|2.5|no");
    // A host calling a property with METHOD|PROPERTYGET, as the forms language does.
    EXPECT_EQ(Invoke(dispatch.get(), 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.ToString(), u"Ann");
}

TEST_F(DispatchTableTest, CallErrors) {
    // Starts at a value no four-argument call can report, so the 2 checked below must have been
    // written by Invoke.
    UINT argErr = 99;
    Variant result;
    // The second argument (rgvarg[2] of four) does not coerce to a number.
    EXPECT_EQ(Invoke(dispatch.get(), 2, DISPATCH_METHOD,
                     {Variant(u"w"), Variant(u"three"), Variant(0.5), Variant(true)}, &result,
                     nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    // The position counts in `rgvarg`, which is reversed: natural index 1 of four arguments is 4 -
    // 1 - 1 = 2.
    EXPECT_EQ(argErr, 2u);
    // 1e12 is a number but exceeds the LONG maximum of 2147483647, so the error is an overflow and
    // not a type mismatch.
    EXPECT_EQ(Invoke(dispatch.get(), 2, DISPATCH_METHOD,
                     {Variant(u"w"), Variant(1e12), Variant(0.5), Variant(true)}, &result, nullptr,
                     &argErr),
              DISP_E_OVERFLOW);
    EXPECT_EQ(CallMethod(dispatch.get(), 2, {Variant(u"w")}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallMethod(dispatch.get(), 77), DISP_E_MEMBERNOTFOUND);
    // DISPID 3 exists, but only as a method, so asking for it as a property finds no member. The
    // next call does the same for a put by reference.
    EXPECT_EQ(Invoke(dispatch.get(), 3, DISPATCH_PROPERTYGET, {Variant(LONG(1))}, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(dispatch.get(), 1, DISPATCH_PROPERTYPUTREF, {Variant(u"x")}),
              DISP_E_MEMBERNOTFOUND);
    // A put needs its value as the named argument.
    Variant value(u"x");
    // The fields are the arguments, the named DISPIDs, the argument count and the named count.
    // This one is built by hand because it has to omit the DISPID_PROPERTYPUT name that marks the
    // new value.
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(
        dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTFOUND);
    // A name that is not DISPID_PROPERTYPUT, given to a method call, which accepts positional
    // arguments only.
    DISPID named = 5;
    DISPPARAMS otherNamed{&value, &named, 1, 1};
    EXPECT_EQ(
        dispatch->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &otherNamed, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
}

// Which member a call reaches depends on its DISPID and flags, not on where the table lists it.
TEST(DispatchTableLookup, ACallReachesItsMemberWhereverTheTableListsIt) {
    using M = DispatchMembers<IRecorder>;
    // The entries are deliberately out of DISPID order. DISPID 8 appears twice as a method, DISPID
    // 7 is both a get and a method, and one DISPID is negative, so a lookup that relied on list
    // order or on unique DISPIDs would fail some row below.
    const DispatchTable table{
        M::Method(u"Fail", 8, &IRecorder::Fail),  M::Put(u"Name", 1, &IRecorder::put_Name),
        M::Get(u"Words", -4, &IRecorder::Words),  M::Function(u"Join", 2, &IRecorder::Join),
        M::Get(u"Name", 1, &IRecorder::get_Name), M::Method(u"FailAgain", 8, &IRecorder::Fail),
        M::Get(u"Item", 7, &IRecorder::get_Item), M::Method(u"Twice", 7, &IRecorder::Twice),
    };
    struct Row {
        DISPID id;
        WORD flags;
        const char16_t* reaches;  // null: no member
        const char* why;
    };
    // The flags can hold several kinds at once. For DISPID 7, METHOD with PROPERTYGET gives Item,
    // while METHOD alone gives Twice. The DISPIDs 3, 9 and -5 probe a gap and both ends of the
    // listed range.
    const Row rows[] = {
        {1, DISPATCH_PROPERTYGET, u"Name", "a get listed after the put of its DISPID"},
        {1, DISPATCH_PROPERTYPUT, u"Name", "a put"},
        {1, DISPATCH_PROPERTYPUTREF, nullptr, "no put by reference is listed"},
        {1, DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF, u"Name", "putref falls back to put"},
        {1, DISPATCH_METHOD, nullptr, "a property is no method"},
        {8, DISPATCH_METHOD, u"Fail", "of two entries of one DISPID and kind, the first listed"},
        {7, DISPATCH_METHOD | DISPATCH_PROPERTYGET, u"Item", "a get comes before a method"},
        {7, DISPATCH_METHOD, u"Twice", "a method of a DISPID that also has a get"},
        {-4, DISPATCH_PROPERTYGET, u"Words", "a negative DISPID"},
        {2, DISPATCH_METHOD, u"Join", "a method listed between others"},
        {3, DISPATCH_METHOD, nullptr, "an unlisted DISPID between listed ones"},
        {9, DISPATCH_METHOD, nullptr, "an unlisted DISPID after the last"},
        {-5, DISPATCH_PROPERTYGET, nullptr, "an unlisted DISPID before the first"},
    };
    for (const Row& row : rows) {
        const DispatchMember* found = table.Find(row.id, row.flags);
        // Rows that expect no member compare the pointer itself. In the other branch a missing
        // member is replaced by a marker text, so the row fails with its reason instead of
        // dereferencing null.
        if (!row.reaches)
            EXPECT_EQ(found, nullptr) << row.why;
        else
            EXPECT_EQ(found ? found->name : u"(none)", row.reaches) << row.why;
    }
}

// The caller's result is freed before it takes the value; the value goes when no result is asked.
TEST_F(DispatchTableTest, ResultsReplaceWhatTheCallersVariantHeld) {
    // The temporary Bstr lives until the end of this statement, which is long enough because
    // put_Name stores a copy.
    recorder->put_Name(Bstr(u"Cy").get());
    Variant result(u"an earlier text");
    // A null DISPPARAMS is accepted here, since the get takes no arguments.
    EXPECT_EQ(
        dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.ToString(), u"Cy");
    EXPECT_EQ(
        dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
        S_OK);
}

TEST_F(DispatchTableTest, ByReferenceArgumentsWriteBackToTheCaller) {
    // The variant holds the address of this variable, so Twice doubles it in place, from 21 to 42.
    LONG value = 21;
    EXPECT_EQ(CallMethod(dispatch.get(), 3, {Variant::ByRef(VT_I4, &value)}), S_OK);
    EXPECT_EQ(value, 42);
    // A value of another kind is coerced into a temporary; the call still works.
    EXPECT_EQ(CallMethod(dispatch.get(), 3, {Variant(u"5")}), S_OK);
}

// SHORT and VARIANT_BOOL are the same C++ type, so a member's signature cannot say which one is
// meant. Level is declared as a number, and "12" therefore comes back as VT_I2 with the value 12.
TEST_F(DispatchTableTest, SixteenBitKindsAreBooleansUnlessDeclaredNumbers) {
    EXPECT_EQ(PutProperty(dispatch.get(), 4, Variant(u"12")), S_OK);
    Variant level;
    EXPECT_EQ(GetProperty(dispatch.get(), 4, level), S_OK);
    EXPECT_EQ(level.vt, VT_I2);
    EXPECT_EQ(level.iVal, 12);
    // 70000 does not fit in 16 bits, whose signed maximum is 32767. The call must fail rather than
    // store a truncated level.
    EXPECT_EQ(PutProperty(dispatch.get(), 4, Variant(LONG(70000))), DISP_E_OVERFLOW);
}

TEST_F(DispatchTableTest, VariantAndInterfaceParameters) {
    // Kind reports the type tag it received, so these calls show that a VARIANT parameter is
    // passed on without coercion, including the null variant.
    Variant kind;
    EXPECT_EQ(CallMethod(dispatch.get(), 5, {Variant(u"text")}, &kind), S_OK);
    EXPECT_EQ(kind.lVal, VT_BSTR);
    EXPECT_EQ(CallMethod(dispatch.get(), 5, {Variant::Null()}, &kind), S_OK);
    EXPECT_EQ(kind.lVal, VT_NULL);

    // A second object with its own name proves that Partner was given the argument and not the
    // object being called.
    ComPtr<IRecorder> other = Make<Recorder>().As<IRecorder>();
    other->put_Name(Bstr(u"Bo").get());
    Variant name;
    EXPECT_EQ(CallMethod(dispatch.get(), 6, {Variant(other.get())}, &name), S_OK);
    EXPECT_EQ(name.ToString(), u"Bo");
    // An object without the interface does not match the parameter.
    class Plain final : public Object<IErrorInfo> {
        // The bodies are placeholders. The object matters only because it offers IErrorInfo and
        // not IRecorder.
        HRESULT GetGUID(GUID*) override { return S_OK; }
        HRESULT GetSource(BSTR*) override { return S_OK; }
        HRESULT GetDescription(BSTR*) override { return S_OK; }
        HRESULT GetHelpFile(BSTR*) override { return S_OK; }
        HRESULT GetHelpContext(DWORD*) override { return S_OK; }
    };
    ComPtr<Plain> plain = Make<Plain>();
    EXPECT_EQ(
        CallMethod(dispatch.get(), 6, {Variant(static_cast<IUnknown*>(plain->Identity()))}, &name),
        DISP_E_TYPEMISMATCH);

    Variant words;
    EXPECT_EQ(GetProperty(dispatch.get(), 9, words), S_OK);
    EXPECT_EQ(words.vt, VT_ARRAY | VT_BSTR);
}

TEST_F(DispatchTableTest, IndexedPropertyPutTakesTheIndexFirstAndTheValueAsNamed) {
    // The arguments are given in natural order, index and then value. The Invoke helper names the
    // value for a put, which the raw call in the error test leaves out.
    EXPECT_EQ(
        Invoke(dispatch.get(), 7, DISPATCH_PROPERTYPUT, {Variant(LONG(2)), Variant(u"third")}),
        S_OK);
    Bstr item;
    EXPECT_EQ(recorder->get_Item(2, item.put()), S_OK);
    EXPECT_EQ(item, u"third");
    Variant read;
    EXPECT_EQ(Invoke(dispatch.get(), 7, DISPATCH_PROPERTYGET, {Variant(LONG(2))}, &read), S_OK);
    EXPECT_EQ(read.ToString(), u"third");
}

TEST_F(DispatchTableTest, AFailingMemberFillsExcepInfoFromTheErrorObject) {
    EXCEPINFO info{};
    // With an EXCEPINFO supplied, the return value only says that the member failed. Its own
    // HRESULT moves to `scode`.
    EXPECT_EQ(Invoke(dispatch.get(), 8, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(View(info.bstrSource), u"Recorder");
    EXPECT_EQ(View(info.bstrDescription), u"it failed");
    // Comes after the checks above, which still read the strings held in `info`.
    ClearExcepInfo(&info);
    // S_FALSE means that the thread has no error object left. Checking this before the second call
    // ensures that the details taken below come from that call.
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);  // taken by Invoke
    // Without an EXCEPINFO the member's HRESULT comes back and the error object stays.
    EXPECT_EQ(CallMethod(dispatch.get(), 8), E_FAIL);
    ErrorDetails details;
    EXPECT_TRUE(TakeErrorInfo(details));
    EXPECT_EQ(details.description, u"it failed");
}

}  // namespace
