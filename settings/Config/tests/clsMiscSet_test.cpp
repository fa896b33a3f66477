/*
 * Checks loading and saving of the options in clsMiscSet. Tests place settings.ini, Default.ini or
 * Config.ini in the test's data folder, call GetMisc, and compare members or the bytes that
 * WriteToSettings leaves. Loading passes over bad values quietly, while a failed save raises its
 * error to the caller.
 */
#include "settings/Config/clsMiscSet.h"

#include <functional>

#include "platform/vb/trap.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using vb::ErrorNumberOf;

class MiscSet : public testing::DataFolderTest {
protected:
    // The folder and Defaults must be set before GetMisc, which uses them to find its file.
    clsMiscSet Loaded(bool defaults = false) {
        clsMiscSet misc;
        misc.DataFolder(folder);
        misc.Defaults = defaults;
        misc.GetMisc();
        return misc;
    }
};

// Holds the values of the golden settings.ini, so a change to that file needs the same change
// here.
void ExpectGoldenUserOptions(const clsMiscSet& m) {
    EXPECT_EQ(m.VoiceID, u"Alex Voice");
    EXPECT_EQ(m.Speed, 59);
    EXPECT_EQ(m.AltKey, u"Ctrl + Shift + S");
    EXPECT_TRUE(m.Auto);
    EXPECT_FALSE(m.Continue);
    EXPECT_TRUE(m.AlwaysStart);
    EXPECT_FALSE(m.ShowIcons);
    EXPECT_TRUE(m.UseCTRL);
    EXPECT_TRUE(m.Highlight);
    EXPECT_FALSE(m.TextReader);
    EXPECT_TRUE(m.UseVoice);
    EXPECT_EQ(m.HighBack, 65535);
    EXPECT_EQ(m.HighFore, -16777208);
    EXPECT_TRUE(m.Update);
    EXPECT_FALSE(m.Selection);
    EXPECT_TRUE(m.Identify);
    EXPECT_FALSE(m.Advanced);
    EXPECT_TRUE(m.DialogSmall);
    EXPECT_FALSE(m.ReadBrowse);
    EXPECT_EQ(m.HyperText, u"link to");
    EXPECT_TRUE(m.UseHotKey);
    EXPECT_EQ(m.HotKeyCode, 120);
    EXPECT_FALSE(m.MaskUnderline);
    EXPECT_EQ(m.MaskColor, 8421504);
    EXPECT_EQ(m.MaskOpacity, 70);
    EXPECT_EQ(m.MaskUnderlineThickness, 4);
    EXPECT_EQ(m.TranslateTo, u"fr");
    EXPECT_EQ(m.TranslateFrom, u"en");
    EXPECT_TRUE(m.WholePageMP3);
    EXPECT_FALSE(m.ShowBar);
    EXPECT_EQ(m.ToolbarY, -120);
    // The largest signed 32-bit number, so the conversion must accept its upper limit without
    // overflow.
    EXPECT_EQ(m.ToolbarX, 2147483647);
}

TEST_F(MiscSet, SettingsRoundTripThroughTheGoldenFile) {
    PutGolden(u"Settings.INI", "settings.ini");  // any letter case names the one file
    PutGolden(u"config.ini", "Config.ini");
    const auto misc = Loaded();
    ExpectGoldenUserOptions(misc);
    EXPECT_TRUE(misc.DictionaryOn);
    EXPECT_TRUE(misc.TranslatorOn);
    EXPECT_EQ(misc.TranslateURL, u"http://translate.test/t");
    EXPECT_EQ(misc.DictionaryURL, u"http://dictionary.test/d");
    EXPECT_EQ(misc.TranslateToVoiceList, u"fr,de");
    EXPECT_EQ(misc.TranslateFromVoiceList, u"en");
    EXPECT_FALSE(misc.OnlinePDF);
    EXPECT_EQ(misc.PDFViewerURL, u"http://pdf.test/view");
    EXPECT_EQ(misc.PDFProxyURL, u"http://pdf.test/proxy");

    // With the file gone, the bytes compared next can only come from WriteToSettings.
    ASSERT_EQ(win::files::DeleteFile(File(u"settings.ini")), ERROR_SUCCESS);
    misc.WriteToSettings();
    EXPECT_EQ(Get(u"settings.ini"), Golden("settings.ini"));
    EXPECT_EQ(Get(u"Config.ini"), Golden("Config.ini"));  // never written
}

