/*
 * Moves the user's word pairs between userprons.ini and an in-memory recordset. ReadProns builds a
 * new table from the file, and WriteProns writes the held table back. The UserProns getter reads
 * the file each time, so changes made in the earlier table drop out of the held one unless
 * WriteProns ran first.
 */
#include "settings/Config/clsProns.h"

#include "platform/vb/error.h"
#include "platform/vb/file_io.h"
#include "platform/vb/strings.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kPronsSection = u"UserPronunciations";
constexpr long kPronWidth = 64;

}  // namespace

void clsProns::ReadProns() {
    auto table = ado::Recordset::Create();
    table->AppendField(u"Original", ado::DataType::VarChar, kPronWidth);
    table->AppendField(u"Replacement", ado::DataType::VarChar, kPronWidth);
    table->Open();
    // Held before the first line is parsed, so an error further down leaves the rows added until
    // then within reach.
    table_ = table;

    const std::u16string header = u"[" + std::u16string(kPronsSection) + u"]";
    for (const auto& line : vb::ReadLines(FileIn(folder_, u"userprons.ini"))) {
        if (vb::Trim(line) == header) continue;
        // Positions count from 1: in "x=y=z" the last "=" is at 4, so Left takes 3 characters,
        // "x=y", and Mid starts at 5, "z".
        const long equals = vb::InStrRev(line, u"=");
        if (equals == 0) vb::Raise(vb::kSubscriptOutOfRange);
        const auto original = vb::Left(line, equals - 1);
        const auto replacement = vb::Mid(line, equals + 1);
        if (long(original.size()) > kPronWidth || long(replacement.size()) > kPronWidth)
            ado::RaiseError(ado::kErrMultipleStep);  // checked first: no half-filled row
        table->AddNew();
        table->SetValue(u"Original", original);
        table->SetValue(u"Replacement", replacement);
        table->Update();
    }
}

void clsProns::WriteProns() const {
    if (!table_) vb::Raise(vb::kObjectVariableNotSet);
    std::vector<std::u16string> lines;
    // The walk moves the table's current row, which whoever else holds this table shares.
    for (table_->MoveFirst(); !table_->Eof(); table_->MoveNext()) {
        lines.push_back(vb::Trim(table_->GetValue(u"Original").value_or(u"")) + u"=" +
                        vb::Trim(table_->GetValue(u"Replacement").value_or(u"")));
    }
    WriteSettingsFile(FileIn(folder_, u"userprons.ini"), kPronsSection, lines);
}

std::shared_ptr<ado::Recordset> clsProns::UserProns() {
    ReadProns();
    return table_;
}

}  // namespace vl::config
