// vlregsvr: registers component modules into the machine root ($VOCALINE_ROOT), as regsvr32
// does: `vlregsvr [/u] module.so...`. Exits 0 when every module succeeded.
#include <cstdio>
#include <cstring>

#include "platform/com/creation.h"

int main(int argc, char** argv) {
    bool unregister = false;
    int failures = 0, modules = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0 || std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
            continue;
        }
        ++modules;
        const HRESULT hr = vl::com::RegisterServer(argv[i], unregister);
        if (FAILED(hr)) {
            std::fprintf(stderr, "vlregsvr: %s %s failed: 0x%08X\n",
                         unregister ? "unregistering" : "registering", argv[i],
                         static_cast<unsigned>(hr));
            ++failures;
        }
    }
    if (modules == 0) {
        std::fprintf(stderr, "usage: vlregsvr [/u] module...\n");
        return 2;
    }
    return failures ? 1 : 0;
}