TEST_F(MiscSet, DefaultsReadDefaultIniAndSaveToSettingsIni) {
    PutGolden(u"Default.ini", "settings.ini");
    // A different voice here would show up in the checks if the load took settings.ini instead of
    // Default.ini.
    Put(u"settings.ini", "[DefaultSettings]\r\nVoice=Other\r\n");
    const auto misc = Loaded(true);
    ExpectGoldenUserOptions(misc);
    misc.WriteToSettings();
    EXPECT_EQ(Get(u"settings.ini"), Golden("settings.ini"));
    // Saving with Defaults on must leave the file it loaded from as it was.
    EXPECT_EQ(Get(u"Default.ini"), Golden("settings.ini"));
}

// Each case spoils one line of the golden file. HotKeyCode=40000, for example, is above the 16-bit
// limit of 32767, so HotKeyCode stays -7 while Speed still loads as 59.
TEST_F(MiscSet, ABadValueLeavesOnlyItsOwnOptionUnchanged) {
    auto golden = Golden("settings.ini");
    struct Case {
        const char *find, *replace;
    } cases[] = {
        {"Update=True\r\n", ""},                 // missing yes/no key
        {"Speed=59", "Speed=fast"},              // not a number
        {"HotKeyCode=120", "HotKeyCode=40000"},  // does not fit 16 bits
        {"Update=True", "Update="},              // empty
    };
    for (const auto& c : cases) {
        auto bytes = golden;
        bytes.replace(bytes.find(c.find), std::string(c.find).size(), c.replace);
        Put(u"settings.ini", bytes);
        PutGolden(u"Config.ini", "Config.ini");
        clsMiscSet misc;
        misc.DataFolder(folder);
        // The starting values differ from the golden 59, 120 and True, so an option left alone can
        // be told from one that was loaded.
        misc.Speed = -7;
        misc.HotKeyCode = -7;
        misc.Update = false;
        misc.GetMisc();
        // The failing option keeps its value; every other one, before and after it, loads.
        const bool speedFails = std::string(c.replace).starts_with("Speed");
        const bool hotKeyFails = std::string(c.replace).starts_with("HotKey");
        EXPECT_EQ(misc.Speed, speedFails ? -7 : 59) << c.replace;
        EXPECT_EQ(misc.HotKeyCode, hotKeyFails ? -7 : 120) << c.replace;
        // Update becomes true only when Speed or HotKeyCode is the spoilt line; in the other two
        // cases it fails itself and stays false.
        EXPECT_EQ(misc.Update, speedFails || hotKeyFails) << c.replace;
        EXPECT_EQ(misc.ToolbarX, 2147483647) << c.replace;
        EXPECT_TRUE(misc.TranslatorOn) << c.replace;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MiscSet, MissingTextKeysReadEmptyAndJunkFilesChangeNothing) {
    auto bytes = Golden("settings.ini");
    // 19 is the length of the line erased: 17 characters of text plus CR LF.
    bytes.erase(bytes.find("HyperText=link to\r\n"), 19);
    Put(u"settings.ini", bytes);
    auto misc = Loaded();
    EXPECT_EQ(misc.HyperText, u"");
    EXPECT_EQ(misc.ToolbarX, 2147483647);

    // A file that is junk, missing or unreadable changes no option, text options included.
    PutGolden(u"Config.ini", "Config.ini");
    // Loads the Config.ini options now, so that the last checks have values to find unchanged.
    misc.GetMisc();
    const auto unreadable = [&] {
        // A folder that bears the file's name exists but cannot be read as a file.
        ASSERT_EQ(win::files::CreateFolder(File(u"settings.ini")), ERROR_SUCCESS);
    };
    // The order matters: junk replaces the file, missing deletes it, and only then can a folder
    // take its name. The junk text is given its length of 10 because it starts with a NUL.
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"junk", [&] { Put(u"settings.ini", std::string("\x00\xff\x01[\r\n=\xfe\n\n", 10)); }},
        {"missing",
         [&] { ASSERT_EQ(win::files::DeleteFile(File(u"settings.ini")), ERROR_SUCCESS); }},
        {"unreadable", unreadable},
    };
    for (const auto& c : cases) {
        c.make();
        // A value found in no file, so any text loaded over it, even an empty one, would show.
        misc.VoiceID = u"kept";
        misc.GetMisc();
        EXPECT_EQ(misc.VoiceID, u"kept") << c.what;
        EXPECT_EQ(misc.AltKey, u"Ctrl + Shift + S") << c.what;
        EXPECT_EQ(misc.Speed, 59) << c.what;
        EXPECT_EQ(misc.ToolbarX, 2147483647) << c.what;
    }
    // So does a Config.ini that cannot be read.
    ASSERT_EQ(win::files::DeleteFile(File(u"Config.ini")), ERROR_SUCCESS);
    misc.GetMisc();
    EXPECT_EQ(misc.TranslateURL, u"http://translate.test/t");
    EXPECT_TRUE(misc.TranslatorOn);
}

