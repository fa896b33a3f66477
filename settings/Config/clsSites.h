// clsSites: the site list Sites.ini and the options of the site that a page belongs to.
//
// Each line of Sites.ini holds eight comma-separated fields: Site (the host name, scrambled),
// Voice, DoPron, DoGran, DoPDFs, DoSubDomains, DoFrames and ID; a flag is "1" or "0", or "True" or
// "False" in any letter case. The list is loaded by the first lookup of an object and kept,
// ordered by Site.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"

namespace vl::config {

class clsSites {
public:
    // Looks the current host up: an exact match of a listed site first; otherwise, without a
    // leading "www.", the sites listed with their subdomains, each under its name without
    // "www.": the host is that name, or ends in a dot and that name. True
    // when a site was found; its options are then the result. Raises an error when the list
    // cannot be read (access denied) or the site found holds a value that does not convert.
    bool VerifyURL();

    // A page address; its host (CleanMSIEUrl) becomes the current host.
    void SetURL(std::u16string_view url);
    // The key that unscrambles the Site column; a setting of the caller, never built in.
    void SetPass(std::u16string_view key) { key_ = key; }
    void DataFolder(std::u16string_view folder) { folder_ = folder; }

    // The identifier of the last site found; a failed lookup does not clear it.
    const std::u16string& GetID() const { return id_; }
    // The host of an address: after its first "//", before the next "/", otherwise unchanged.
    static std::u16string CleanMSIEUrl(std::u16string_view strURL);

    // The options of the last lookup: 0 and no after a lookup that found nothing.
    std::int32_t SiteVoiceID() const { return voice_; }
    bool DoPronOnThisSite() const { return doPron_; }
    bool DoGranOnThisSite() const { return doGran_; }
    bool DoPDFOnThisSite() const { return doPDF_; }
    bool DoFramesOnThisSite() const { return doFrames_; }

    // The unscrambling of one Site field: character i (from 1) less key character
    // (i mod length) + 1, modulo 256, in the ANSI code page; an empty key changes nothing.
    static std::u16string DecryptText(std::u16string_view text, std::u16string_view key);

private:
    void ParseSites();
    bool VerifySite();
    void TakeResult();

    std::u16string key_, folder_, host_, id_;
    std::shared_ptr<ado::Recordset> sites_;
    std::int32_t voice_ = 0;
    bool doPron_ = false, doGran_ = false, doPDF_ = false, doFrames_ = false;
};

}  // namespace vl::config
