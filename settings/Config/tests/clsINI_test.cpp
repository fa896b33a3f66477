/*
 * Checks what clsINI returns for values that are long, blank, absent or hold a NUL. A missing key,
 * section or file must read as an empty text, not as a failed read.
 */
#include "settings/Config/clsINI.h"

#include "platform/base/text.h"

#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using Ini = testing::DataFolderTest;

TEST_F(Ini, ValuesAreCutTrimmedAndEmptyWhenAbsent) {
    // The cutblank value is 253 letters, two blanks and an x. The cut at 254 characters keeps one
    // blank, and trimming then leaves 253.
    Put(u"a.ini", "[S]\r\nblank=    \r\nexact=" + std::string(254, 'e') + "\r\nlong=" +
                      std::string(300, 'l') + "\r\ncutblank=" + std::string(253, 'c') +
                      "  x\r\nnul=ab" + std::string(1, '\0') + "cd\r\nplain= Alex \xe9 \r\n");
    struct Case {
        const char16_t *file, *section, *key;
        std::u16string expected;
    } cases[] = {
        {u"a.ini", u"S", u"blank", u""},
        {u"a.ini", u"S", u"exact", std::u16string(254, u'e')},
        {u"a.ini", u"S", u"long", std::u16string(254, u'l')},
        {u"a.ini", u"S", u"cutblank", std::u16string(253, u'c')},  // the cut leaves a blank
        {u"a.ini", u"S", u"nul", u"ab"},
        {u"a.ini", u"s", u"PLAIN", u"Alex \u00e9"},
        {u"a.ini", u"S", u"missing", u""},
        {u"a.ini", u"Other", u"plain", u""},
        {u"none.ini", u"S", u"plain", u""},
        {u"A.INI", u"S", u"plain", u"Alex \u00e9"},
    };
    // One reader serves all cases, so an absent key must not answer with the previous value.
    clsINI reader;
    for (const auto& c : cases) {
        reader.ININame(File(c.file));
        reader.Section(c.section);
        reader.Key(c.key);
        EXPECT_EQ(reader.ReadINISettings(), c.expected) << text::ToUtf8(c.key);
    }
}

}  // namespace
}  // namespace vl::config
