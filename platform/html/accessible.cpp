/*
 * Answers from a description stored at construction, except that an equation's value and plug-in
 * interface come from its shared binding at the time of the call. Each reader first asks Faulted
 * about its own operation and gives nothing when that returns true.
 */
#include "platform/html/accessible.h"

#include "platform/html/equation.h"
#include "platform/html/equation_plugin.h"

namespace vl::html {

using detail::Faulted;

Accessible::Accessible(AccessibleInfo info, std::shared_ptr<detail::EquationBinding> equation)
    : info_(std::move(info)), equation_(std::move(equation)) {}

std::optional<long> Accessible::accRole() const {
    if (Faulted(Op::AccessibleRole)) return std::nullopt;
    return info_.role;
}

std::optional<std::u16string> Accessible::accName() const {
    if (Faulted(Op::AccessibleName)) return std::nullopt;
    return info_.name;
}

std::optional<std::u16string> Accessible::accValue() const {
    if (Faulted(Op::AccessibleValue)) return std::nullopt;
    // With a binding present, info_.value is not consulted.
    if (equation_) return equation_->englishText();
    return info_.value;
}

std::optional<AccessibleLocation> Accessible::accLocation() const {
    if (Faulted(Op::AccessibleLocation)) return std::nullopt;
    return info_.location;
}

std::shared_ptr<Equation> Accessible::asEquation() const {
    if (Faulted(Op::AccessibleAsEquation) || !equation_ || !equation_->plugin.lock())
        return nullptr;
    return std::make_shared<Equation>(equation_);
}

}  // namespace vl::html
