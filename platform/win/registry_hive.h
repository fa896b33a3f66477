// The two hive files of the machine root and this process's parsed copy of each.
//
// Reading needs no lock: a hive file is only ever replaced whole (written beside and renamed), so a
// reader sees the old file or the new one. The parsed copy is kept while the file on disk is the
// one it was read from; that file stays open, so its inode number cannot be reused by a later file
// and "same inode, size and time" really means "same file".
//
// A change takes the hive's lock file (an exclusive flock on registry/<hive>.lock), reads the hive
// anew when another process replaced it, applies the change and writes the whole file.
//
// The cache takes no lock of its own: the registry keeps it, with its open keys, in one guarded
// state (platform/base/guarded.h), so every call and every use of a tree it gives happens under
// that state's lock.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/hresult.h"
#include "platform/win/registry_tree.h"

namespace vl::win::registry {

enum class Hive { LocalMachine, CurrentUser };

// `change` edits the current tree and sets `changed` when there is something to write.
using HiveChange = std::function<LSTATUS(KeyNode& root, bool& changed)>;

class HiveCache {
public:
    HiveCache();
    ~HiveCache();
    HiveCache(const HiveCache&) = delete;
    HiveCache& operator=(const HiveCache&) = delete;

    // The hive as it is on disk now (empty when it has no file yet). ERROR_BADDB when the file is
    // not a well-formed hive. The tree stays valid until the next call.
    LSTATUS Read(Hive hive, const KeyNode*& root);
    // Applies `change` to the current tree under the hive's lock file; the tree is written back
    // only when it changed. A write that fails leaves the file as it was and this process's copy
    // is dropped, so the next call reads the file again.
    LSTATUS Update(Hive hive, const HiveChange& change);

private:
    struct Cached;
    std::unique_ptr<Cached> cached_;
};

}  // namespace vl::win::registry
