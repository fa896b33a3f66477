/*
 * A COM object through which a host drives the reader: TickerText supplies the words, then WordNo
 * marks one of them. The words live in Module(), outside the object, which itself holds just the
 * last number and whether its creation succeeded.
 */
#include "aids/ReaderWin/clsShowForm.h"

#include "aids/ReaderWin/modReader.h"
#include "platform/com/object.h"
#include "platform/vb/com_member.h"

namespace vl::readerwin {
namespace {

class clsShowFormObject final : public com::Object<com::Dual<_clsShowForm>> {
public:
    ~clsShowFormObject() override {
        // An object whose settings failed to load closes no windows.
        if (created_) CloseWindows();
    }
    HRESULT FinalConstruct() {
        const HRESULT hr = vb::ComMember(kShowFormProgId, [] { ReloadSettings(); });
        created_ = SUCCEEDED(hr);
        return hr;
    }

    HRESULT put_TickerText(VARIANT words) override {
        return vb::ComMember(kShowFormProgId, [&] {
            ReloadSettings();
            // WordsOf raises on a wrong value before SetWords runs, so the earlier words stay.
            Module().text.SetWords(WordsOf(words));
            ShowMode();
        });
    }
    HRESULT put_WordNo(LONG word) override {
        return vb::ComMember(kShowFormProgId, [&] {
            // Stored before the marking, so get_WordNo returns this number even when MarkWord
            // fails.
            lastWord_ = word;
            MarkWord(word);
        });
    }
    HRESULT get_WordNo(LONG* word) override { return vb::Out(word, lastWord_); }
    // Nothing sets it, and the reader finds its data folder itself.
    HRESULT put_DataFolder(BSTR) override { return S_OK; }
    HRESULT put_IsReaderWin(LONG) override { return S_OK; }

private:
    bool created_ = false;
    LONG lastWord_ = 0;
};

}  // namespace

HRESULT CreateClsShowForm(REFIID iid, void** object) {
    return com::CreateInstance<clsShowFormObject>(iid, object);
}

}  // namespace vl::readerwin
