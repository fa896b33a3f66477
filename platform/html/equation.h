// Equations: elements that an equation plug-in of the browser shows. Accessibility reads their
// English text (Element::asAccessible, then accValue); the plug-in's own interface, reached
// from that accessible object, gives a spoken text with bookmarks, takes options and colours,
// highlights a part by its bookmark name and leads to its version.
//
// The plug-in here is a model that tests install (model::EquationPlugin): it says which tags
// are equations, records every call made to its interfaces and answers what the test scripted,
// per element (by the element's id). Unscripted, an equation's English text is its element's
// text and its spoken text puts a bookmark "p1", "p2" ... before each word of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/faults.h"

namespace vl::html {

namespace detail {
struct EquationBinding;
}

class EquationVersion;

// The plug-in's interface of one equation, its methods in the order of the interface.
class Equation {
public:
    explicit Equation(std::shared_ptr<detail::EquationBinding> binding);

    bool begin(long mode);
    std::optional<std::u16string> spokenText();  // the text with "<bookmark mark='...'/>"s
    bool setOption(long option, long value);
    bool setColour(long index, long red, long green, long blue);
    bool highlightPart(std::u16string_view mark);
    // The version interface; null when the plug-in has none.
    std::shared_ptr<EquationVersion> asVersion() const;

private:
    std::shared_ptr<detail::EquationBinding> binding_;
    detail::LiveObject live_;
};

class EquationVersion {
public:
    explicit EquationVersion(std::shared_ptr<detail::EquationBinding> binding);
    std::optional<double> version() const;

private:
    std::shared_ptr<detail::EquationBinding> binding_;
    detail::LiveObject live_;
};

namespace detail {
struct EquationPluginState;
}

namespace model {

// The installed equation plug-in, for as long as this object lives (one at a time).
class EquationPlugin {
public:
    // Elements whose tag is one of `tags` (any case) are equations; `version` is what the
    // version interface answers, none when the plug-in has no version interface.
    explicit EquationPlugin(std::vector<std::u16string> tags, std::optional<double> version = 2.1);
    ~EquationPlugin();
    EquationPlugin(const EquationPlugin&) = delete;
    EquationPlugin& operator=(const EquationPlugin&) = delete;

    struct Answers {
        std::optional<std::u16string> english;  // none: reading the accessible value fails
        std::optional<std::u16string> spoken;   // none: spokenText fails
        bool highlightFails = false;
    };
    // What the equation element with id `elementId` answers.
    void answer(std::u16string elementId, Answers answers);

    // Every call to an equation's interfaces so far, oldest first, as "id: method(arguments)"
    // ("#<sourceIndex>" for an element without an id).
    std::vector<std::string> calls() const;

private:
    std::shared_ptr<detail::EquationPluginState> state_;
};

}  // namespace model
}  // namespace vl::html
