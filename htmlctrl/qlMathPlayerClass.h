// qlMathPlayerClass: equations, as the browser's equation plug-in shows them. An equation
// element is read through accessibility (its English text as the accessible value) and through
// the plug-in's own interface, which gives a spoken text with bookmarks, takes the highlight
// colours and highlights the part of the equation that a bookmark names. The class turns an
// equation into a unit of text code 100: its English text, its word texts with the plug-in's
// marks, and a speech text with bookmarks numbered 1, 2, 3 ... whose events the engine follows
// to highlight each word's part.
//
// html.ini: [mathplayer] enable=yes recognises equations at all, highlight=yes highlights them
// part by part from the plug-in version highlightversion on; [mathplayertags] lists their tags.
//
// Every word of the spoken text is read, the one after the last bookmark included (it is that
// bookmark's word), so an equation is never spoken without its last word.
//
// One instance serves the whole library (qlMathPlayer()); it holds one equation at a time and
// belongs to the control's user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "platform/html/accessible.h"
#include "platform/html/equation.h"

namespace vl::htmlctrl {

class qlPrefsClass;

class qlMathPlayerClass {
public:
    struct Colour {
        long red = 0, green = 0, blue = 0;
    };

    bool setPrefs(const qlPrefsClass* prefs) {
        m_prefs = prefs;
        return true;
    }
    // Colour values with red in the low byte.
    void setFgColor(std::uint32_t colour) { m_colour2 = ColourOf(colour); }
    void setBgColor(std::uint32_t colour) { m_colour3 = ColourOf(colour); }

    bool isMathElement(const ElementPtr& element);                   // read and highlighted
    bool isMathElementNoHighlight(const ElementPtr& element) const;  // read
    bool getEnglishText(const ElementPtr& element, std::u16string& out);
    // Reads the equation: its English text, words, marks and speech text, and sets its colours.
    bool getFromElement(const ElementPtr& element);
    bool getEquationText(std::u16string& out) const;
    bool getSapiString(std::u16string& out) const;
    long getWordCount() const { return m_wordCount; }
    bool getWord(long n, std::u16string& out) const;
    // Highlights the part of word n; -1 removes the highlight. False for any other n outside the
    // words.
    bool highlightEquationWord(long n);
    bool restoreEquation(const qlHtmlInfoClass& unit) const;
    bool releaseEquation();

    bool partHighlighted() const { return m_partHighlighted; }
    const std::vector<std::u16string>& marks() const { return m_marks; }
    const std::u16string& spokenText() const { return m_spokenText; }

private:
    static Colour ColourOf(std::uint32_t value) {
        return {long(value & 0xFF), long((value >> 8) & 0xFF), long((value >> 16) & 0xFF)};
    }
    const qlPrefsClass& prefs() const;
    bool enabled() const;
    bool isHighlightVersion(const ElementPtr& element);
    std::shared_ptr<html::Accessible> readEnglish(const ElementPtr& element);
    void parseContents();
    void buildSapiString();

    bool m_partHighlighted = false;
    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;
    std::shared_ptr<html::Equation> m_equation;
    std::u16string m_englishText;
    std::vector<std::u16string> m_words;
    std::vector<std::u16string> m_marks;
    long m_wordCount = 0;
    std::u16string m_sapiString;
    std::u16string m_bookmarkFormat = u"<bookmark mark='%d'/>";
    std::u16string m_spokenText;
    bool m_versionChecked = false;
    bool m_versionGood = false;
    Colour m_colour2{0, 0, 0};
    Colour m_colour3{255, 255, 0};
};

// The library's one equation reader.
qlMathPlayerClass& qlMathPlayer();

}  // namespace vl::htmlctrl
