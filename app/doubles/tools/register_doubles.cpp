// register_doubles: puts the doubles of the module it is given into the machine root
// ($VOCALINE_ROOT), each class only where no real component holds it. Exits 0 on success.
#include <cstdio>

#include "app/doubles/RegisterDoubles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: register_doubles module\n");
        return 2;
    }
    const HRESULT hr = vl::doubles::RegisterWhereNoRealComponent(argv[1]);
    if (FAILED(hr)) {
        std::fprintf(stderr, "register_doubles: %s failed: 0x%08X\n", argv[1],
                     static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
