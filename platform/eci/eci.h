// The ECI speech engine library: thirteen plain C functions over the process's speech synthesis
// service (platform/synth) and its audio layer (platform/audio).
//
// Programs do not link this library: they load it at run time and resolve its functions by name
// (EngineFunction below gives each function's ordinal, the number the engine's callers know it
// by). The engine counts as installed when the registry names the library file:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\ECI Engine   "Library" = REG_SZ, the library's path
//
// A missing value, a missing file or a file without these functions means "not installed". The
// library writes and removes the value itself through the registration exports that components
// have (DllRegisterServer, DllUnregisterServer), so the registration tool installs it.
//
// An engine instance collects input (text and index markers), synthesises it in the background
// and plays it on the default audio device. When the played clock reaches an index marker, the
// instance calls its registered callback with ECI_MESSAGE_INDEX and the marker's value, on the
// instance's own event thread. Stopping or deleting an instance drops its pending markers: once
// the call returns, no callback of it runs (unless the caller is that callback).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ECI_EXPORT __attribute__((visibility("default")))

typedef struct EciEngine* EciHandle;  // 0 = no instance

// Return values of the functions that answer a status: 0 or more is success.
#define ECI_FAILURE (-1)

// The only message an instance sends: an index marker was reached; `parameter` is its value.
#define ECI_MESSAGE_INDEX 2

// Callback: (instance, message, parameter, the user value given with it). Its result is not used.
typedef int (*EciCallback)(EciHandle engine, int message, int32_t parameter, intptr_t userValue);

// Engine parameters.
#define ECI_PARAM_DIALECT 9

// Language dialects (values of ECI_PARAM_DIALECT). A dialect whose language the synthesiser of
// this machine lacks is refused.
#define ECI_DIALECT_AMERICAN_ENGLISH 0x10000
#define ECI_DIALECT_BRITISH_ENGLISH 0x10001
#define ECI_DIALECT_CASTILIAN_SPANISH 0x20000
#define ECI_DIALECT_MEXICAN_SPANISH 0x20001
#define ECI_DIALECT_STANDARD_FRENCH 0x30000
#define ECI_DIALECT_CANADIAN_FRENCH 0x30001
#define ECI_DIALECT_STANDARD_GERMAN 0x40000
#define ECI_DIALECT_STANDARD_ITALIAN 0x50000
#define ECI_DIALECT_BRAZILIAN_PORTUGUESE 0x70000
#define ECI_DIALECT_STANDARD_FINNISH 0x90000

// Voices: 0 is the instance's active voice, 1..ECI_PRESET_COUNT the preset voices.
#define ECI_ACTIVE_VOICE 0
#define ECI_PRESET_COUNT 8
// Size of the buffer that receives a preset's name (ANSI, zero-terminated).
#define ECI_VOICE_NAME_SIZE 300

// Parameters of the active voice, each 0..100.
#define ECI_VOICE_PITCH 2
#define ECI_VOICE_SPEED 6
#define ECI_VOICE_VOLUME 7

// 1: a new instance with the first preset as its active voice and American English; 0 when the
// synthesiser or the audio device is unavailable.
ECI_EXPORT EciHandle eci_engine_open(void);
// 2: stops the instance and frees it; the handle is invalid afterwards.
ECI_EXPORT void eci_engine_close(EciHandle engine);
// 11: sets an engine parameter for the next synthesis; answers its previous value, or
// ECI_FAILURE for an unknown parameter or a refused value.
ECI_EXPORT int eci_engine_setting(EciHandle engine, int parameter, int value);
// 12: copies preset `preset` (1..8) into voice `target`, which must be the active voice.
ECI_EXPORT int eci_use_preset(EciHandle engine, int preset, int target);
// 13: writes the preset's name into `buffer` (ECI_VOICE_NAME_SIZE bytes).
ECI_EXPORT int eci_preset_name(EciHandle engine, int preset, char* buffer);
// 16: sets a parameter of the active voice for the next synthesis; answers its previous value.
// Values outside 0..100 are refused.
ECI_EXPORT int eci_voice_setting(EciHandle engine, int voice, int parameter, int value);
// 17: appends ANSI (Windows-1252) text to the input; a null pointer appends nothing.
ECI_EXPORT int eci_append_text(EciHandle engine, const char* text);
// 18: places an index marker at the current end of the input.
ECI_EXPORT int eci_add_marker(EciHandle engine, int32_t value);
// 19: starts speaking the input (which is then emptied) behind anything still speaking; returns
// at once.
ECI_EXPORT int eci_speak_input(EciHandle engine);
// 24: stops speaking and drops the input not yet spoken; also ends a pause.
ECI_EXPORT int eci_halt(EciHandle engine);
// 25: 1 while the instance has speech not yet played, else 0.
ECI_EXPORT int eci_is_speaking(EciHandle engine);
// 31: holds the speech where it is (on != 0) or lets it go on (on == 0).
ECI_EXPORT int eci_hold(EciHandle engine, int on);
// 32: the function that receives the instance's messages, and the value handed back with them.
ECI_EXPORT int eci_set_notify(EciHandle engine, EciCallback callback, intptr_t userValue);

#ifdef __cplusplus
}  // extern "C"

namespace vl::eci {

// The engine's functions as its callers know them: by ordinal, with the name to resolve.
struct EngineFunction {
    int ordinal;
    const char* symbol;
};
inline constexpr EngineFunction kEngineFunctions[] = {
    {1, "eci_engine_open"},  {2, "eci_engine_close"}, {11, "eci_engine_setting"},
    {12, "eci_use_preset"},  {13, "eci_preset_name"}, {16, "eci_voice_setting"},
    {17, "eci_append_text"}, {18, "eci_add_marker"},  {19, "eci_speak_input"},
    {24, "eci_halt"},        {25, "eci_is_speaking"}, {31, "eci_hold"},
    {32, "eci_set_notify"},
};

// Where the installed engine library is recorded (HKEY_LOCAL_MACHINE).
inline constexpr char16_t kInstallKey[] = u"SOFTWARE\\ECI Engine";
inline constexpr char16_t kInstallValue[] = u"Library";

}  // namespace vl::eci
#endif
