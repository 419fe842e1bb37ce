// Finding the directories a pattern names: the tree-file search that fills the
// perfect and wild match lists, the alias-file search, and the list tests every
// candidate passes (bans, duplicates, filters), with the splitting of the
// ;-separated environment lists that feed them.
#pragma once
#include "containers/containers.h"

void matchTreeFile(const char* pattern, const char* treefile, int ignoreCase, nameset perfect, nameset wild,
                   nameset banned, nameset filters, int relative, int wildOnly, int ignoreDiacritics);
void matchAliasFile(const char* pattern, const char* aliasFile, nameset perfect, nameset wild, int wildOnly);
int firstBanHit(const char* path, nameset list);
int firstBanHitOrNone(const char* path, nameset list);
int listHasNoCase(const char* t, nameset list);
int rejectedByFilters(const char* path, nameset filters);
void splitPathList(nameset list, const char* value);
void splitFilterList(nameset list, const char* value);

namespace vok::treefile {
// When on, matchTreeFile reads byte tree files line by line with vok_getline
// and makes every comparison with the plain tree-line matcher: the slow, direct
// form that the tests and the look-up benchmark hold the fast form against.
void setReferencePath(bool on);
}  // namespace vok::treefile
