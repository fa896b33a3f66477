// The options dialog's two sizes and the places the tab switch gives its frames, in twips.
#pragma once

#include <array>

namespace vl::app::dialog_layout {

// The small dialog is the design's client area inside the window's frame: 5805 × 5940 twips
// outside with a frame of the design's thickness (this window system's caption bar is a pixel
// taller, so the outer size follows the client area rather than the reverse, and the small
// dialog stays the design at a scale of 1). It is also the least either layout allows; the
// large one is the size at the moment of the switch times kLargeFactor.
inline constexpr double kLargeFactor = 1.5;

// Frames of the tabs placed by the switch: Left (and Top) in the small dialog, and how much
// further in the large one.
inline constexpr int kFrameLeft = 240;
inline constexpr int kFrameTop = 600;
inline constexpr int kLargeShift = 150;
inline constexpr int kLargeTop = 900;         // fraRead and fraAbout in the large dialog
inline constexpr int kInteractionTop = 3060;  // fraInteraction in the small dialog
inline constexpr int kInteractionBelowRead = 3520;
inline constexpr int kCreditsTop = 3000;       // txtVisitCredits in the small About frame
inline constexpr int kCreditsLargeDrop = 200;  // below its scaled place in the large one

// The caption boxes over the tabs: how far right of its tab's left edge each lies (tab 1 first),
// in both sizes of the dialog; and the pixels a box takes beside its text's width, the text box's
// margin and one more on each side, so that it covers the tab's own caption whole.
inline constexpr std::array<int, 6> kCaptionOffset{90, 80, 80, 80, 80, 80};
inline constexpr int kCaptionMargins = 4;

}  // namespace vl::app::dialog_layout
