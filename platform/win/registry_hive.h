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
// Callers hold HiveMutex() around every call and around every use of a tree they were given.
#pragma once

#include <functional>
#include <mutex>

#include "platform/base/hresult.h"
#include "platform/win/registry_tree.h"

namespace vl::win::registry {

enum class Hive { LocalMachine, CurrentUser };

std::mutex& HiveMutex();

// The hive as it is on disk now (empty when it has no file yet). ERROR_BADDB when the file is
// not a well-formed hive.
LSTATUS ReadHive(Hive hive, const KeyNode*& root);

// `change` edits the current tree and sets `changed` when there is something to write; the tree
// is written back only then. A write that fails leaves the file as it was and this process's copy
// is dropped, so the next call reads the file again.
using HiveChange = std::function<LSTATUS(KeyNode& root, bool& changed)>;
LSTATUS UpdateHive(Hive hive, const HiveChange& change);

}  // namespace vl::win::registry
