// The page's document objects as the control holds them: counted references, released when the
// last holder lets go.
#pragma once

#include <memory>

#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/html/web_browser.h"

namespace vl::htmlctrl {

using DocumentPtr = std::shared_ptr<html::Document>;
using ElementPtr = std::shared_ptr<html::Element>;
using BodyPtr = std::shared_ptr<html::BodyElement>;
using RangePtr = std::shared_ptr<html::TextRange>;
using CollectionPtr = std::shared_ptr<html::ElementCollection>;
using RectPtr = std::shared_ptr<html::Rect>;
using RectsPtr = std::shared_ptr<html::RectCollection>;
using BrowserPtr = std::shared_ptr<html::WebBrowser>;
using EmbeddedPtr = std::shared_ptr<html::EmbeddedObject>;

}  // namespace vl::htmlctrl