TEST_F(MiscSet, LongValuesAreCutTo254Characters) {
    // The file holds a single key. The options without one fail to convert or read empty, and the
    // voice still loads, cut from 400 characters to 254.
    Put(u"settings.ini", "[DefaultSettings]\r\nVoice=" + std::string(400, 'v') + "\r\n");
    EXPECT_EQ(Loaded().VoiceID, std::u16string(254, u'v'));
}

TEST_F(MiscSet, ShowBarIsOfferedAsText) {
    clsMiscSet misc;
    // Whatever form the file uses, the text offered is True or False: 0 gives False and -1 gives
    // True.
    for (const auto& [stored, text] :
         {std::pair{"True", u"True"}, {"0", u"False"}, {"-1", u"True"}}) {
        Put(u"settings.ini", std::string("[DefaultSettings]\r\nShowbar=") + stored + "\r\n");
        misc.DataFolder(folder);
        misc.GetMisc();
        EXPECT_EQ(misc.ShowBarText(), text) << stored;
    }
    misc.ShowBarText(u"false");
    EXPECT_FALSE(misc.ShowBar);
    // Any number other than zero counts as yes, so 7 turns the bar on.
    misc.ShowBarText(u"7");
    EXPECT_TRUE(misc.ShowBar);
    // Unlike a bad value met in GetMisc, this one raises error 13 to the caller; the bar stays on.
    EXPECT_EQ(ErrorNumberOf([&] { misc.ShowBarText(u"maybe"); }), 13);
    EXPECT_TRUE(misc.ShowBar);
}

TEST_F(MiscSet, AFailedSaveLeavesThePreviousFileAndCreatesNothing) {
    clsMiscSet misc;
    misc.DataFolder(folder + u"\\missing");
    // Error 76 is path not found: saving does not create the missing folder.
    EXPECT_EQ(ErrorNumberOf([&] { misc.WriteToSettings(); }), 76);
    EXPECT_FALSE(win::files::Exists(File(u"missing")));

    PutGolden(u"settings.ini", "settings.ini");
    ASSERT_EQ(win::files::SetReadOnly(File(u"settings.ini"), true), ERROR_SUCCESS);
    misc.DataFolder(folder);
    // Error 70 is permission denied, and the read-only file must keep its old bytes.
    EXPECT_EQ(ErrorNumberOf([&] { misc.WriteToSettings(); }), 70);
    EXPECT_EQ(Get(u"settings.ini"), Golden("settings.ini"));
}

TEST_F(MiscSet, LocaleComesFromLangIni) {
    clsMiscSet misc;
    misc.DataFolder(folder);
    // No file yet, so the locale is empty rather than an error.
    EXPECT_EQ(misc.GetLocale(), u"");
    Put(u"LANG.INI", "[locale]\r\nlocale= de \r\n");
    EXPECT_EQ(misc.GetLocale(), u"de");
}

}  // namespace
}  // namespace vl::config
