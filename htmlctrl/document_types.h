// The page's document objects as the control holds them: counted references, released when the
// last holder lets go.
#pragma once

#include <memory>

#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/text_range.h"

namespace vl::htmlctrl {

using DocumentPtr = std::shared_ptr<html::Document>;
using ElementPtr = std::shared_ptr<html::Element>;
using BodyPtr = std::shared_ptr<html::BodyElement>;
using RangePtr = std::shared_ptr<html::TextRange>;

}  // namespace vl::htmlctrl
