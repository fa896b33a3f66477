// The plain types of the COM model's vocabulary (global, as the platform spells them) and the
// result codes that only the COM layer reports.
#pragma once

#include <cstdint>

#include "platform/base/bool16.h"
#include "platform/base/guid.h"
#include "platform/base/hresult.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;  // 32 bits, as on the platform (a Linux long is 64)
using ULONG = std::uint32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using BOOL = std::int32_t;  // the 32-bit C Boolean: non-zero is yes
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
using SCODE = HRESULT;
using LCID = DWORD;
using DISPID = LONG;
using VARTYPE = std::uint16_t;
using DATE = double;  // days since 30 December 1899, the fraction is the time of day
using OLE_HANDLE = std::uint32_t;

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;  // length-prefixed UTF-16; see bstr.h
using REFGUID = const GUID&;

constexpr IID IID_NULL = GUID_NULL;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

constexpr HRESULT DISP_E_ARRAYISLOCKED = HRESULT(0x8002000Du);
constexpr HRESULT CO_E_OBJNOTCONNECTED = HRESULT(0x800401FDu);
constexpr HRESULT REGDB_E_IIDNOTREG = HRESULT(0x80040155u);
constexpr HRESULT RPC_E_SERVERFAULT = HRESULT(0x80010105u);
constexpr HRESULT SELFREG_E_TYPELIB = HRESULT(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);
