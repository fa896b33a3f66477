// The download program's one window: a small fixed box, kept on top, with a frame that holds the
// activity strip, a small picture and the status line (connecting, then the kilobytes received).
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"

namespace vl::pdf {

class DownloadMessage : public forms::Form {
public:
    DownloadMessage() : Form(u"DownloadMessage") {}

    forms::Ref<forms::Frame> Frame1{*this, u"Frame1"};
    // The activity strip: it moves on with every chunk received, in place of an animation clip.
    forms::Ref<forms::ProgressBar> AnmVideoClip{*this, u"AnmVideoClip"};
    forms::Ref<forms::PictureBox> Picture1{*this, u"Picture1"};
    forms::Ref<forms::Label> Label1{*this, u"Label1"};

    // "downloading 12 KB": the text, one blank, the kilobytes rounded, " KB".
    void ShowReceived(std::u16string_view downloading, std::uint64_t bytes);
    // Advances the activity strip one step.
    void Animate();

protected:
    void Design() override;
    void Form_Load() override;
};

// The status line's text for `bytes` received.
std::u16string ReceivedText(std::u16string_view downloading, std::uint64_t bytes);

}  // namespace vl::pdf
