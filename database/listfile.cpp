// Tree files and list files: the guarded open every file of the program goes
// through, byte-order mark detection, the byte and UTF-16 line readers, the
// loaders that turn a file into a list of paths, the writer that replaces a
// list file safely (or rewrites it in place where its directory takes no new
// file), and the removal of a directory's subtree from a list file.
#include "database/listfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "containers/guards.h"
#include "database/filelock.h"
#include "database/replacefile.h"
#include "database/wildcard.h"
#include "platform/hostfile.h"
#include "platform/platform.h"

namespace {

// errno-like code for a path that exists but is no regular file.
constexpr int kNotRegular = -1;

using FileHandle = vok::FileGuard;
using OwnedNameset = vok::NamesetGuard;

// errno of the last failed read of a line reader; later calls (allocation,
// messages) may change errno before a loader's caller looks at it.
int lastReadError = 0;

// Remembers the cause when getc gave EOF because of a read error.
void noteReadError(FILE* stream) {
  if (ferror(stream)) lastReadError = errno != 0 ? errno : EIO;
}

// Holds a stream's lock for one line, so the bytes are read with the
// unlocked getc instead of taking the lock once per byte.
class StreamLock {
 public:
  explicit StreamLock(FILE* stream) : stream_(stream) { flockfile(stream_); }
  ~StreamLock() { funlockfile(stream_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  FILE* stream_;
};

// The read message, for an errno value or kNotRegular.
void reportReadFailure(const char* path, int err) {
  if (err == kNotRegular)
    fprintf(stderr, _("Vok: error: Unable to read file %s: Not a regular file.\n"), path);
  else
    fprintf(stderr, _("Vok: error: Unable to read file %s: %s\n"), path, strerror(err));
}

// The write message with the system's text for err.
void reportWriteFailure(const char* path, int err) {
  fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, strerror(err));
}

// Told whenever a reader cuts a line; never quiet.
void reportLineTooLong(int limit) {
  fprintf(stderr, _("Vok: error: line too long in vok_getline() ( > %d). Fix: increase DD_MAXPATH.\n"),
          limit);
}

// openWithCheck with the reason for a failure handed back: an errno value,
// or kNotRegular.
FILE* openGuarded(const char* path, const char* mode, int quiet, int* failure) {
  *failure = 0;
  bool reading = mode[0] == 'r';
  if (reading) {
    HostFileStatus st;
    if ((*failure = hostFileStatus(hostPathOf(path), &st)) != 0) {
      if (!quiet) reportReadFailure(path, *failure);
      return nullptr;
    }
    if (!st.regular) {
      *failure = kNotRegular;
      if (!quiet) reportReadFailure(path, kNotRegular);
      return nullptr;
    }
  }
  FILE* stream = fopen(hostPathOf(path), mode);
  if (stream == nullptr) {
    *failure = errno;
    if (!quiet) {
      if (reading)
        reportReadFailure(path, *failure);
      else
        reportWriteFailure(path, *failure);
    }
  }
  return stream;
}

// Consumes a byte-order mark at the start of the stream and names its
// encoding; without a mark the bytes looked at are pushed back.
int consumeByteOrderMark(FILE* stream) {
  int first = getc(stream);
  if (first != 0xEF && first != 0xFE && first != 0xFF) {
    if (first != EOF) ungetc(first, stream);
    return kEncodingBytes;
  }
  int second = getc(stream);
  if (second == EOF) {
    ungetc(first, stream);
    return kEncodingBytes;
  }
  if (first == 0xFF && second == 0xFE) return kEncodingUtf16Le;
  if (first == 0xFE && second == 0xFF) return kEncodingUtf16Be;
  int third = getc(stream);
  if (first == 0xEF && second == 0xBB && third == 0xBF) return kEncodingUtf8;
  if (third != EOF) ungetc(third, stream);
  ungetc(second, stream);
  ungetc(first, stream);
  return kEncodingBytes;
}

// One UTF-16 line, unit by unit; a unit cut short by the end of the file
// ends the line and is dropped.
template <bool kBigEndian>
int readUtf16Line(char16_t* buffer, int size, FILE* stream) {
  if (buffer == nullptr || stream == nullptr || size <= 0) return 0;
  int count = 0;
  {
    StreamLock lock(stream);
    while (count < size - 1) {
      int a = getc_unlocked(stream);
      int b = a == EOF ? EOF : getc_unlocked(stream);
      if (b == EOF) {
        noteReadError(stream);
        break;
      }
      auto unit = static_cast<char16_t>(kBigEndian ? (a << 8 | b) : (b << 8 | a));
      if (unit == u'\n') break;
      if (unit == u'\r') continue;
      buffer[count++] = unit;
    }
    buffer[count] = 0;
    if (count < size - 1) return count;
  }
  reportLineTooLong(size - 1);
  return count;
}

// Stores one line of the file in the list in vok_fixpath form. The line ends
// at its first NUL, if it holds one; a line that is empty then is skipped.
void addLine(char* line, nameset list) {
  if (line[0] == '\0') return;
  vok_fixpath(line, DD_MAXPATH);
  addToNamesetArray(textNew(line), list);
}

// A stream that hit a read error ends the loaders as its end would.
bool moreToRead(FILE* stream) { return !feof(stream) && !ferror(stream); }

#if defined(VOK_UNICODE)
// Reads every UTF-16 line with the given reader and stores its UTF-8 form.
// A line whose UTF-8 form does not fit the line buffer is reported as too
// long and skipped: a cut there could split a character.
void loadUtf16Lines(FILE* stream, nameset list, int (*reader)(char16_t*, int, FILE*)) {
  if (stream == nullptr) return;
  while (moreToRead(stream)) {
    char16_t units[DD_MAXPATH];
    if (reader(units, DD_MAXPATH, stream) <= 0) continue;
    char line[DD_MAXPATH];
    if (utf16ToUtf8(line, units, DD_MAXPATH) < 0) {
      reportLineTooLong(DD_MAXPATH - 1);
      continue;
    }
    addLine(line, list);
  }
}
#endif

// False for a file whose mark names an encoding this edition cannot read:
// the byte editions read no UTF-16.
bool readsInItsEncoding(int code) {
  return !vok::edition::byteText || (code != kEncodingUtf16Le && code != kEncodingUtf16Be);
}

// Told for a file left untouched because its encoding cannot be read.
void reportUnreadableEncoding(const char* path) {
  fprintf(stderr,
          _("Vok: error: Unable to read file %s: it is UTF-16, which this edition does not read; left as it "
            "is.\n"),
          path);
}

// Reads the rest of an opened list file into the list by its encoding.
void loadOpened(FILE* stream, int code, nameset list) {
#if defined(VOK_UNICODE)
  if (code == kEncodingUtf16Le) return loadListUtf16Le(stream, list);
  if (code == kEncodingUtf16Be) return loadListUtf16Be(stream, list);
  if (code == kEncodingUtf8) return loadListUtf8(stream, list);
#else
  (void)code;  // the byte editions read every file as bytes
#endif
  loadListPlain(stream, list);
}

// openWithCheckBom with the reason for a failure handed back.
FILE* openWithMark(const char* path, int quiet, int* code, int* failure) {
  *code = kEncodingBytes;
  FILE* stream = openGuarded(path, "rb", quiet, failure);
  if (stream == nullptr) return nullptr;
  lastReadError = EIO;
  *code = consumeByteOrderMark(stream);
  noteReadError(stream);
  return stream;
}

// Copies n bytes without their carriage returns; returns the bytes stored.
int copyWithoutCr(char* out, const char* in, size_t n) {
  if (memchr(in, '\r', n) == nullptr) {
    memcpy(out, in, n);
    return static_cast<int>(n);
  }
  int stored = 0;
  for (size_t i = 0; i < n; ++i)
    if (in[i] != '\r') out[stored++] = in[i];
  return stored;
}

// Takes as much of the line as the stream's buffer holds, up to room stored
// characters: the same bytes getc_unlocked would hand out one by one (it
// reads this buffer too), found with memchr. Returns 1 when the line ended at
// a line feed, 0 when more is to be read, -1 when the buffer is empty.
int takeBuffered(FILE* stream, char* out, int room, int* stored) {
#if defined(__GLIBC__)
  char* at = stream->_IO_read_ptr;
  char* end = stream->_IO_read_end;
  if (at >= end) return -1;
  size_t n = std::min(static_cast<size_t>(end - at), static_cast<size_t>(room));
  auto* lineFeed = static_cast<char*>(memchr(at, '\n', n));
  size_t take = lineFeed != nullptr ? static_cast<size_t>(lineFeed - at) : n;
  *stored = copyWithoutCr(out, at, take);
  stream->_IO_read_ptr = at + take + (lineFeed != nullptr ? 1 : 0);
  return lineFeed != nullptr ? 1 : 0;
#else
  (void)stream, (void)out, (void)room, (void)stored;
  return -1;
#endif
}

// The content of a list file: the mark (not in the byte editions), then
// every entry in list order, each on a line of its own.
void writeEntries(FILE* out, nameset list) {
  if (!vok::edition::byteText) fputs("\xEF\xBB\xBF", out);
  for (unsigned i = 0; i < namesetCount(list); ++i) {
    text entry = namesetAt(i, list);
    if (entry == nullptr) continue;
    fputs(entry, out);
    putc('\n', out);
  }
}

// Writes the list over the file itself, for a file whose directory takes no
// new file. Returns 1, or 0 after the open's message or the write message
// when a write, the flush, the sync or the close failed.
int rewriteInPlace(const char* path, nameset list) {
  FILE* out = openWithCheck(path, "w", 0);
  if (out == nullptr) return 0;
  writeEntries(out, list);
  errno = 0;
  bool written = fflush(out) == 0 && !ferror(out) && hostSyncStream(out) == 0;
  int err = errno;
  if (fclose(out) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written) return 1;
  reportWriteFailure(path, err != 0 ? err : EIO);
  return 0;
}

}  // namespace

// Opens and closes path again.
bool vok::openableForReading(const char* path) { return FileHandle(openWithCheck(path, "r", 1)) != nullptr; }

// The guarded open: a file to be read must be a regular file; every failure
// is told on standard error unless quiet.
FILE* openWithCheck(const char* path, const char* mode, int quiet) {
  if (path == nullptr || mode == nullptr) return nullptr;
  int failure;
  return openGuarded(path, mode, quiet, &failure);
}

// The guarded open that also consumes a byte-order mark and names it.
FILE* openWithCheckBom(const char* path, const char* mode, int quiet, int* code) {
  if (code != nullptr) *code = kEncodingBytes;
  FILE* stream = openWithCheck(path, mode, quiet);
  // only a stream opened for reading can be looked at
  if (stream != nullptr && mode[0] == 'r') {
    int found = consumeByteOrderMark(stream);
    if (code != nullptr) *code = found;
  }
  return stream;
}

// Reads one byte line without its line end and carriage returns; a line of
// size - 1 characters or more is cut there and reported, its rest is the
// next line. A read error ends the line as the end of the file does.
int vok_getline(char* buffer, int size, FILE* stream) {
  if (buffer == nullptr || stream == nullptr || size <= 0) return 0;
  int count = 0;
  {
    StreamLock lock(stream);
    while (count < size - 1) {
      int stored = 0;
      int taken = takeBuffered(stream, buffer + count, size - 1 - count, &stored);
      count += stored;
      if (taken == 1) break;
      if (taken == 0) continue;
      // the buffer is empty: getc refills it, or meets the end or an error
      int c = getc_unlocked(stream);
      if (c == EOF) {
        noteReadError(stream);
        break;
      }
      if (c == '\n') break;
      if (c == '\r') continue;
      buffer[count++] = static_cast<char>(c);
    }
    buffer[count] = '\0';
    if (count < size - 1) return count;
  }
  reportLineTooLong(size - 1);
  return count;
}

// Reads one UTF-16 little-endian line (size in units).
int getlineUtf16Le(char16_t* buffer, int size, FILE* stream) {
  return readUtf16Line<false>(buffer, size, stream);
}

// Reads one UTF-16 big-endian line (size in units).
int getlineUtf16Be(char16_t* buffer, int size, FILE* stream) {
  return readUtf16Line<true>(buffer, size, stream);
}

// Appends every remaining non-empty byte line of the stream to the list.
void loadListPlain(FILE* stream, nameset list) {
  if (stream == nullptr) return;
  while (moreToRead(stream)) {
    char line[DD_MAXPATH];
    if (vok_getline(line, DD_MAXPATH, stream) > 0) addLine(line, list);
  }
}

// The lines behind a UTF-8 mark are read as bytes.
void loadListUtf8(FILE* stream, nameset list) { loadListPlain(stream, list); }

#if defined(VOK_UNICODE)
// Appends every remaining UTF-16LE line, in UTF-8, to the list.
void loadListUtf16Le(FILE* stream, nameset list) { loadUtf16Lines(stream, list, getlineUtf16Le); }

// Appends every remaining UTF-16BE line, in UTF-8, to the list.
void loadListUtf16Be(FILE* stream, nameset list) { loadUtf16Lines(stream, list, getlineUtf16Be); }
#endif

// Appends the file's non-empty lines to the list; returns the encoding code.
int loadListFile(const char* path, nameset list, int quiet) {
  if (path == nullptr) return kEncodingBytes;
  int code;
  int failure;
  FileHandle stream(openWithMark(path, quiet, &code, &failure));
  if (stream == nullptr) return kEncodingBytes;
  loadOpened(stream.get(), code, list);
  if (ferror(stream.get()) && !quiet) reportReadFailure(path, lastReadError);
  return code;
}

// Writes the list as the file's new content, through a safe replacement so
// that a failed write leaves the old file whole. Returns 1, or 0 after the
// write message.
int saveListFile(const char* path, nameset list) {
  if (path == nullptr) return 0;
  vok::ReplacingFile file(path);
  if (!file.ok()) {
    // Refused for want of permission: the directory may take no new file
    // while the file itself is writable, so an open for writing decides
    // (it also gives the message when the file is read-only).
    if (file.error() == EACCES || file.error() == EPERM) return rewriteInPlace(path, list);
    reportWriteFailure(path, file.error());
    return 0;
  }
  writeEntries(file.stream(), list);
  if (!file.commit()) {
    reportWriteFailure(path, file.error());
    return 0;
  }
  return 1;
}

// Cuts one trailing '/' from a line longer than minimum, unless it ends a
// drive root such as c:/.
void cutTrailingSlash(char* line, int length, int minimum) {
  if (line == nullptr || length <= minimum || length < 1) return;
  if (line[length - 1] != '/') return;
  if (length >= 2 && line[length - 2] == ':') return;
  line[length - 1] = '\0';
}

namespace {

// Case is ignored byte by byte, as the byte matcher ignores it.
unsigned char lowered(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// True when entry begins with the first n bytes of path, case ignored.
bool beginsWith(const char* entry, const char* path, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (entry[i] == '\0' || lowered(entry[i]) != lowered(path[i])) return false;
  return true;
}

// True when entry is the path or lies below it: the entry equals the path
// or begins with the path and a '/', case ignored. The path is taken as it
// is written: a stored name may hold '*', '?' or '['.
bool isPathOrBelow(const char* entry, const char* path, size_t length) {
  if (!beginsWith(entry, path, length)) return false;
  if (entry[length] == '\0') return true;
  bool endsInSlash = length > 0 && path[length - 1] == '/';
  return endsInSlash || entry[length] == '/';
}

// The relative tree files of this run: their lines are tails of paths below
// the file's own directory.
std::vector<std::string>& relativeTreeFiles() {
  static std::vector<std::string> files;
  return files;
}

// For a relative tree file, the directory's part of path (what its line
// holds); NULL when path does not lie below the file's directory, or is that
// directory itself, whose line is the empty one. Other files: path itself.
const char* lineOfPathIn(const char* file, const char* path) {
  auto& files = relativeTreeFiles();
  if (std::find(files.begin(), files.end(), file) == files.end()) return path;
  const char* slash = std::strrchr(file, '/');
  size_t prefix = slash == nullptr ? 0 : static_cast<size_t>(slash - file) + 1;
  if (prefix == 0 || !beginsWith(path, file, prefix) || path[prefix] == '\0') return nullptr;
  return path + prefix;
}

}  // namespace

// Notes a file as a relative tree file for the rest of the run.
void noteRelativeTreeFile(const char* path) {
  if (path != nullptr) relativeTreeFiles().emplace_back(path);
}

// Removes, releasing their texts, the entries that are the path or lie below
// it, compared literally with case ignored. The kept entries are moved down
// in one pass, so a large subtree costs no more than one walk.
void dropPathFromList(const char* path, nameset list) {
  // a cut path could name another directory; no stored entry is that long
  if (path == nullptr || namesetIsEmpty(list) || strlen(path) >= DD_MAXPATH) return;
  char fixed[DD_MAXPATH];
  snprintf(fixed, sizeof fixed, "%s", path);
  vok_fixpath(fixed, DD_MAXPATH);
  size_t length = strlen(fixed);

  text* slots = namesetArrayOf(list);
  unsigned count = namesetCount(list);
  unsigned kept = 0;
  for (unsigned i = 0; i < count; ++i) {
    text entry = slots[i];
    if (entry != nullptr && isPathOrBelow(entry, fixed, length)) {
      free(entry);
      continue;
    }
    slots[kept++] = entry;
  }
  setSizeOfNamesetArray(list, kept);
}

// Rewrites the list file without the directory and its subtree, holding the
// file's lock for the whole cycle. A file that exists but cannot be read is left as it is (rewriting it would
// lose its content); a missing file is written anew, without entries.
void dropPathFromListFile(const char* file, const char* directory) {
  if (file == nullptr || directory == nullptr) return;
  // Held from the read until the new content is in place: a run that adds a
  // line meanwhile waits, and adds it to the new file.
  // The lines of a relative tree file name paths below its directory: a
  // path that is not one of them drops nothing.
  const char* line = lineOfPathIn(file, directory);
  if (line == nullptr) return;
  vok::DataFileLock lock(file, vok::DataFileLock::Missing::kNoLock);
  OwnedNameset list(namesetNew());
  int code;
  int failure;
  FileHandle stream(openWithMark(file, 0, &code, &failure));
  if (stream == nullptr && failure != ENOENT) return;
  if (stream != nullptr && !readsInItsEncoding(code)) {
    reportUnreadableEncoding(file);
    return;
  }
  if (stream != nullptr) {
    loadOpened(stream.get(), code, list.get());
    if (ferror(stream.get())) {
      reportReadFailure(file, lastReadError);
      return;
    }
    stream.reset();
  }
  dropPathFromList(line, list.get());
  saveListFile(file, list.get());
}
