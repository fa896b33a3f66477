/*
 * Wraps a shared in-memory table in a COM object, so that callers through an interface and C++
 * code work on the same records and the same current position. Calls convert their VARIANT and
 * BSTR arguments, then run the table operation inside a common wrapper that turns raised errors
 * into HRESULTs. A second, in-process interface hands the table back, which is how a received
 * object is recognised as one of these.
 */
#include "platform/ado/recordset_object.h"

#include "platform/com/object.h"
#include "platform/vb/com_member.h"

namespace vl::ado {
namespace {

// The returned reference may be a view into name, so the caller must keep that string alive until
// the field has been used. Text is taken as a field name even when it holds digits; other types
// must convert to a 32-bit number or raise a type mismatch.
FieldRef FieldOf(const VARIANT& field, std::u16string& name) {
    com::Variant copy;
    // Follows a by-reference VARIANT to its value, so the type test below sees the actual content.
    VariantCopyInd(&copy, &field);
    if (copy.vt == VT_BSTR) {
        name = com::Variant(copy).ToString();
        return std::u16string_view(name);
    }
    HRESULT hr = S_OK;
    const com::Variant number = copy.As(VT_I4, &hr);
    if (FAILED(hr)) vb::Raise(vb::kTypeMismatch, kErrorSource);
    return long(number.lVal);
}

class RecordsetComObject final : public com::Object<com::Dual<IRecordset>, IRecordsetTable> {
public:
    explicit RecordsetComObject(std::shared_ptr<Recordset> table) : table_(std::move(table)) {}

    HRESULT get_RecordCount(LONG* count) override {
        return Run([&] { vb::Out(count, LONG(table_->RecordCount())); }, count);
    }
    HRESULT get_EOF(VARIANT_BOOL* eof) override {
        return Run([&] { vb::OutBool(eof, table_->Eof()); }, eof);
    }
    HRESULT get_BOF(VARIANT_BOOL* bof) override {
        return Run([&] { vb::OutBool(bof, table_->Bof()); }, bof);
    }
    HRESULT MoveFirst() override {
        return Run([&] { table_->MoveFirst(); });
    }
    HRESULT MoveLast() override {
        return Run([&] { table_->MoveLast(); });
    }
    HRESULT MoveNext() override {
        return Run([&] { table_->MoveNext(); });
    }
    HRESULT MovePrevious() override {
        return Run([&] { table_->MovePrevious(); });
    }
    HRESULT AddNew() override {
        return Run([&] { table_->AddNew(); });
    }
    HRESULT Update() override {
        return Run([&] { table_->Update(); });
    }
    // Reading the sort text has no open check and raises no table error, so it works on a closed
    // table, where it is empty.
    HRESULT get_Sort(BSTR* criteria) override { return vb::Out(criteria, table_->SortCriteria()); }
    HRESULT put_Sort(BSTR criteria) override {
        return Run([&] { table_->Sort(vb::In(criteria)); });
    }
    HRESULT Find(BSTR criteria, LONG skip, LONG direction) override {
        return Run([&] {
            // A negative direction searches backward; zero counts as forward.
            table_->Find(vb::In(criteria), skip,
                         direction < 0 ? SearchDirection::Backward : SearchDirection::Forward);
        });
    }
    HRESULT get_Collect(VARIANT field, VARIANT* value) override {
        return Run(
            [&] {
                std::u16string name;
                const Value v = table_->GetValue(FieldOf(field, name));
                com::Variant result =
                    v ? com::Variant(std::u16string_view(*v)) : com::Variant::Null();
                // The output is treated as uninitialised memory, so it is initialised without
                // freeing old content. This happens after the lookup, so a failed lookup does not
                // reach it.
                VariantInit(value);
                result.Detach(value);
            },
            value);
    }
    HRESULT put_Collect(VARIANT field, VARIANT value) override {
        return Run([&] {
            std::u16string name;
            const FieldRef ref = FieldOf(field, name);
            com::Variant v;
            VariantCopyInd(&v, &value);
            // An Empty value is stored as Null, just as an explicit Null is, and not as an empty
            // text.
            if (v.vt == VT_NULL || v.vt == VT_EMPTY) {
                table_->SetValue(ref, std::nullopt);
                return;
            }
            HRESULT hr = S_OK;
            // Numbers and other convertible types are stored as text, so the field's size limit
            // applies to their text form: 1234 needs a size of 4.
            const com::Variant text = v.As(VT_BSTR, &hr);
            if (FAILED(hr)) vb::Raise(vb::kTypeMismatch, kErrorSource);
            table_->SetValue(ref, text.ToString());
        });
    }

    HRESULT GetTable(std::shared_ptr<Recordset>* table) override {
        if (!table) return E_POINTER;
        *table = table_;
        return S_OK;
    }

private:
    template <class Body>
    HRESULT Run(Body&& body) {
        return vb::ComMember(kErrorSource, std::forward<Body>(body));
    }
    // A member with an [out] pointer checks it first.
    template <class Body>
    HRESULT Run(Body&& body, const void* out) {
        // Checked before the body runs, so a null output pointer gives E_POINTER without touching
        // the table.
        if (!out) return E_POINTER;
        return Run(std::forward<Body>(body));
    }

    std::shared_ptr<Recordset> table_;
};

}  // namespace

// Each call makes a separate object. Two objects over one table share its current record, so a
// move through one is seen through the other.
com::ComPtr<IDispatch> RecordsetObject(std::shared_ptr<Recordset> table) {
    if (!table) return nullptr;
    return com::Make<RecordsetComObject>(std::move(table)).As<IDispatch>();
}

// Objects that do not offer the private interface give nullptr. The result shares ownership, so
// the table stays usable after the object is released.
std::shared_ptr<Recordset> TableOf(IUnknown* object) {
    com::ComPtr<IRecordsetTable> table;
    if (!object || FAILED(object->QueryInterface(IID_IRecordsetTable, table.put_void())))
        return nullptr;
    std::shared_ptr<Recordset> out;
    table->GetTable(&out);
    return out;
}

}  // namespace vl::ado
