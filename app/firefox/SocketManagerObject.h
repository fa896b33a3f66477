// The bridge's flags as an object of their own (FFInterface's SocketMan): the hover reader, Play
// and the word-event handler read and write them late-bound, by name.
#pragma once

#include <memory>

#include "app/firefox/SocketManager.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

namespace vl::app::firefox {

// ReadyToSpeakFlag and StopSpeechOnly (Booleans to get and put) and StopSpeechOnlyCalled (answers
// StopSpeechOnly and flips it). The object keeps the bridge alive while a caller holds it.
com::ComPtr<IDispatch> MakeSocketManagerObject(std::shared_ptr<SocketManager> bridge);

}  // namespace vl::app::firefox
