// Guards that release what they hold on every way out of a scope: a stream
// (fclose), a directory listing (closedir), malloc'd memory such as a text
// (free), and a nameset with its texts (namesetRelease with free texts 1).
#pragma once
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "containers/containers.h"

namespace vok {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
// An open stream, closed when the guard goes.
using FileGuard = std::unique_ptr<FILE, FileCloser>;

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
// An open directory listing, closed when the guard goes.
using DirGuard = std::unique_ptr<DIR, DirCloser>;

struct MemoryFreer {
  void operator()(void* p) const { std::free(p); }
};
// malloc'd memory, freed when the guard goes; TextGuard for a text.
template <class T>
using MallocGuard = std::unique_ptr<T, MemoryFreer>;
using TextGuard = MallocGuard<char>;

struct NamesetReleaser {
  void operator()(nameset set) const { namesetRelease(set, 1); }
};
// A nameset that owns its texts, released with them when the guard goes.
using NamesetGuard = std::unique_ptr<namesetRecord, NamesetReleaser>;

}  // namespace vok
