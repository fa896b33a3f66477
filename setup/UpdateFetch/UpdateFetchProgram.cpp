/*
 * Loads Form1, then pumps messages until no form is loaded, at once if the load already unloaded
 * it.
 */
#include "setup/UpdateFetch/UpdateFetchProgram.h"

#include "platform/win/message_queue.h"
#include "setup/UpdateFetch/Form1.h"

namespace vl::updatefetch {

int RunUpdateFetch() {
    auto form = forms::New<Form1>();
    form->Load();
    win::PumpUntil([] { return forms::Forms().empty(); }, std::nullopt);
    return 0;
}

}  // namespace vl::updatefetch
