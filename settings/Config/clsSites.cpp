#include "settings/Config/clsSites.h"

#include <array>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"
#include "platform/vb/file_io.h"
#include "platform/vb/like.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "settings/Config/settings_file.h"

namespace vl::config {
namespace {

struct Column {
    std::u16string_view name;
    long width;
};
constexpr std::array<Column, 8> kColumns{{{u"Site", 128},
                                          {u"Voice", 5},
                                          {u"DoPron", 1},
                                          {u"DoGran", 1},
                                          {u"DoPDFs", 1},
                                          {u"DoSubDomains", 1},
                                          {u"DoFrames", 1},
                                          {u"ID", 6}}};

// The flag columns (DoPron to DoFrames) are one character wide, so a flag written "True" or
// "False" (any letter case) is kept as "1" or "0", which converts to the same yes/no value.
bool IsFlagColumn(std::size_t column) {
    return column >= 2 && column <= 6;
}
std::u16string FlagText(const std::u16string& field) {
    const auto word = vb::LCase(vb::Trim(field));
    if (word == u"true") return u"1";
    if (word == u"false") return u"0";
    return field;
}

// A field that must hold a value: Null raises "invalid use of Null", as assigning it does.
std::u16string Required(const ado::Value& value) {
    if (!value) vb::Raise(94);
    return *value;
}

// A text as a Find criterion's literal: quotes doubled, so the host is only ever a value.
std::u16string Quoted(std::u16string_view text) {
    return u"'" + vb::Replace(text, u"'", u"''") + u"'";
}

}  // namespace

std::u16string clsSites::CleanMSIEUrl(std::u16string_view strURL) {
    std::u16string url(strURL);
    if (const long at = vb::InStr(url, u"//"); at > 0) url = vb::Mid(url, at + 2);
    if (const long at = vb::InStr(url, u"/"); at > 0) url = vb::Left(url, at - 1);
    return url;
}

void clsSites::SetURL(std::u16string_view url) {
    host_ = CleanMSIEUrl(url);
}

std::u16string clsSites::DecryptText(std::u16string_view text, std::u16string_view key) {
    if (key.empty()) return std::u16string(text);
    const std::string bytes = text::ToAnsi(text);
    const std::string keyBytes = text::ToAnsi(key);
    std::string out(bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto k = static_cast<unsigned char>(keyBytes[(i + 1) % keyBytes.size()]);
        out[i] = char(static_cast<unsigned char>(bytes[i]) - k);
    }
    return text::FromAnsi(out);
}

void clsSites::ParseSites() {
    auto sites = ado::Recordset::Create();
    for (const auto& column : kColumns)
        sites->AppendField(std::u16string(column.name), ado::DataType::VarChar, column.width);
    sites->Open();

    std::vector<std::u16string> lines;
    try {
        lines = vb::ReadLines(FileIn(folder_, u"Sites.ini"));
    } catch (const vb::RuntimeError& e) {
        if (e.number() == vb::kPermissionDenied) {
            desktop::ShowMessageBox(u"Unable to process enabled sites.\r\nPlease contact support.",
                                    desktop::kOkOnly, kAppTitle);
            throw;
        }
        // A list that is missing or cannot be opened for another reason lists no site.
    }

    for (const auto& line : lines) {
        const auto fields = vb::Split(line, u",");
        sites->AddNew();
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            // A field that cannot be filled is reported and stays empty; loading goes on.
            vb::OnErrorGoTo(
                [&] {
                    if (i >= fields.size()) vb::Raise(vb::kSubscriptOutOfRange);
                    std::u16string value = fields[i];
                    if (i == 0) value = vb::LCase(vb::Trim(DecryptText(value, key_)));
                    if (i == 5) value = vb::LCase(vb::Trim(value));
                    if (IsFlagColumn(i)) value = FlagText(value);
                    sites->SetValue(kColumns[i].name, value);
                },
                [&](const vb::ErrorInfo& e) {
                    desktop::ShowMessageBox(e.description + u" " + vb::CStr(std::int64_t(e.number)),
                                            desktop::kOkOnly, kAppTitle);
                });
        }
        sites->Update();
    }
    sites->Sort(u"Site ASC");
    sites_ = std::move(sites);
}

void clsSites::TakeResult() {
    id_ = Required(sites_->GetValue(u"ID"));
    voice_ = vb::CLng(Required(sites_->GetValue(u"Voice")));
    doPron_ = vb::CBool(Required(sites_->GetValue(u"DoPron")));
    doGran_ = vb::CBool(Required(sites_->GetValue(u"DoGran")));
    doPDF_ = vb::CBool(Required(sites_->GetValue(u"DoPDFs")));
    doFrames_ = vb::CBool(Required(sites_->GetValue(u"DoFrames")));
}

bool clsSites::VerifySite() {
    if (!sites_) ParseSites();
    voice_ = 0;
    doPron_ = doGran_ = doPDF_ = doFrames_ = false;
    host_ = vb::LCase(host_);

    sites_->MoveFirst();
    if (!sites_->Eof()) {
        sites_->Find(u"Site = " + Quoted(host_));
        if (!sites_->Eof()) {
            TakeResult();
            return true;
        }
    }

    // Only a real "www." label goes: "www2ebay.com" or "wwwxexample.org" are other sites.
    if (vb::Left(host_, 4) == u"www.") host_ = vb::Mid(host_, 5);
    for (sites_->MoveFirst(); !sites_->Eof(); sites_->MoveNext()) {
        if (sites_->GetValue(u"DoSubDomains") != u"1") continue;
        const auto site = sites_->GetValue(u"Site");
        if (!site) continue;
        const auto name = vb::Replace(*site, u"www.", u"");
        // The site itself is covered too: "www.name" shortened to "name" is on the list.
        if (host_ == name || vb::Like(host_, u"*." + name)) {
            TakeResult();
            return true;
        }
    }
    return false;
}

bool clsSites::VerifyURL() {
    return VerifySite();
}

}  // namespace vl::config
