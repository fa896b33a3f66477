/*
 * Answers whether one site identifier is on the list in SRsites.ini. CheckSR has ParseSRSites load
 * the file into a new recordset, then compares its rows with the identifier in six-digit form and
 * stops at the first match. The folder and the identifier have to be set before the call.
 */
#include "settings/Config/clsSRSites.h"

#include "platform/ado/recordset.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"
#include "platform/vb/file_io.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

constexpr long kIdWidth = 6;

bool IsBlank(std::u16string_view line) {
    return line.find_first_not_of(u" \t") == std::u16string_view::npos;
}

// The table of listed identifiers; nullptr when the list cannot be read.
std::shared_ptr<ado::Recordset> ParseSRSites(std::u16string_view folder) {
    auto table = ado::Recordset::Create();
    table->AppendField(u"ID", ado::DataType::VarChar, kIdWidth);
    table->Open();
    std::vector<std::u16string> lines;
    try {
        lines = vb::ReadLines(FileIn(folder, u"SRsites.ini"));
    } catch (const vb::RuntimeError& e) {
        if (e.number() == vb::kPermissionDenied)
            desktop::ShowMessageBox(
                u"Unable to process Screen Read sites.\r\nPlease contact support.",
                desktop::kOkOnly, kAppTitle);
        // A runtime error while reading ends here and makes CheckSR answer false, so a missing
        // list counts as an empty one.
        return nullptr;
    }
    for (const auto& line : lines) {
        // A blank line lists nothing; reporting it would show a box on every site check.
        if (line == u"[ScreenReadSites]" || IsBlank(line)) continue;
        // The row exists before the line is split, so a line without "=" still adds one, with no
        // ID set; CheckSR passes over it.
        table->AddNew();
        vb::OnErrorGoTo(
            [&] {
                // For "a=b=c" the identifier is "b": the text after a second "=" is ignored.
                const auto parts = vb::Split(line, u"=");
                if (parts.size() < 2) vb::Raise(vb::kSubscriptOutOfRange);
                table->SetValue(u"ID", parts[1]);
            },
            [&](const vb::ErrorInfo& e) {
                desktop::ShowMessageBox(e.description + u" " + vb::CStr(std::int64_t(e.number)),
                                        desktop::kOkOnly, kAppTitle);
            });
        table->Update();
    }
    return table;
}

}  // namespace

bool clsSRSites::CheckSR() const {
    const auto table = ParseSRSites(folder_);
    if (!table) return false;
    // The identifier "123" becomes "000123", so the file has to hold the leading zeros: a line
    // "x=123" does not match it.
    const auto wanted = vb::Format(id_, u"000000");
    for (table->MoveFirst(); !table->Eof(); table->MoveNext()) {
        const auto id = table->GetValue(u"ID");
        if (id && vb::Trim(*id) == wanted) return true;
    }
    return false;
}

}  // namespace vl::config
