// The model equation plug-in's state, and an equation's tie to it. Internal to the module.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/html/equation.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct EquationPluginState {
    std::vector<std::u16string> tags;
    std::optional<double> version;
    mutable std::mutex mutex;  // guards answers and calls
    std::map<std::u16string, model::EquationPlugin::Answers> answers;
    std::vector<std::string> calls;
};

// The plug-in installed now; null when none is.
std::shared_ptr<EquationPluginState> InstalledEquationPlugin();
bool ShowsAsEquation(const EquationPluginState& plugin, const Tree& tree, NodeId element);

// One equation element, as the plug-in that showed it knows it (a plug-in since removed makes
// every call fail).
struct EquationBinding {
    std::weak_ptr<EquationPluginState> plugin;
    std::shared_ptr<Tree> tree;
    NodeId element = kNoNode;

    // Records "id: call" and answers the element's scripted answers (nothing when the plug-in
    // is gone).
    std::optional<model::EquationPlugin::Answers> record(std::string call) const;
    std::optional<std::u16string> englishText() const;
};

// The binding of an element the installed plug-in shows as an equation; null otherwise.
std::shared_ptr<EquationBinding> BindEquation(const std::shared_ptr<Tree>& tree, NodeId element);

}  // namespace vl::html::detail
