/*
 * Checks the COM object base class: which interfaces an object answers, when it is destroyed, what
 * happens when its construction fails, and how it affects the module count. Square answers one
 * dual interface under several IIDs and also supports error information, while Fragile fails on
 * purpose during final construction. The tests create objects through the factory helpers and then
 * watch QueryInterface results, reference counts and a flag set by Square's destructor.
 */
#include "platform/com/object.h"

#include <gtest/gtest.h>

#include "platform/com/dispatch_table.h"
#include "platform/com/error_info.h"

namespace {

using namespace vl::com;

struct IShape : IDispatch {
    virtual HRESULT get_Sides(LONG* sides) = 0;
};
VL_DEFINE_IID(IShape, "5B0C8D1E-3F0A-4C51-9E57-0D6A2B7C4E11");

// An interface derived from another: listing it does not make the object answer the base.
struct IPolygon : IShape {
    virtual HRESULT Scale(double factor) = 0;
};
VL_DEFINE_IID(IPolygon, "5B0C8D1E-3F0A-4C51-9E57-0D6A2B7C4E12");

// No class here implements it, so asking for it must fail on every object.
struct INotListed : IUnknown {};
VL_DEFINE_IID(INotListed, "5B0C8D1E-3F0A-4C51-9E57-0D6A2B7C4E13");

// Extra IIDs under which Square answers with its IPolygon pointer.
constexpr GUID kEarlierPolygon1 = MakeGuid("5B0C8D1E-3F0A-4C51-9E57-0D6A2B7C4E21");
constexpr GUID kEarlierPolygon2 = MakeGuid("5B0C8D1E-3F0A-4C51-9E57-0D6A2B7C4E22");

}  // namespace

template <>
inline const DispatchTable& vl::com::DispatchTableOf<IPolygon>() {
    using M = DispatchMembers<IPolygon>;
    // Sides is inherited, so `&IPolygon::get_Sides` has the type of a pointer to a member of
    // IShape, and the table must accept it for IPolygon.
    static const DispatchTable table{M::Get(u"Sides", 1, &IPolygon::get_Sides),
                                     M::Method(u"Scale", 2, &IPolygon::Scale)};
    return table;
}

namespace {

class Square final : public Object<AlsoAnswers<Dual<IPolygon>, kEarlierPolygon1, kEarlierPolygon2>,
                                   SupportErrorInfoFor<IPolygon>> {
public:
    // `destroyed` may be null. If given, it must outlive the object.
    explicit Square(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Square() override {
        if (destroyed_) *destroyed_ = true;
    }
    HRESULT get_Sides(LONG* sides) override {
        *sides = 4;
        return S_OK;
    }
    // Zero, negative factors and NaN all fail the comparison and give E_INVALIDARG.
    HRESULT Scale(double factor) override { return factor > 0 ? S_OK : E_INVALIDARG; }

private:
    bool* destroyed_;
};

// Construction that can fail, as some classes' final construction does.
class Fragile final : public Object<IShape> {
public:
    // The object already exists when this runs, so a failure has to discard it again.
    HRESULT FinalConstruct() { return E_FAIL; }
    HRESULT get_Sides(LONG*) override { return E_NOTIMPL; }
    // Fragile lists IShape without Dual, so it has to implement the four IDispatch methods itself.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

TEST(Object, AnswersExactlyTheListedIdentities) {
    ComPtr<Square> square = Make<Square>();
    ASSERT_TRUE(square);
    IUnknown* identity = square->Identity();
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(square->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
    // COM requires the same IUnknown pointer for every such query on one object, since clients
    // compare it to tell objects apart.
    EXPECT_EQ(unknown.get(), identity);

    ComPtr<IPolygon> polygon;
    ASSERT_EQ(square.As(polygon), S_OK);
    // Earlier identities answer the same object with the same members.
    for (const GUID& iid : {kEarlierPolygon1, kEarlierPolygon2, IID_IDispatch}) {
        void* p = nullptr;
        ASSERT_EQ(square->QueryInterface(iid, &p), S_OK);
        EXPECT_EQ(p, static_cast<void*>(polygon.get()));
        // Each successful QueryInterface added a reference that no smart pointer holds, so it is
        // given back by hand.
        static_cast<IUnknown*>(p)->Release();
    }
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(square.As(support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPolygon), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IUnknown> fromOther;
    support->QueryInterface(IID_IUnknown, fromOther.put_void());
    EXPECT_EQ(fromOther.get(), identity);  // one identity from every interface

    for (const GUID& iid : {IID_IShape, IID_INotListed, IID_IErrorInfo}) {
        // Starts as a non-null marker, so the null check below proves that a failed query clears
        // the output.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(square->QueryInterface(iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(square->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(Object, LastReleaseEndsTheObject) {
    bool destroyed = false;
    ComPtr<IPolygon> polygon = Make<Square>(&destroyed).As<IPolygon>();
    ASSERT_TRUE(polygon);
    IPolygon* raw = polygon.get();
    // The count goes from 1 to 2 here, to 1 at the reset and to 0 at the Release below. After that
    // `raw` must not be used.
    raw->AddRef();
    polygon.reset();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(raw->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(Object, FailingFinalConstructionCreatesNothing) {
    ComPtr<Fragile> fragile;
    EXPECT_EQ(CreateObject(fragile), E_FAIL);
    EXPECT_FALSE(fragile);
    // Again a non-null marker: a failed creation has to clear the output as well as return the
    // error.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance<Fragile>(IID_IShape, &p), E_FAIL);
    EXPECT_EQ(p, nullptr);
}

TEST(Object, ModuleCountFollowsLiveObjects) {
    // Compared relative to this value, because other live objects may already be counted.
    const long before = ModuleLockCount();
    {
        ComPtr<Square> square = Make<Square>();
        EXPECT_EQ(ModuleLockCount(), before + 1);
    }
    EXPECT_EQ(ModuleLockCount(), before);
}

}  // namespace
