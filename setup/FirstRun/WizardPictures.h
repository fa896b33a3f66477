// The wizard's two pictures, drawn in code: the banner at the head of every page and the closing
// page's picture of a desktop, over which that page's four notes stand.
#pragma once

#include "platform/forms/picture.h"

namespace vl::firstrun {

// 402 x 53 pixels (6024 x 792 twips).
forms::Picture BannerPicture();
// 381 x 222 pixels (5712 x 3336 twips), with its border.
forms::Picture ClosingPicture();

}  // namespace vl::firstrun
