// The queue of names the disk walks keep a directory's sub-directories in
// (filled by the platform's directory reading, emptied by the walks), and
// the test for the entries "." and "..".
#pragma once

// One node of a nameQueue: the name is stored inline after the link.
struct nameQueueNode {
  nameQueueNode* next;
  char name[1];  // NUL-terminated, allocated to fit
};

// A first-in first-out queue of owned name copies, one per level of a walk.
// Whatever is left in it when it goes out of scope is released.
struct nameQueue {
  nameQueueNode* head = nullptr;  // NULL when empty
  nameQueueNode* tail = nullptr;  // meaningful only while head is not NULL
  unsigned tooLong = 0;           // names left out: longer than a DD_MAXPATH buffer holds
  nameQueue() = default;
  nameQueue(const nameQueue&) = delete;
  nameQueue& operator=(const nameQueue&) = delete;
  ~nameQueue();
};

// Appends a copy of name; an empty name is ignored, and one that would not
// fit a DD_MAXPATH buffer is left out and counted in tooLong. On allocation failure perror("malloc") is
// called and the name is dropped.
void nameQueuePut(nameQueue* queue, const char* name);
// Moves the first name into buffer (DD_MAXPATH bytes): 1, or 0 when empty.
int nameQueueTake(nameQueue* queue, char* buffer);
// 1 for "." and "..", alone or followed by '/'; else 0.
int isDotName(const char* name);
