// The frames of a page read from a file, as a browser loads them for a page it opened from the
// disk: a frame's src names a file beside the page (a path relative to the page's folder, or to
// the page's base when it has one: the href of its first BASE, itself taken against the page),
// an absolute path, or a file: address; a query or a fragment after it, and %-escapes in it,
// are read as in an address. Other addresses (http:, about: ...) show no page here, and neither
// does a relative src of a page whose base is one.
//
// A frame's page is read only when it is a regular file of at most kMaxFramePageBytes, never
// waited on (a pipe) or read without end (a device): what the src names is weighed by stat, its
// kind, size and identity, before it is opened. A regular file that stat shows empty may still
// hold what the kernel makes as it is read (its own pseudo-files): it is read only to
// kMaxUnsizedFramePageBytes. The model browser bounds how many frames one page loads and how
// deeply, and shows no page in a frame that would hold itself (model_browser.h). A page's
// identity is its file's device and number, so a frame that reaches its own page by another
// name (a link) shows no page either.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/html/browser/model_browser.h"

namespace vl::html::model {

inline constexpr std::size_t kMaxFramePageBytes = 8u << 20;
inline constexpr std::size_t kMaxUnsizedFramePageBytes = 64u << 10;

// The page of `file`, as a frame naming it finds it: weighed, not read yet; nothing for
// anything but a regular file of at most kMaxFramePageBytes.
std::optional<FramePage> LocalPage(const std::filesystem::path& file);

FramePages LocalFramePages();

}  // namespace vl::html::model
