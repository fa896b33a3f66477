// PDF: saves one PDF document into the user's PDF folder with a progress window, for the PDF
// monitor, which starts it with eight arguments and waits for its end (see PdfProgram.h).
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "services/PDF/PdfProgram.h"

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(vl::text::FromUtf8(argv[i]));
    return vl::pdf::RunPdf(vl::pdf::ParseArguments(arguments));
}
