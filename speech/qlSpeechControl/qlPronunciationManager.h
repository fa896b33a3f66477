// The loaded pronunciation files, in the order they were added (the user's own list first, then
// the shipped one), and the lookup that gives each word of a request the pronunciation of the
// first file that changes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/class_factory.h"
#include "platform/com/object.h"
#include "platform/win/registry.h"
#include "speech/qlSpeechControl/qlPronunciations.h"

namespace vl::speech {

class qlPronunciationManager
    : public com::Object<com::Dual<IqlPronunciationManager>,
                         com::Dual<IqlPronunciationManagerPrivate>,
                         com::SupportErrorInfoFor<IqlPronunciationManager>> {
public:
    // Opens the file as a new list (E_FAIL when a list of exactly this path is loaded; the
    // file's own failure when it cannot be read) and hands it out when `list` is given.
    HRESULT AddPronunciationFile(BSTR bstrFile, IqlPronunciations** list) override;
    HRESULT RemovePronunciationFile(BSTR bstrFile) override;
    HRESULT PronunciationsForFile(BSTR bstrFile, IqlPronunciations** list) override;
    // VT_ARRAY|VT_DISPATCH of IqlWord in, the same number of new qlWord out whose Word is the
    // text to speak; answers S_FALSE when done.
    HRESULT Pronunciations(VARIANT pvarWords, VARIANT* pvarProns) override;

    // For lists added from now on.
    HRESULT put_ValidPronunciationChars(BSTR chars) override;
    // Every list reads its file again; the first failure is answered, the other lists reload.
    HRESULT ReloadAllPronunciationsFromFiles() override;
    // The lists' active site sections, in load order.
    HRESULT get_SiteIdString(BSTR* siteId) override;

private:
    // The class object of qlWord, found through the registry once and again only when the
    // registry has changed since: finding it reads the registry and the module, which would
    // otherwise cost every request more than its look-up.
    HRESULT WordClass(com::ComPtr<IClassFactory>& factory);

    std::map<std::u16string, com::ComPtr<qlPronunciations>> lists_;
    std::map<std::int32_t, std::u16string> loadOrder_;
    std::int32_t nextLoadNumber_ = 0;
    com::Bstr validChars_;
    com::ComPtr<IClassFactory> wordClass_;
    win::registry::ChangeStamp wordClassStamp_;
};

}  // namespace vl::speech
