// A browser's thread may still paint its page, or answer the document request for it, while the
// process exits: everything it uses lives to the end, whatever exit has destroyed by then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/browser/page_painter.h"
#include "platform/html/document.h"
#include "platform/testing/child_process.h"
#include "platform/win/window_messages.h"

namespace vl::html::testing {
namespace {

constexpr win::RECT kArea{0, 0, 320, 200};

// What a browser's thread does for its page: the page built, painted (laid out on the way) and
// handed to the asker of the document request. The picture, or none when the request failed.
std::unique_ptr<gdi::Bitmap> PaintAndAnswer() {
    // Blocks with gaps between them, an image, a form control of each kind the layout sizes.
    const auto document = Document::Parse(
        "<h1>Title</h1><p>Words <b>in</b> a <img width=20 height=10> paragraph.</p>"
        "<ul><li>item</li></ul><p><input type=submit value=Send><input type=checkbox>"
        "<select><option>one</select></p><pre>kept  as\nit is</pre>");
    auto picture = std::make_shared<gdi::Bitmap>(kArea.right, kArea.bottom);
    gdi::DC dc(picture);
    detail::PaintPage(dc, *document->tree(), kArea);
    if (win::RegisterWindowMessage(kGetObjectMessage) == 0 ||
        detail::LresultFromDocument(document->tree()) == 0)
        return nullptr;
    return std::make_unique<gdi::Bitmap>(picture->Clone());
}

// Paints once, and again on a thread at the very end of exit: the handler is registered before
// anything the painting uses is made, so it runs after all of that has been destroyed, as a
// thread that goes on painting would. The picture must come out the same; under the sanitizers
// a read of what exit freed ends the process with 1.
int PaintAsTheProcessExits(const std::vector<std::string>&) {
    static gdi::Bitmap* before = nullptr;
    std::atexit([] {
        std::thread painter([] {
            const auto after = PaintAndAnswer();
            if (!after || !before || !after->SamePixels(*before)) std::_Exit(2);
        });
        painter.join();
    });
    before = PaintAndAnswer().release();
    return before ? 0 : 3;
}

const bool kRegistered =
    vl::testing::RegisterChildEntry("paint-as-the-process-exits", PaintAsTheProcessExits);

TEST(AtExit, ABrowserThreadPaintsAndAnswersForItsPageAsTheProcessExits) {
    ASSERT_TRUE(kRegistered);
    vl::testing::ChildProcess child(vl::testing::FreshRun{"paint-as-the-process-exits", {}});
    EXPECT_EQ(child.Wait(), 0) << "2: painted otherwise at exit; 3: not painted at all";
}

}  // namespace
}  // namespace vl::html::testing
