// Saving the server's MP3 into a file: downloaded into a new file beside the target, made under
// a name of its own (win::NewFile: nothing another user put beside the target is opened or
// followed) with no access but the user's, its length checked against the reply's
// Content-Length (when there is one), then given the mode of a saved file and moved over the
// target in one step. A failure leaves an existing target as it was and no temporary file
// behind, and is answered as its code; the progress display follows the download and is closed
// either way.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"

namespace vl::speech {

// S_OK; kCannotConnect when the server cannot be reached, the transfer fails, ends short or
// passes its deadline; kRequestTimedOut for status 408; kInvalidResponse for an empty MP3 or one
// longer than `limit` bytes; the file system's failure as an HRESULT when the temporary file
// cannot be written or the target cannot be replaced (E_ACCESSDENIED for a read-only target).
// The deadline is the speech time-out and the time `limit` bytes take at the slowest rate.
HRESULT downloadMp3ToFile(const HostAndPath& mp3, const std::u16string& file, std::size_t limit,
                          std::int32_t speechTimeout, IqlProgressDialog& progress);

// The percentage of `total` bytes of `length`, rounded half up.
long ProgressPercent(std::uint64_t total, std::uint64_t length);

}  // namespace vl::speech
