// The file-version reader of the setup components: the version resource of an executable file
// (fixed information, flags, operating system, type, subtype, language, code page and the values
// of the string table). A file without a version resource (every program of this system, which
// are ELF files) gives empty texts and zero numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::setup {

// The platform's fixed file-information record, as stored in the resource.
struct FixedFileInfo {
    std::uint32_t signature = 0, strucVersion = 0;
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0, fileFlags = 0;
    std::uint32_t fileOS = 0, fileType = 0, fileSubtype = 0;
    std::uint32_t fileDateMS = 0, fileDateLS = 0;
};

class VersionInfo {
public:
    // Writing either loads the version data at once.
    const std::u16string& Filename() const { return filename_; }
    void SetFilename(std::u16string_view path);
    const std::u16string& ModuleName() const { return moduleName_; }
    void SetModuleName(std::u16string_view name);

    std::int32_t Language() const;
    std::int32_t CodePage() const;
    // The language and code-page key of the string table ("040904E4").
    const std::u16string& LanguageCodePage() const { return languageCodePage_; }

    std::u16string CompanyName() const { return StringValue(u"CompanyName"); }
    std::u16string FileDescription() const { return StringValue(u"FileDescription"); }
    std::u16string FileVersion() const { return StringValue(u"FileVersion"); }
    std::u16string InternalName() const { return StringValue(u"InternalName"); }
    std::u16string LegalCopyright() const { return StringValue(u"LegalCopyright"); }
    std::u16string OriginalFileName() const { return StringValue(u"OriginalFileName"); }
    std::u16string ProductName() const { return StringValue(u"ProductName"); }
    std::u16string ProductVersion() const { return StringValue(u"ProductVersion"); }
    std::u16string LegalTrademarks() const { return StringValue(u"LegalTrademarks"); }
    std::u16string LegalTrademarks1() const { return StringValue(u"LegalTrademarks1"); }
    std::u16string LegalTrademarks2() const { return StringValue(u"LegalTrademarks2"); }
    std::u16string Comments() const { return StringValue(u"Comments"); }
    std::u16string PrivateBuild() const { return StringValue(u"PrivateBuild"); }
    std::u16string SpecialBuild() const { return StringValue(u"SpecialBuild"); }

    std::int32_t FileFlagsRaw() const;
    std::u16string FileFlags() const;
    std::int32_t FileOSRaw() const { return std::int32_t(fixed_.fileOS); }
    std::u16string FileOS() const;
    std::int32_t FileTypeRaw() const { return std::int32_t(fixed_.fileType); }
    std::u16string FileType() const;
    std::int32_t FileSubTypeRaw() const { return std::int32_t(fixed_.fileSubtype); }
    std::u16string FileSubType() const;

    const FixedFileInfo& Fixed() const { return fixed_; }

    // The string-table value of that name, empty when there is none.
    std::u16string StringValue(std::u16string_view name) const;

private:
    void Load();

    std::u16string filename_, moduleName_, languageCodePage_;
    std::vector<std::uint8_t> data_;
    FixedFileInfo fixed_;
};

}  // namespace vl::setup
