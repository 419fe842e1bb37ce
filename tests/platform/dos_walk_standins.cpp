// Small stand-ins for the database pieces the DOS disk walks call (the name
// queue, the dot-name test, the exclude test, the drive cut and the naming
// of entries), while the database modules are not yet part of the DOS
// editions. They keep the documented behaviour that the walk tests rely on;
// the exclude test takes plain paths (no wildcards), without regard to case.
#include <strings.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "database/drives.h"
#include "database/scan.h"
#include "database/treefile.h"

nameQueue::~nameQueue() {
  while (head != nullptr) {
    nameQueueNode* next = head->next;
    std::free(head);
    head = next;
  }
}

void nameQueuePut(nameQueue* queue, const char* name) {
  if (queue == nullptr || name == nullptr || name[0] == '\0') return;
  size_t length = std::strlen(name);
  if (length >= DD_MAXPATH) return;
  auto* node = static_cast<nameQueueNode*>(std::malloc(offsetof(nameQueueNode, name) + length + 1));
  if (node == nullptr) return;
  node->next = nullptr;
  std::memcpy(node->name, name, length + 1);
  if (queue->head == nullptr)
    queue->head = node;
  else
    queue->tail->next = node;
  queue->tail = node;
}

int nameQueueTake(nameQueue* queue, char* buffer) {
  if (queue == nullptr || queue->head == nullptr) return 0;
  nameQueueNode* node = queue->head;
  std::memcpy(buffer, node->name, std::strlen(node->name) + 1);
  queue->head = node->next;
  std::free(node);
  return 1;
}

int isDotName(const char* name) {
  if (name == nullptr || name[0] != '.') return 0;
  if (name[1] == '\0' || name[1] == '/') return 1;
  return name[1] == '.' && (name[2] == '\0' || name[2] == '/');
}

int firstBanHitOrNone(const char* path, nameset list) {
  if (path == nullptr || list == nullptr) return -1;
  for (unsigned i = 0; i < namesetCount(list); ++i) {
    const char* entry = namesetAt(i, list);
    size_t n = std::strlen(entry);
    if (strncasecmp(path, entry, n) == 0 && (path[n] == '\0' || path[n] == '/')) return static_cast<int>(i);
  }
  return -1;
}

void cutDriveUnlessHome(char* path, int* homeFlag) {
  if (path == nullptr || (homeFlag != nullptr && *homeFlag != 0)) return;
  char* slash = std::strchr(path, '/');
  if (slash == nullptr || slash == path) return;
  std::memmove(path, slash, std::strlen(slash) + 1);
}

namespace vok {

bool layerNameOf(const char* name, char* out) {
  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) return false;
  bool letter = (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z');
  size_t prefix = letter && name[1] == ':' ? 2 : 0;
  size_t length = std::strlen(name);
  if (prefix + length >= DD_MAXPATH) return false;
  std::memcpy(out, "./", prefix);
  std::memcpy(out + prefix, name, length + 1);
  return true;
}

bool isChildPath(const char* here, const char* parent, size_t parentLength, const char* name) {
  if (std::strncmp(here, parent, parentLength) != 0) return false;
  const char* rest = here + parentLength;
  bool parentEndsInSlash = parentLength > 0 && (parent[parentLength - 1] == '/');
  if (!parentEndsInSlash) {
    if (*rest != '/') return false;
    ++rest;
  }
  return std::strcmp(rest, name) == 0;
}

}  // namespace vok
