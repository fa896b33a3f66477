// The copier program: one argument, the installer's command line; the exit status tells what
// happened (setup/ExtCopier/Copier.h).
#include <vector>

#include "platform/base/text.h"
#include "setup/ExtCopier/Copier.h"

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(vl::text::FromUtf8(argv[i]));
    return vl::extcopier::RunCopier(arguments);
}
