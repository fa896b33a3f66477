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

// A page of about `bytes` bytes with the markup real pages have: paragraphs, headings, inline
// elements, links, lists, tables, images, line breaks, preformatted text and punctuation.
inline std::string GeneratedPage(std::size_t bytes) {
    static const char* const kWords[] = {
        "reading", "can't",   "well-known", "Mr.",    "page",  "text",   "the",   "a",
        "word",    "(aside)", "3.14",       "e.g.",   "quick", "brown",  "fox's", "jumps",
        "over",    "lazy",    "dog",        "\"so\"", "it's",  "higher", "on",    "screen"};
    static const char* const kEnds[] = {".", "!", "?", ".\"", ""};
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::string html = "<html><head><title>Generated</title><style>p{}</style></head><body>\n";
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
                        const char* word = kWords[next(std::size(kWords))];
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
                        html += w + 1 < words ? " " : "";
                    }
                    html += std::string(kEnds[next(std::size(kEnds))]) + " ";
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
