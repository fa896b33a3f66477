// Cursors and icons as handles, the system's cursor table, and the screen's mouse pointer.
//
//   - A handle names a picture (CursorImage: size, hot spot, pixels). Pictures never change:
//     CopyIcon makes a new handle to the same picture, so two handles can be compared by what
//     they show (CursorImageOf).
//   - The system cursors (arrow, I-beam, hourglass, hand...) have fixed, shared handles:
//     LoadCursor answers them and DestroyCursor leaves them. SetSystemCursor puts another
//     picture behind one of them and destroys the handle it was given (it takes ownership, as on
//     the platform); LoadCursor then answers the same handle with the new picture, and CopyIcon
//     of it copies what is shown now. The standard pictures carry no pixels: drawing them is the
//     painting module's business.
//   - The table belongs to the process (the model desktop): the system cursors of other processes
//     of the machine are not changed.
//   - Files: LoadCursorFromFile and ExtractIcon, which decode ".cur" and ".ico" files, are the
//     painting module's (platform/gdi/cursor_files.h); they make their handles here with
//     CreateCursorFromImage.
// Failures answer 0 or false and set the last error (last_error.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/window_types.h"

namespace vl::win {

using HCURSOR = std::uint32_t;
using HICON = HCURSOR;

// System cursor identifiers: OCR_ for SetSystemCursor, IDC_ for LoadCursor (the same numbers).
constexpr std::uint32_t OCR_NORMAL = 32512;
constexpr std::uint32_t OCR_IBEAM = 32513;
constexpr std::uint32_t OCR_WAIT = 32514;
constexpr std::uint32_t OCR_CROSS = 32515;
constexpr std::uint32_t OCR_UP = 32516;
constexpr std::uint32_t OCR_SIZENWSE = 32642;
constexpr std::uint32_t OCR_SIZENESW = 32643;
constexpr std::uint32_t OCR_SIZEWE = 32644;
constexpr std::uint32_t OCR_SIZENS = 32645;
constexpr std::uint32_t OCR_SIZEALL = 32646;
constexpr std::uint32_t OCR_NO = 32648;
constexpr std::uint32_t OCR_HAND = 32649;
constexpr std::uint32_t OCR_APPSTARTING = 32650;
constexpr std::uint32_t IDC_ARROW = OCR_NORMAL;
constexpr std::uint32_t IDC_IBEAM = OCR_IBEAM;
constexpr std::uint32_t IDC_WAIT = OCR_WAIT;
constexpr std::uint32_t IDC_HAND = OCR_HAND;
constexpr std::uint32_t IDC_APPSTARTING = OCR_APPSTARTING;

struct CursorImage {
    std::u16string source;  // "system:<id>" for a standard picture, else the file it came from
    int width = 0;
    int height = 0;
    POINT hotSpot{};
    std::vector<std::uint32_t> pixels;  // width * height, top row first, 0xAARRGGBB; standard: none
};
using CursorImagePtr = std::shared_ptr<const CursorImage>;

// The system cursor `id` (IDC_); 0 for an unknown id (ERROR_RESOURCE_NAME_NOT_FOUND).
HCURSOR LoadCursor(std::uint32_t id);
// A new cursor (or icon: the same) showing `image`; 0 when its pixels do not match its size
// (ERROR_INVALID_PARAMETER).
HCURSOR CreateCursorFromImage(CursorImage image);
// A new handle to the picture `icon` shows now; 0 for a handle that is not a cursor or icon
// (ERROR_INVALID_CURSOR_HANDLE).
HICON CopyIcon(HICON icon);
// False for a handle that is not one (ERROR_INVALID_CURSOR_HANDLE). A system cursor's handle is
// not destroyed (true).
bool DestroyCursor(HCURSOR cursor);
bool DestroyIcon(HICON icon);
// Shows `cursor`'s picture as system cursor `id` (OCR_) and destroys `cursor`. False for an
// unknown id (ERROR_INVALID_PARAMETER) or a handle that is not a cursor
// (ERROR_INVALID_CURSOR_HANDLE); the handle is then left alone.
bool SetSystemCursor(HCURSOR cursor, std::uint32_t id);
// The picture of a handle; null when it is not a cursor or icon.
CursorImagePtr CursorImageOf(HCURSOR cursor);

// The mouse pointer the forms toolkit's Screen object sets for the whole program.
constexpr int kMousePointerDefault = 0;
constexpr int kMousePointerArrow = 1;
constexpr int kMousePointerIBeam = 3;
constexpr int kMousePointerHourglass = 11;
int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

namespace model {
// The picture shown now as system cursor `id`; null for an unknown id.
CursorImagePtr SystemCursor(std::uint32_t id);
// Every system cursor and its picture: what tests compare before and after.
std::map<std::uint32_t, CursorImagePtr> SystemCursors();
// The standard pictures back, the screen's pointer back to the default (between tests).
void ResetSystemCursors();
}  // namespace model

}  // namespace vl::win
