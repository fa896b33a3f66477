// modMain's Office selection: the selected text of a Word document or the selected cells of an
// Excel workbook that a browser window shows, once its address passes the site check.
#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "platform/desktop/shell_windows.h"
#include "platform/vb/strings.h"

namespace vl::app::modMain {
namespace {

using desktop::OfficeDocument;

// The user wants the coloured speech cursors on readable pages.
bool ShowIconTicked(Program& program) {
    frmMainAct* form = program.mainForm();
    return form && form->IsLoaded() && form->chkShowIcon->Value() == 1;
}

// Word and Excel that are busy or have gone away are no fault of the program: it lets them be.
bool OfficeUnavailable(const vb::ErrorInfo& e) {
    return e.number == E_FAIL || e.number == RPC_E_DISCONNECTED;
}

void ReportOfficeError(Program& program, const vb::ErrorInfo& e) {
    if (OfficeUnavailable(e)) return;
    ResetHighlight(program);
    LogMessage(program, e.description);
}

// The page's address may be read: the cursors and the toolbar follow, and its text is taken.
void OfferSelection(Program& program, const std::u16string& location, const std::u16string& text) {
    if (ValidateOfficeURL(program, HostFromURL(program, location), location)) {
        if (ShowIconTicked(program)) modHook::ShowSpeechCursors(program);
        frmMainActCalls::ShowHideBar(program, true);
        program.state.modMain.gstrOfficeText = text;
    } else {
        frmMainActCalls::ShowHideBar(program, false);
    }
}

// The Excel part, with every error skipped: a selection that cannot be read, or that is not a
// range of cells (a chart), ends the whole search (false).
bool TakeExcelSelection(Program& program, const OfficeDocument& book) {
    std::optional<std::vector<std::u16string>> cells;
    if (FAILED(book.ExcelSelection(cells)) || !cells) return false;
    std::u16string joined;
    for (const auto& cell : *cells)
        joined += cell;
    std::u16string fullName;
    (void)book.ExcelFullName(fullName);  // an unreadable name leaves the address empty
    OfferSelection(program, fullName, joined);
    return true;
}

}  // namespace

std::u16string GetOfficeDocumentType(Program& program) {
    return vb::OnErrorGoTo(
        [&] {
            const desktop::ShellWindows windows;
            for (long i = 0; i < windows.Count(); ++i) {
                const auto window = windows.Item(i);
                if (!window || !window->Document) continue;
                return std::u16string(window->Document->kind() == OfficeDocument::Kind::WordDocument
                                          ? u"Word"
                                          : u"Excel");
            }
            return std::u16string();
        },
        [&](const vb::ErrorInfo& e) {
            ReportOfficeError(program, e);
            return std::u16string();
        });
}

void GetOfficeSelection(Program& program) {
    vb::OnErrorGoTo(
        [&] {
            const desktop::ShellWindows windows;
            const std::int32_t kind = program.state.modMain.glngSelectionKind;
            for (long i = 0; i < windows.Count(); ++i) {
                const auto window = windows.Item(i);
                if (!window || !window->Document) continue;
                const OfficeDocument& document = *window->Document;
                if (document.kind() == OfficeDocument::Kind::WordDocument &&
                    kind == SelectionKind::WordDocument) {
                    std::optional<std::u16string> selection;
                    Check(document.WordSelection(selection));
                    if (!selection) continue;
                    std::u16string path;
                    Check(document.WordPath(path));
                    OfferSelection(program, path, *selection);
                }
                if (document.kind() == OfficeDocument::Kind::ExcelWorkbook &&
                    kind == SelectionKind::ExcelSheet && !TakeExcelSelection(program, document))
                    return;
            }
        },
        [&](const vb::ErrorInfo& e) { ReportOfficeError(program, e); });
}

bool ValidateOfficeURL(Program& program, const std::u16string& host, const std::u16string& url) {
    auto& state = program.state.modMain;
    return vb::OnErrorGoTo(
        [&] {
            if (vb::Trim(host).empty()) {
                state.gstrLastURL.clear();
                state.gblnValidSite = false;
                return false;
            }
            if (url == state.gstrLastURL && state.gblnValidSite) return true;
            ValidateSite(program, host, url);
            state.gblnValidSite = true;
            state.gstrLastURL = url;
            if (ShowIconTicked(program)) modHook::ShowSpeechCursors(program);
            return true;
        },
        [&](const vb::ErrorInfo& e) {
            ResetHighlight(program);
            LogMessage(program, e.description);
            return false;
        });
}

}  // namespace vl::app::modMain
