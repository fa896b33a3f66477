// clsProns: the user's pronunciation list userprons.ini as a table of Original and Replacement
// (64 characters each), in file order: a line "[UserPronunciations]", then original=replacement.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"

namespace vl::config {

class clsProns {
public:
    // Re-creates userprons.ini from the held table: the section line, then for each row the
    // original and the replacement without blanks around them, joined by "=". Raises error 91
    // when no table is held, and the runtime's file error on failure (the old file stays whole).
    void WriteProns() const;

    // Reads userprons.ini into a new table that becomes the held one. Each line is split at its
    // last "=", as the speech service reads the same file, so "x=y=z" has the original "x=y".
    // A missing file, a line without "=" or a text longer than 64 characters raises an error;
    // the new table keeps the rows added before.
    void ReadProns();

    void DataFolder(std::u16string_view folder) { folder_ = folder; }

    // The get reads the file again (ReadProns) and returns the new table.
    std::shared_ptr<ado::Recordset> UserProns();
    void UserProns(std::shared_ptr<ado::Recordset> table) { table_ = std::move(table); }

private:
    std::u16string folder_;
    std::shared_ptr<ado::Recordset> table_;
};

}  // namespace vl::config
