/*
 * Loads the version resource of a file and answers questions about it as text or numbers. Setting
 * a file name or a module name runs the same load, which drops the earlier results, finds the
 * resource and takes from it the language key and the fixed record. The getters only read that
 * stored state: string values are looked up in the kept resource bytes under the language key,
 * while flags, system and type are decoded from the fixed record.
 */
#include "setup/common/VersionInfo.h"

#include <cstdio>
#include <string>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/loaded_modules.h"
#include "setup/common/version_resource.h"

namespace vl::setup {
namespace {

// The key that stands in for a translation of all zeros: US English, Windows-1252.
constexpr std::u16string_view kDefaultLanguageCodePage = u"040904E4";

// The leading zero matters: four bytes must give exactly eight digits, the length IsHexKey
// demands.
std::u16string Hex2(std::uint8_t byte) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    return text::FromUtf8(buffer);
}

// std::stoul throws on text without digits, so Language and CodePage call this only after IsHexKey
// has passed the key.
std::int32_t HexNumber(std::u16string_view digits) {
    return std::int32_t(std::stoul(text::ToUtf8(digits), nullptr, 16));
}

bool IsHexKey(std::u16string_view key) {
    if (key.size() != 8) return false;
    for (const char16_t c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

}  // namespace

void VersionInfo::SetFilename(std::u16string_view path) {
    filename_ = path;
    Load();
}

void VersionInfo::SetModuleName(std::u16string_view name) {
    moduleName_ = name;
    Load();
}

void VersionInfo::Load() {
    // A load starts afresh, so that a file without a resource never shows the previous file's.
    data_.clear();
    languageCodePage_.clear();
    fixed_ = {};
    // The module name stays set between loads, so while its path can be found it replaces
    // filename_ even when SetFilename started the load.
    if (!moduleName_.empty()) {
        if (auto path = win::LoadedModulePath(moduleName_); !path.empty())
            filename_ = std::move(path);
    }
    const auto bytes = win::files::ReadAll(filename_);
    // Leaving here or below keeps the cleared state, from which the getters give empty texts and
    // zeros.
    if (!bytes) return;
    auto resource =
        FindVersionResource({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!resource) return;
    data_ = std::move(*resource);

    if (const auto translation = QueryVersionValue(data_, u"\\VarFileInfo\\Translation");
        translation && translation->bytes.size() >= 4) {
        const auto& b = translation->bytes;
        // The translation holds two little-endian 16-bit words, language then code page, so the
        // bytes 09 04 E4 04 become "040904E4". Further pairs are ignored.
        languageCodePage_ = Hex2(b[1]) + Hex2(b[0]) + Hex2(b[3]) + Hex2(b[2]);
        if (languageCodePage_ == u"00000000") languageCodePage_ = kDefaultLanguageCodePage;
    }
    if (const auto root = QueryVersionValue(data_, u"\\");
        root && root->bytes.size() >= sizeof(FixedFileInfo)) {
        // Assembling each number from its bytes, lowest first, avoids any demand on the alignment
        // of the resource data: 04 00 01 00 gives 0x00010004.
        std::uint32_t fields[sizeof(FixedFileInfo) / 4];
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            const auto* p = root->bytes.data() + i * 4;
            fields[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24;
        }
        // The values are assigned by position, so their order must follow the declaration of
        // FixedFileInfo.
        fixed_ = {fields[0], fields[1], fields[2], fields[3],  fields[4],  fields[5], fields[6],
                  fields[7], fields[8], fields[9], fields[10], fields[11], fields[12]};
    }
}

std::int32_t VersionInfo::Language() const {
    // The first four digits are the language: "0409" gives 1033. An empty key gives 0.
    return IsHexKey(languageCodePage_) ? HexNumber(languageCodePage_.substr(0, 4)) : 0;
}

std::int32_t VersionInfo::CodePage() const {
    // The last four digits are the code page: "04E4" gives 1252.
    return IsHexKey(languageCodePage_) ? HexNumber(languageCodePage_.substr(4)) : 0;
}

std::u16string VersionInfo::StringValue(std::u16string_view name) const {
    if (data_.empty()) return {};
    // With the key "040904E4", CompanyName is sought at "\StringFileInfo\040904E4\CompanyName".
    const auto value = QueryVersionValue(
        data_, u"\\StringFileInfo\\" + languageCodePage_ + u"\\" + std::u16string(name));
    return value ? VersionText(*value) : std::u16string();
}

std::int32_t VersionInfo::FileFlagsRaw() const {
    // Only bits that the mask marks as valid count: flags 3 with mask 1 give 1.
    return std::int32_t(fixed_.fileFlags & fixed_.fileFlagsMask);
}

std::u16string VersionInfo::FileFlags() const {
    // The table's order, not the bit value, sets the order of the words: flags 6 give "Patched
    // Pre-release ", trailing space included.
    static constexpr struct {
        std::uint32_t bit;
        std::u16string_view word;
    } kWords[] = {{1, u"Debug "},
                  {4, u"Patched "},
                  {2, u"Pre-release "},
                  {8, u"Private "},
                  {32, u"Special "}};
    const auto flags = std::uint32_t(FileFlagsRaw());
    std::u16string words;
    for (const auto& w : kWords)
        if (flags & w.bit) words += w.word;
    return words;
}

std::u16string VersionInfo::FileOS() const {
    if (data_.empty()) return {};  // no resource: the empty record
    std::u16string os;
    // The low half names the API and the high half the system beneath it: 0x00040004 gives "Win32
    // API on Windows NT". An unlisted high half adds nothing.
    switch (fixed_.fileOS & 0xFFFF) {
        case 1:
            os = u"Win16 API";
            break;
        case 2:
            os = u"PM16 API";
            break;
        case 3:
            os = u"PM32 API";
            break;
        case 4:
            os = u"Win32 API";
            break;
        default:
            os = u"Unknown API";
            break;
    }
    switch (fixed_.fileOS >> 16) {
        case 1:
            os += u" on DOS";
            break;
        case 2:
            os += u" on OS2/16";
            break;
        case 3:
            os += u" on OS2/32";
            break;
        case 4:
            os += u" on Windows NT";
            break;
        default:
            break;
    }
    return os;
}

std::u16string VersionInfo::FileType() const {
    if (data_.empty()) return {};  // no resource: the empty record
    switch (fixed_.fileType) {
        case 0:
            return u"Unknown";
        case 1:
            return u"Application";
        case 2:
            return u"DLL";
        case 3:
            return u"Driver";
        case 4:
            return u"Font";
        case 5:
            return u"VXD";
        case 7:
            return u"Static-link library";
        // An unlisted type such as 6 gives empty text, unlike type 0, which gives "Unknown".
        default:
            return {};
    }
}

std::u16string VersionInfo::FileSubType() const {
    if (data_.empty()) return {};  // no resource: the empty record
    static constexpr std::u16string_view kDrivers[] = {
        u"Printer", u"Keyboard",    u"Language", u"Display",        u"Mouse",       u"Network",
        u"System",  u"Installable", u"Sound",    u"Communications", u"Input Method"};
    static constexpr std::u16string_view kFonts[] = {u"Raster", u"Vector", u"TrueType"};
    const std::uint32_t sub = fixed_.fileSubtype;
    switch (fixed_.fileType) {
        case 3:
            // Subtypes count from 1 and the table from 0, so 2 gives "Keyboard"; 0 or anything
            // above 11 gives "Unknown".
            return std::u16string(sub >= 1 && sub <= std::size(kDrivers) ? kDrivers[sub - 1]
                                                                         : u"Unknown");
        case 4:
            return std::u16string(sub >= 1 && sub <= std::size(kFonts) ? kFonts[sub - 1]
                                                                       : u"Unknown");
        case 5:
            // This type has no table of names, so its subtype is shown as a decimal number.
            return text::FromUtf8(std::to_string(sub));
        default:
            return u"Unknown";
    }
}

}  // namespace vl::setup
