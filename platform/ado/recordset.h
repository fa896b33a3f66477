// The in-memory ("client-side, disconnected") recordset that the settings classes keep their
// lists in: text fields of a defined size, records added one by one, a sort order, a current
// record moved through the rows, and a search by one field's value.
//
// Recordsets are shared objects (std::shared_ptr) so that one table can be handed from the
// object that built it to a caller and back.
//
// Errors are the data library's (raised as vb::RuntimeError with source "ADODB.Recordset"):
//   3265  no field of that name or number
//   3021  no current record (BOF or EOF)
//   3704  the recordset is not open
//   3219  the operation is not allowed now (fields appended to an open recordset)
//   -2147217887 (0x80040E21) "multiple-step" error: a value longer than its field's size
//   3001  bad argument (a sort or find criterion that cannot be read)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vl::ado {

// Field types of the data library; all hold text.
enum class DataType : std::int32_t { Bstr = 8, VarChar = 200, VarWChar = 202 };

// A field's value: text, or Null (nullopt) until one is set.
using Value = std::optional<std::u16string>;

// A field by name (without regard to letter case) or by number from 0.
using FieldRef = std::variant<std::u16string_view, long>;

enum class SearchDirection { Forward, Backward };

// The source of the errors the recordset raises.
inline constexpr std::u16string_view kErrorSource = u"ADODB.Recordset";

constexpr std::int32_t kErrItemNotFound = 3265;
constexpr std::int32_t kErrNoCurrentRecord = 3021;
constexpr std::int32_t kErrObjectClosed = 3704;
constexpr std::int32_t kErrIllegalOperation = 3219;
constexpr std::int32_t kErrInvalidArgument = 3001;
constexpr std::int32_t kErrMultipleStep = -2147217887;

// Raises one of the errors above with the data library's text.
[[noreturn]] void RaiseError(std::int32_t number);

struct FieldInfo {
    std::u16string name;
    DataType type = DataType::VarChar;
    long definedSize = 0;
};

class Recordset {
public:
    static std::shared_ptr<Recordset> Create();

    // Fields: appended while the recordset is closed.
    void AppendField(std::u16string name, DataType type, long definedSize);
    long FieldCount() const { return long(fields_.size()); }
    const FieldInfo& Field(FieldRef field) const;

    void Open();
    void Close();  // drops the records; the fields stay
    bool IsOpen() const { return open_; }

    // A new record with every field Null becomes the current record.
    void AddNew();
    // Commits the current record's changes (values are stored as they are set).
    void Update();

    Value GetValue(FieldRef field) const;
    // Raises the "multiple-step" error and keeps the old value when the text is longer than the
    // field's defined size.
    void SetValue(FieldRef field, Value value);

    // "Name [ASC|DESC], ..." orders the records (text without regard to letter case, Null first,
    // equal records keeping their order); the empty text restores the order of addition. The
    // first record becomes current.
    void Sort(std::u16string_view criteria);
    const std::u16string& SortCriteria() const { return sort_; }

    long RecordCount() const;
    bool Bof() const;
    bool Eof() const;
    // Position of the current record from 1, or 0 at BOF or EOF.
    long AbsolutePosition() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();      // from the last record to EOF; at EOF: error 3021
    void MovePrevious();  // from the first record to BOF; at BOF: error 3021

    // Find "Field = 'text'" (also <>, <, >, <=, >=, LIKE with "*" or "%" at the ends; a quote
    // inside the text is written twice): from the current record (after skipping `skip`
    // records) in the direction given; stops on the first match, else at EOF (forward) or BOF
    // (backward). Text is compared without regard to letter case; Null matches nothing.
    void Find(std::u16string_view criteria, long skip = 0,
              SearchDirection direction = SearchDirection::Forward);

private:
    using Record = std::vector<Value>;

    void RequireOpen() const;
    void RequireCurrent() const;
    std::size_t FieldIndex(FieldRef field) const;

    std::vector<FieldInfo> fields_;
    std::vector<Record> records_;     // in order of addition
    std::vector<std::size_t> order_;  // the view: indexes into records_
    long position_ = -1;              // index into order_; -1 BOF, order_.size() EOF
    bool open_ = false;
    std::u16string sort_;
};

}  // namespace vl::ado
