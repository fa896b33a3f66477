// Accessible objects of what a browser shows: the page under a point of its document window,
// the page's combo and list boxes, drop-down lists, and equations.
//
// An Accessible answers, for itself, what accessibility reads of one thing on the screen: its
// role, name, value and location (screen pixels), as they were when it was asked for. Windows
// that show such things carry an AccessibleSource (browser/accessible_source.h), which
// AccessibleAtPoint asks as the platform's accessibility asks a window for its accessible
// object. What a page region answers (browser/page_accessible.h):
//   - text: role text (42), its element's text as the name, no value;
//   - a link (an A with href, or anything inside one): role link (30), its text, value href;
//   - an image: role graphic (40), name alt;
//   - form controls: text fields and text areas role text (42) with their value (none for a
//     password), buttons push button (43) named by their value, check boxes (44), radio buttons
//     (45), drop-down lists combo box (46) with the selected option's text as value, list boxes
//     list (33);
//   - an equation (equation.h): role equation (55), its English text as value;
//   - anywhere else on the page: role document (15), the page's title and address.
// A combo box window answers like its SELECT; a list box or drop-down list window answers, for
// the row under the point, role list item (34) named by the option, else role list (33).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/html/faults.h"

namespace vl::html {

inline constexpr long kRoleClient = 10;
inline constexpr long kRoleDocument = 15;
inline constexpr long kRoleLink = 30;
inline constexpr long kRoleList = 33;
inline constexpr long kRoleListItem = 34;
inline constexpr long kRoleGraphic = 40;
inline constexpr long kRoleText = 42;
inline constexpr long kRolePushButton = 43;
inline constexpr long kRoleCheckButton = 44;
inline constexpr long kRoleRadioButton = 45;
inline constexpr long kRoleComboBox = 46;
inline constexpr long kRoleEquation = 55;

struct AccessibleLocation {
    long left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const AccessibleLocation&, const AccessibleLocation&) = default;
};

struct AccessibleInfo {
    long role = kRoleClient;
    std::u16string name, value;
    AccessibleLocation location;
};

class Equation;
namespace detail {
struct EquationBinding;
}

class Accessible {
public:
    explicit Accessible(AccessibleInfo info,
                        std::shared_ptr<detail::EquationBinding> equation = nullptr);

    std::optional<long> accRole() const;
    std::optional<std::u16string> accName() const;
    std::optional<std::u16string> accValue() const;
    std::optional<AccessibleLocation> accLocation() const;
    // The equation plug-in's interface of an equation (equation.h); null for anything else.
    std::shared_ptr<Equation> asEquation() const;

private:
    AccessibleInfo info_;
    std::shared_ptr<detail::EquationBinding> equation_;
    detail::LiveObject live_;
};

}  // namespace vl::html
