// A browser's document window gives out its page in answer to a registered message, as the
// platform's do: the window's procedure, on the browser's thread, turns the page into a
// message result (LresultFromDocument); the asker turns that result back into the document
// object (ObjectFromLresult). A result can be turned back once; results that nobody turns back
// are forgotten after the next 256 have been given out.
//
// Usage (what the highlight control does):
//   const UINT message = win::RegisterWindowMessage(html::kGetObjectMessage);
//   const auto sent = win::SendMessageTimeout(window, message, 0, 0, win::SMTO_ABORTIFHUNG, 1000);
//   auto document = html::ObjectFromLresult(sent.result);  // 0 when it failed or timed out
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/html/document.h"
#include "platform/win/message_types.h"

namespace vl::html {

inline constexpr std::u16string_view kGetObjectMessage = u"WM_HTML_GETOBJECT";

// The document of a result; null for 0, a result that was never given out or was already
// turned back.
std::shared_ptr<Document> ObjectFromLresult(win::LRESULT result);

// The whole request: the message sent with SMTO_ABORTIFHUNG and the time-out, and its result
// turned into the document; null when the window does not answer in time or has no page.
std::shared_ptr<Document> DocumentFromWindow(win::HWND window, std::uint32_t timeoutMs = 1000);

namespace detail {
class Tree;
// For the window's side: a result that stands for the page.
win::LRESULT LresultFromDocument(std::shared_ptr<Tree> page);
}  // namespace detail

}  // namespace vl::html
