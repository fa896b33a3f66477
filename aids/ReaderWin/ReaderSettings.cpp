/*
 * Moves the reader's settings between the Config component's objects and a plain struct. Both
 * entry points start from TRSetIn, which points a new object at the data folder and has it load
 * its values. LoadSettings copies them out and then does the same with a _clsMiscSet for the
 * colours; StoreGeometry changes four values and writes them back. Each COM call passes through
 * Check, so the first failure ends the work.
 */
#include "aids/ReaderWin/ReaderSettings.h"

#include "interfaces/Config.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/vb/com_call.h"
#include "platform/vb/error.h"

namespace vl::readerwin {
namespace {

using vb::Check;

com::ComPtr<_clsTRSet> TRSetIn(const std::u16string& dataFolder) {
    com::ComPtr<_clsTRSet> trSet;
    Check(com::CoCreate(CLSID_clsTRSet, trSet));
    // The folder has to be set before GetTRSet, which reads from it.
    Check(trSet->put_DataFolder(com::Bstr(dataFolder).get()));
    com::Variant ignored;
    Check(trSet->GetTRSet(&ignored));
    return trSet;
}

}  // namespace

ReaderSettings LoadSettings(const std::u16string& dataFolder) {
    ReaderSettings s;
    {
        const auto trSet = TRSetIn(dataFolder);
        com::Bstr name;
        SHORT size = 0;
        VARIANT_BOOL bold = 0, italic = 0, single = 0;
        Check(trSet->get_TRFName(name.put()));
        Check(trSet->get_TRFSize(&size));
        Check(trSet->get_TRFBold(&bold));
        Check(trSet->get_TRFItalic(&italic));
        Check(trSet->get_TRSingle(&single));
        Check(trSet->get_TRTop(&s.top));
        Check(trSet->get_TRLeft(&s.left));
        Check(trSet->get_TRHeight(&s.height));
        Check(trSet->get_TRWidth(&s.width));
        s.font.Name = std::u16string(name.view());
        s.font.Size = size;
        // VARIANT_TRUE is -1, so flags are compared with 0, not with 1.
        s.font.Bold = bold != 0;
        s.font.Italic = italic != 0;
        s.single = single != 0;
    }
    // The older identity of _clsMiscSet answers the same members in the same slots.
    com::ComPtr<_clsMiscSet> misc;
    Check(CoCreateInstance(CLSID_clsMiscSet, nullptr, CLSCTX_INPROC_SERVER,
                           IID__clsMiscSet_Earlier3, misc.put_void()));
    Check(misc->put_DataFolder(com::Bstr(dataFolder).get()));
    com::Variant ignored;
    Check(misc->GetMisc(&ignored));
    LONG fore = 0, back = 0;
    Check(misc->get_HighFore(&fore));
    Check(misc->get_HighBack(&back));
    // The cast keeps the bits: a system colour such as 0x80000005 arrives as a negative LONG and
    // comes out unchanged.
    s.textColour = static_cast<OLE_COLOR>(fore);
    s.backgroundColour = static_cast<OLE_COLOR>(back);
    return s;
}

void StoreGeometry(const std::u16string& dataFolder, std::int32_t top, std::int32_t left,
                   std::int32_t height, std::int32_t width) {
    // Loading first gives the object the stored font and mode, so WriteTRSet has them to write
    // back beside the new geometry.
    const auto trSet = TRSetIn(dataFolder);
    Check(trSet->put_TRHeight(height));
    Check(trSet->put_TRLeft(left));
    Check(trSet->put_TRTop(top));
    Check(trSet->put_TRWidth(width));
    com::Variant ignored;
    Check(trSet->WriteTRSet(&ignored));
}

}  // namespace vl::readerwin
