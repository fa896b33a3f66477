// The copier: puts the staged PDF plug-in (the data folder's "vocaline" folder with its "config"
// and "defaults" folders) into the PDF viewer's "plug_ins\vocaline" folder.
//
// It runs with its caller's rights and trusts nothing on its command line: it works out the
// staged folder and the viewer's plug-in folder itself, and the one argument must be exactly the
// command line the installer builds from them ("PDF" + target + "," + source). Only regular
// files are copied, each opened without following links.
#pragma once

#include <string>
#include <vector>

namespace vl::extcopier {

enum CopierStatus : int {
    kCopied = 0,      // every file copied
    kCopyFailed = 1,  // some file could not be copied
    kRefused = 2,     // not the expected command line (or no viewer, or a staged folder that is a
                      // link): nothing written
};

CopierStatus RunCopier(const std::vector<std::u16string>& arguments);

}  // namespace vl::extcopier
