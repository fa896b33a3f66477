// A recordset as a COM object, so that a table can cross an interface (clsProns.UserProns):
// a dual interface with the members callers use, and an in-process way back to the table itself.
// The object and the C++ Recordset share the one table.
#pragma once

#include <memory>

#include "platform/ado/recordset.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

struct IRecordset : IDispatch {
    virtual HRESULT get_RecordCount(LONG* count) = 0;
    virtual HRESULT get_EOF(VARIANT_BOOL* eof) = 0;
    virtual HRESULT get_BOF(VARIANT_BOOL* bof) = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveLast() = 0;
    virtual HRESULT MoveNext() = 0;
    virtual HRESULT MovePrevious() = 0;
    virtual HRESULT AddNew() = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT get_Sort(BSTR* criteria) = 0;
    virtual HRESULT put_Sort(BSTR criteria) = 0;
    // direction: 1 forward, -1 backward.
    virtual HRESULT Find(BSTR criteria, LONG skip, LONG direction) = 0;
    // A field of the current record by name or number: its text, or VT_NULL.
    virtual HRESULT get_Collect(VARIANT field, VARIANT* value) = 0;
    virtual HRESULT put_Collect(VARIANT field, VARIANT value) = 0;
};
VL_DEFINE_IID(IRecordset, "E6DA6C23-B855-4FB2-B6A7-AD99378CA43F");

// Only within one process: the table behind a recordset object.
struct IRecordsetTable : IUnknown {
    virtual HRESULT GetTable(std::shared_ptr<vl::ado::Recordset>* table) = 0;
};
VL_DEFINE_IID(IRecordsetTable, "F12AA5E8-C074-44A6-8AF1-1CCE42A34395");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IRecordset>() {
    using M = vl::com::DispatchMembers<IRecordset>;
    static const vl::com::DispatchTable table{
        M::Get(u"RecordCount", 1, &IRecordset::get_RecordCount),
        M::Get(u"EOF", 2, &IRecordset::get_EOF),
        M::Get(u"BOF", 3, &IRecordset::get_BOF),
        M::Method(u"MoveFirst", 4, &IRecordset::MoveFirst),
        M::Method(u"MoveLast", 5, &IRecordset::MoveLast),
        M::Method(u"MoveNext", 6, &IRecordset::MoveNext),
        M::Method(u"MovePrevious", 7, &IRecordset::MovePrevious),
        M::Method(u"AddNew", 8, &IRecordset::AddNew),
        M::Method(u"Update", 9, &IRecordset::Update),
        M::Get(u"Sort", 10, &IRecordset::get_Sort),
        M::Put(u"Sort", 10, &IRecordset::put_Sort),
        M::Method(u"Find", 11, &IRecordset::Find),
        M::Get(u"Collect", 12, &IRecordset::get_Collect),
        M::Put(u"Collect", 12, &IRecordset::put_Collect)};
    return table;
}

namespace vl::ado {

// A new object over the table (null table: null object).
com::ComPtr<IDispatch> RecordsetObject(std::shared_ptr<Recordset> table);
// The table behind an object made by RecordsetObject; nullptr for any other object.
std::shared_ptr<Recordset> TableOf(IUnknown* object);

}  // namespace vl::ado
