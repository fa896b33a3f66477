// The control library's shared switches, one object each for the whole library:
//
//   qlSwitchesClass      doChunk and doColor (copied from the control's properties), the [debug]
//                        switches of html.ini and the settings store they were read from;
//   qlBuildOptionsClass  hyperlinks and requireSelectionForBuild (control properties) and
//                        [limits] maxwords, the furthest a range start is moved back in words.
//
// Both belong to the control's user-interface thread; nothing locks them.
#pragma once

namespace vl::htmlctrl {

class qlPrefsClass;

class qlSwitchesClass {
public:
    bool doChunk() const { return doChunk_; }
    void setDoChunk(bool on) { doChunk_ = on; }
    bool doColor() const { return doColor_; }
    void setDoColor(bool on) { doColor_ = on; }

    // [debug] "debugscreen" and "debugfile": "yes" or "true" in any case switch on; anything
    // else, or no store, leaves them off.
    bool debugScreen() const { return debugScreen_; }
    bool debugFile() const { return debugFile_; }
    void setDebugScreen(bool on) { debugScreen_ = on; }
    void setDebugFile(bool on) { debugFile_ = on; }

    // Keeps the store and reads the [debug] switches from it.
    void setPrefs(const qlPrefsClass* prefs);
    const qlPrefsClass* prefs() const { return prefs_; }

private:
    bool doChunk_ = false;
    bool doColor_ = true;
    bool debugScreen_ = false;
    bool debugFile_ = false;
    const qlPrefsClass* prefs_ = nullptr;
};

class qlBuildOptionsClass {
public:
    static constexpr long kDefaultMaxWords = 20000;

    bool hyperlinks() const { return hyperlinks_; }
    void setHyperlinks(bool on) { hyperlinks_ = on; }
    bool requireSelectionForBuild() const { return requireSelectionForBuild_; }
    void setRequireSelectionForBuild(bool on) { requireSelectionForBuild_ = on; }

    long maxWords() const { return maxWords_; }
    // 0 or less stands for the default.
    void setMaxWords(long words) { maxWords_ = words > 0 ? words : kDefaultMaxWords; }
    // The count by which a range start is moved back in words.
    long negMaxWords() const { return -maxWords_; }

private:
    bool hyperlinks_ = false;
    bool requireSelectionForBuild_ = false;
    long maxWords_ = kDefaultMaxWords;
};

// The library's one instance of each.
qlSwitchesClass& qlSwitches();
qlBuildOptionsClass& qlBuildOptions();

}  // namespace vl::htmlctrl
