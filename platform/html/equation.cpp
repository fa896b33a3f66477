/*
 * Plays the part of an equation plug-in: it decides which elements are equations, logs the calls
 * made on them and gives scripted or default answers. A model::EquationPlugin owns the state and
 * publishes it through a global weak pointer; BindEquation ties an element to that state, and
 * Equation and EquationVersion share the binding. Their calls first pass the fault check, and most
 * then go through EquationBinding::record, which writes the log and picks the answer. Bindings
 * hold the state weakly, so once the plug-in object is gone their calls fail.
 */
#include "platform/html/equation.h"

#include "platform/base/text.h"
#include "platform/html/equation_plugin.h"
#include "platform/html/node_text.h"

namespace vl::html {

using detail::Faulted;

namespace detail {
namespace {

// Guards only the gInstalled pointer; the answers and calls of a state have their own mutex.
std::mutex gInstalledMutex;
std::weak_ptr<EquationPluginState> gInstalled;

// The name serves both as the prefix in the log and as the key into the scripted answers, so an
// element without an id can be scripted too, as "#12" for source index 12.
std::string ElementName(const Tree& tree, NodeId element) {
    if (const auto* id = tree.attribute(element, u"id")) return text::ToUtf8(*id);
    return "#" + std::to_string(tree.node(element).sourceIndex);
}

// A bookmark before each word of the English text.
std::u16string DefaultSpokenText(std::u16string_view english) {
    std::u16string out;
    int mark = 0;
    std::size_t i = 0;
    while (i < english.size()) {
        // Only the plain space parts words, and a run of them counts as one. "x  plus 1" gets the
        // marks p1, p2 and p3 before "x", "plus" and "1", with single spaces between the words.
        while (i < english.size() && english[i] == u' ')
            ++i;
        // Trailing spaces end here; otherwise they would add a mark with no word after it.
        if (i >= english.size()) break;
        const std::size_t end = std::min(english.find(u' ', i), english.size());
        if (!out.empty()) out += u' ';
        const auto number = std::to_string(++mark);
        out += u"<bookmark mark='p" + std::u16string(number.begin(), number.end()) + u"'/>";
        out += english.substr(i, end - i);
        i = end;
    }
    return out;
}

}  // namespace

// Returns an owning pointer, so the state outlives the caller's use of it even if the plug-in is
// removed meanwhile.
std::shared_ptr<EquationPluginState> InstalledEquationPlugin() {
    std::lock_guard lock(gInstalledMutex);
    return gInstalled.lock();
}

// Reads the tags without the state's mutex: the constructor fills them before it publishes the
// state, and nothing here changes them later.
bool ShowsAsEquation(const EquationPluginState& plugin, const Tree& tree, NodeId element) {
    const auto& tag = tree.node(element).tag;
    for (const auto& t : plugin.tags)
        if (text::EqualsNoCase(t, tag)) return true;
    return false;
}

// The call is logged before the answer is chosen, so calls scripted to fail show in the log too.
// The answers are returned as a copy, which the caller can read after the lock is released.
std::optional<model::EquationPlugin::Answers> EquationBinding::record(std::string call) const {
    const auto state = plugin.lock();
    if (!state) return std::nullopt;
    const std::string name = ElementName(*tree, element);
    std::lock_guard lock(state->mutex);
    state->calls.push_back(name + ": " + call);
    const auto it = state->answers.find(text::FromUtf8(name));
    if (it != state->answers.end()) return it->second;
    model::EquationPlugin::Answers defaults;
    // Defaults are worked out from the element's text at each call and are not stored, so a later
    // answer() for this element still takes effect.
    defaults.english = CollapsedText(*tree, element);
    defaults.spoken = DefaultSpokenText(*defaults.english);
    return defaults;
}

// Empty in two cases: the plug-in is gone, or the script gives no English text.
std::optional<std::u16string> EquationBinding::englishText() const {
    const auto answers = record("accValue()");
    return answers ? answers->english : std::nullopt;
}

// The binding shares ownership of the tree but not of the plug-in, so an equation can outlive the
// plug-in that showed it.
std::shared_ptr<EquationBinding> BindEquation(const std::shared_ptr<Tree>& tree, NodeId element) {
    const auto plugin = InstalledEquationPlugin();
    if (!plugin || !ShowsAsEquation(*plugin, *tree, element)) return nullptr;
    return std::make_shared<EquationBinding>(EquationBinding{plugin, tree, element});
}

}  // namespace detail

namespace {

std::string Arguments(std::initializer_list<long> values) {
    std::string out;
    for (long v : values)
        out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

}  // namespace

Equation::Equation(std::shared_ptr<detail::EquationBinding> binding)
    : binding_(std::move(binding)) {}

// The fault check comes first, so a call made to fail by injection is not in the plug-in's log.
// Otherwise the call succeeds as long as the plug-in exists; the mode is only logged.
bool Equation::begin(long mode) {
    if (Faulted(Op::EquationBegin)) return false;
    return binding_->record("begin(" + Arguments({mode}) + ")").has_value();
}

std::optional<std::u16string> Equation::spokenText() {
    if (Faulted(Op::EquationSpokenText)) return std::nullopt;
    const auto answers = binding_->record("spokenText()");
    return answers ? answers->spoken : std::nullopt;
}

bool Equation::setOption(long option, long value) {
    if (Faulted(Op::EquationSetOption)) return false;
    return binding_->record("setOption(" + Arguments({option, value}) + ")").has_value();
}

bool Equation::setColour(long index, long red, long green, long blue) {
    if (Faulted(Op::EquationSetColour)) return false;
    return binding_->record("setColour(" + Arguments({index, red, green, blue}) + ")").has_value();
}

// The mark is logged but not compared with the bookmarks of the spoken text; only the script or a
// missing plug-in makes this fail.
bool Equation::highlightPart(std::u16string_view mark) {
    if (Faulted(Op::EquationHighlightPart)) return false;
    const auto answers = binding_->record("highlightPart(" + text::ToUtf8(mark) + ")");
    return answers && !answers->highlightFails;
}

// Asking for the version interface leaves no entry in the log; only version() itself is recorded.
std::shared_ptr<EquationVersion> Equation::asVersion() const {
    if (Faulted(Op::EquationAsVersion)) return nullptr;
    const auto plugin = binding_->plugin.lock();
    if (!plugin || !plugin->version) return nullptr;
    return std::make_shared<EquationVersion>(binding_);
}

EquationVersion::EquationVersion(std::shared_ptr<detail::EquationBinding> binding)
    : binding_(std::move(binding)) {}

std::optional<double> EquationVersion::version() const {
    if (Faulted(Op::EquationVersionVersion)) return std::nullopt;
    if (!binding_->record("version()")) return std::nullopt;
    // record() has let go of its own hold on the state, so the plug-in is locked again and may
    // have vanished in between.
    const auto plugin = binding_->plugin.lock();
    return plugin ? plugin->version : std::nullopt;
}

namespace model {

EquationPlugin::EquationPlugin(std::vector<std::u16string> tags, std::optional<double> version)
    : state_(std::make_shared<detail::EquationPluginState>()) {
    state_->tags = std::move(tags);
    state_->version = version;
    // Published last, when tags and version are complete. A plug-in installed while another lives
    // takes its place for new bindings.
    std::lock_guard lock(detail::gInstalledMutex);
    detail::gInstalled = state_;
}

EquationPlugin::~EquationPlugin() {
    std::lock_guard lock(detail::gInstalledMutex);
    // Clears the global only if it still points to this state, so destroying an older plug-in does
    // not uninstall a newer one.
    if (detail::gInstalled.lock() == state_) detail::gInstalled.reset();
}

void EquationPlugin::answer(std::u16string elementId, Answers answers) {
    std::lock_guard lock(state_->mutex);
    state_->answers[std::move(elementId)] = std::move(answers);
}

std::vector<std::string> EquationPlugin::calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

}  // namespace model
}  // namespace vl::html
