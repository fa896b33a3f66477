// Pages for the benchmarks that read pages: a generated page with the markup real pages have,
// a page file, and the real pages this machine has.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace vl::bench {

// The words and the sentences' ends of a generated page, and the direction of its blocks.
struct PageLanguage {
    std::vector<const char*> words;
    std::vector<const char*> ends;
    const char* dir = nullptr;    // the dir attribute of HTML, or none
    const char* separator = " ";  // between words: CJK sets none
};

// English, with the punctuation of real pages (curly quotes and dashes among it).
inline const PageLanguage& English() {
    static const PageLanguage language{
        {"reading", "can't",   "well-known", "Mr.",    "page",  "text",   "the",   "a",
         "word",    "(aside)", "3.14",       "e.g.",   "quick", "brown",  "fox's", "jumps",
         "over",    "lazy",    "dog",        "\"so\"", "it's",  "higher", "on",    "screen"},
        {".", "!", "?", ".\"", ""}};
    return language;
}

// Right-to-left pages: Hebrew (with a few pointed words) and Arabic (its letters joined, a few
// vowel marks), each with numbers, a Latin word and brackets among the words, as real pages have.
inline const PageLanguage& Hebrew() {
    static const PageLanguage language{
        {"\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "\u05E1\u05E4\u05E8",
         "\u05E7\u05E8\u05D9\u05D0\u05D4", "\u05D3\u05E3", "\u05D8\u05E7\u05E1\u05D8",
         "\u05DE\u05D9\u05DC\u05D4", "\u05DC\u05DE\u05D5\u05E0\u05D7", "2024", "(3)", "HTML",
         "\u05D4\u05B7\u05E1\u05B5\u05E4\u05B6\u05E8", "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD",
         "\u05E2\u05DC", "\u05D4\u05DE\u05E1\u05DA", "\u05D5\u05D2\u05DD"},
        {".", "!", "?", ":", ""},
        "rtl"};
    return language;
}

inline const PageLanguage& Arabic() {
    static const PageLanguage language{
        {"\u0645\u0631\u062D\u0628\u0627", "\u0628\u0627\u0644\u0639\u0627\u0644\u0645",
         "\u0643\u062A\u0627\u0628", "\u0642\u0631\u0627\u0621\u0629", "\u0635\u0641\u062D\u0629",
         "\u0646\u0635", "\u0643\u0644\u0645\u0629", "\u0627\u0644\u0639\u0648\u0644\u0645\u0629",
         "\u0644\u0644\u062A\u0639\u0628\u064A\u0631", "2024", "(3)", "HTML",
         "\u0628\u064E\u064A\u0652\u062A", "\u0641\u064A", "\u0645\u0646",
         "\u0627\u0644\u0644\u063A\u0629"},
        {".", "!", "\u061F", "\u060C", ""},
        "rtl"};
    return language;
}

// Chinese and Japanese run their words together, and sentences end in ideographic stops.
inline const PageLanguage& Cjk() {
    static const PageLanguage language{
        {"\u65E5\u672C\u8A9E", "\u306E", "\u30DA\u30FC\u30B8", "\u3092", "\u8AAD\u3080",
         "\u6587\u7AE0", "\u3067\u3059", "\u4E2D\u6587", "\u6587\u5B57", "\u8BFB\u4E66",
         "\u300C\u8A00\u8449\u300D", "\u3001", "2024", "\u753B\u9762", "\u4E0A", "\u3068"},
        {"\u3002", "\uFF01", "\uFF1F", "\u3002\u300D", ""},
        nullptr,
        ""};
    return language;
}

// A page of about `bytes` bytes with the markup real pages have: paragraphs, headings, inline
// elements, links, lists, tables, images, line breaks, preformatted text and punctuation, in
// `language` (English by default).
inline std::string GeneratedPage(std::size_t bytes, const PageLanguage& language = English()) {
    const auto& kWords = language.words;
    const auto& kEnds = language.ends;
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::string html = language.dir ? std::string("<html dir=\"") + language.dir + "\">" : "<html>";
    html += "<head><title>Generated</title><style>p{}</style></head><body>\n";
    while (html.size() < bytes) {
        switch (next(8)) {
            case 0:
                html += "<h2>Section " + std::to_string(html.size()) + "</h2>\n";
                break;
            case 1:
                html += "<ul><li>first item</li><li>second <b>bold</b> item</li></ul>\n";
                break;
            case 2:
                html += "<table><tr><td>cell one</td><td>cell two</td></tr></table>\n";
                break;
            case 3:
                html += "<pre>code  line\n  indented line\n</pre>\n";
                break;
            default: {
                html += "<p>";
                const auto sentences = 1 + next(5);
                for (std::uint32_t s = 0; s < sentences; ++s) {
                    const auto words = 3 + next(15);
                    for (std::uint32_t w = 0; w < words; ++w) {
                        const char* word = kWords[next(std::uint32_t(kWords.size()))];
                        switch (next(12)) {
                            case 0:
                                html += std::string("<b>") + word + "</b>";
                                break;
                            case 1:
                                html += std::string("<a href=\"#x\">") + word + "</a>";
                                break;
                            case 2:
                                html += std::string("<img src=\"i.png\" alt=\"") + word + "\">";
                                break;
                            case 3:
                                html += std::string(word) + "<br>";
                                break;
                            default:
                                html += word;
                        }
                        html += w + 1 < words ? language.separator : "";
                    }
                    html += std::string(kEnds[next(std::uint32_t(kEnds.size()))]) + " ";
                }
                html += "</p>\n";
            }
        }
    }
    return html + "</body></html>\n";
}

// The bytes of a page file; a file that cannot be read ends the program with 2.
inline std::string PageFromFile(const std::string& path, const char* program) {
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path) || !in) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, path.c_str());
        std::exit(2);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The HTML pages this machine has under /usr/share/doc (none when it has none), in a stable
// order.
inline std::vector<std::string> DocPages() {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it("/usr/share/doc", error), end; !error && it != end;
         it.increment(error)) {
        const auto extension = it->path().extension();
        if (it->is_regular_file(error) && (extension == ".html" || extension == ".htm"))
            paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> pages;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

}  // namespace vl::bench
