/*
 * Keeps one document's content behind a mutex and answers each read with a copy made under the
 * lock. Reads pass through Check first, and a failed check leaves the caller's output untouched;
 * the setters store their value whatever the document's kind.
 */
#include "platform/desktop/office_documents.h"

#include "platform/base/try.h"

namespace vl::desktop {

// The caller must hold mutex_, since failure_ is read here and the mutex cannot be locked twice by
// one thread. A failure comes before the kind: after SetFailure(E_FAIL), WordPath on a workbook
// answers E_FAIL, not E_NOINTERFACE.
HRESULT OfficeDocument::Check(Kind wanted) const {
    VL_RETURN_IF_FAILED(failure_);
    return kind_ == wanted ? S_OK : E_NOINTERFACE;
}

HRESULT OfficeDocument::WordSelection(std::optional<std::u16string>& text) const {
    std::lock_guard lock(mutex_);
    VL_RETURN_IF_FAILED(Check(Kind::WordDocument));
    text = wordSelection_;
    return S_OK;
}

HRESULT OfficeDocument::WordPath(std::u16string& path) const {
    std::lock_guard lock(mutex_);
    VL_RETURN_IF_FAILED(Check(Kind::WordDocument));
    path = location_;
    return S_OK;
}

HRESULT OfficeDocument::ExcelSelection(std::optional<std::vector<std::u16string>>& cells) const {
    std::lock_guard lock(mutex_);
    VL_RETURN_IF_FAILED(Check(Kind::ExcelWorkbook));
    cells = cells_;
    return S_OK;
}

HRESULT OfficeDocument::ExcelFullName(std::u16string& fullName) const {
    std::lock_guard lock(mutex_);
    VL_RETURN_IF_FAILED(Check(Kind::ExcelWorkbook));
    fullName = location_;
    return S_OK;
}

void OfficeDocument::SetWordSelection(std::optional<std::u16string> text) {
    std::lock_guard lock(mutex_);
    wordSelection_ = std::move(text);
}

void OfficeDocument::SetSelectedCells(std::optional<std::vector<std::u16string>> cells) {
    std::lock_guard lock(mutex_);
    cells_ = std::move(cells);
}

void OfficeDocument::SetLocation(std::u16string location) {
    std::lock_guard lock(mutex_);
    location_ = std::move(location);
}

void OfficeDocument::SetFailure(HRESULT failure) {
    std::lock_guard lock(mutex_);
    failure_ = failure;
}

}  // namespace vl::desktop
