// The normal form of paths: forward slashes only, a lower-case drive letter,
// no empty or "." components, no trailing separator. The Windows editions keep
// a leading "//" for server paths; DOS has none, so there any run of leading
// separators becomes one '/'. Tree files, matching and the go-scripts all
// compare paths in this form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/i18n.h"
#include "platform/platform.h"

namespace {

#if defined(VOK_BYTE_TEXT)
constexpr bool kServerPaths = false;
#else
constexpr bool kServerPaths = true;
#endif

// The result of a fix-up as it grows: characters past the buffer's room are
// dropped, but the decisions about separators look at the whole result, so a
// cut result is the full result cut, never a different one.
class FixedOutput {
 public:
  FixedOutput(char* buf, unsigned size) : buf_(buf), room_(size - 1) {}
  // Appends one character, keeping it only while there is room.
  void put(char c) {
    if (length_ < room_) buf_[length_] = c;
    ++length_;
    last_ = c;
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  size_t length() const { return length_; }
  char last() const { return last_; }
  // Terminates the kept characters; their count.
  size_t finish() {
    size_t kept = length_ < room_ ? length_ : room_;
    buf_[kept] = '\0';
    return kept;
  }

 private:
  char* buf_;
  size_t room_;
  size_t length_ = 0;
  char last_ = '\0';
};

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// True when the component that starts at p is "." (followed by a separator or
// the end of the text).
bool isDotComponent(const char* p, const char* end) {
  return p < end && *p == '.' && (p + 1 == end || isSeparator(p[1]));
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

// Rewrites path in place into the normal form, at most size - 1 characters.
void vok_fixpath(char* path, unsigned size) {
  if (path == nullptr || size == 0) return;
  std::unique_ptr<char, FreeDeleter> work(static_cast<char*>(std::malloc(size)));
  if (!work) {
    std::fprintf(stderr, "%s", _("Vok: malloc error in vok_fixpath()\n"));
    return;
  }
  // A text that is not terminated inside its buffer is read no further than
  // the buffer.
  const char* p = path;
  const char* end = path + strnlen(path, size);
  FixedOutput out(work.get(), size);

  bool hasDrive = false;
  if (end - p >= 2 && isAsciiLetter(p[0]) && p[1] == ':') {
    out.put(lowerAscii(p[0]));
    out.put(':');
    p += 2;
    hasDrive = true;
  }

  if (p < end && *p == '.' && p + 1 == end) return;  // "." or "x:." stays exactly as it is
  if (p + 1 < end && *p == '.' && isSeparator(p[1])) {
    out.put("./");
    p += 2;
  } else if (kServerPaths && p + 1 < end && isSeparator(p[0]) && isSeparator(p[1])) {
    out.put("//");
    p += 2;
  } else if (p < end && isSeparator(*p)) {
    out.put('/');
    p += 1;
  }

  while (p < end) {
    if (isSeparator(*p)) {
      ++p;
    } else if (isDotComponent(p, end)) {
      ++p;
    } else {
      if (out.length() != 0 && out.last() != '/') out.put('/');
      while (p < end && !isSeparator(*p)) out.put(*p++);
    }
  }

  if ((hasDrive && out.length() == 2) || out.length() == 0) out.put('/');
  size_t kept = out.finish();
  std::memcpy(path, work.get(), kept + 1);
}

// 1 for either separator.
int isSlash(int c) { return (c == '/' || c == '\\') ? 1 : 0; }
