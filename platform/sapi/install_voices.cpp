// vlvoices: installs this machine's synthesiser voices as voice tokens into the machine root
// ($VOCALINE_ROOT), as setting up a machine does. Exit status 1 when they cannot be installed.
#include <cstdio>
#include <string>

#include "platform/sapi/tokens.h"

int main() {
    std::string error;
    if (vl::sapi::InstallEspeakVoiceTokens(&error)) return 0;
    std::fprintf(stderr, "vlvoices: %s\n", error.c_str());
    return 1;
}
