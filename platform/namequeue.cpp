// The name queue of the disk walks.
#include "platform/namequeue.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/edition.h"

nameQueue::~nameQueue() {
  while (head != nullptr) {
    nameQueueNode* next = head->next;
    std::free(head);
    head = next;
  }
}

// Appends a copy of name to the queue; allocation failure drops the name only.
void nameQueuePut(nameQueue* queue, const char* name) {
  if (queue == nullptr || name == nullptr || name[0] == '\0') return;
  size_t length = std::strlen(name);
  if (length >= DD_MAXPATH) {  // nameQueueTake could not hand it back whole
    ++queue->tooLong;
    return;
  }
  auto* node = static_cast<nameQueueNode*>(std::malloc(offsetof(nameQueueNode, name) + length + 1));
  if (node == nullptr) {
    std::perror("malloc");
    return;
  }
  node->next = nullptr;
  std::memcpy(node->name, name, length + 1);
  if (queue->head == nullptr)
    queue->head = node;
  else
    queue->tail->next = node;
  queue->tail = node;
}

// Moves the first name of the queue into buffer.
int nameQueueTake(nameQueue* queue, char* buffer) {
  if (queue == nullptr || queue->head == nullptr) return 0;
  nameQueueNode* node = queue->head;
  std::memcpy(buffer, node->name, std::strlen(node->name) + 1);
  queue->head = node->next;
  std::free(node);
  return 1;
}

// Tells the entries "." and ".." (alone or before a '/') from other names.
int isDotName(const char* name) {
  if (name == nullptr || name[0] != '.') return 0;
  if (name[1] == '\0' || name[1] == '/') return 1;
  return name[1] == '.' && (name[2] == '\0' || name[2] == '/');
}
