// UpdateFetch: tells the user when the update server offers a newer version (see
// UpdateFetchProgram.h). Its arguments are never read.
#include "setup/UpdateFetch/UpdateFetchProgram.h"

int main() {
    return vl::updatefetch::RunUpdateFetch();
}
