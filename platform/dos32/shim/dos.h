// The DOS current-drive services and the C library's directory and file
// calls as a DOS C library offers them, over this host.
//
// Host model: one drive, C: (DOS drive number 3), whose root is the host's
// "/". A "c:" or "C:" prefix names drive C: "c:/x" is the host's "/x", "c:x"
// is "x" in the current directory (drive C's current directory is the
// process's) and "c:" alone is the current directory. Any other drive letter
// names nothing (errno ENODEV). Both separators are accepted. The current
// directory is given as the host has it ("/home/user", no drive prefix).
// Calls follow symbolic links as the host's do.
#pragma once
#include <sys/stat.h>

#include <string>

// The current drive: DOS drive number, 1 for A.
void dosGetDrive(unsigned* drive);
// Makes drive (1 for A) current when it exists, else leaves the current
// drive as it was; *drives receives the number of logical drives.
void dosSetDrive(unsigned drive, unsigned* drives);

// The C library's calls: 0, or -1 with errno.
int dosChdir(const char* path);
int dosMkdir(const char* path, unsigned mode);
// The 16-bit run time's form, which takes no mode: the host's 0777 less its umask.
int dosMkdir(const char* path);
int dosRmdir(const char* path);
// Deletes a file; a symbolic link is deleted itself, never what it names.
int dosRemove(const char* path);
int dosStat(const char* path, struct stat* st);
// buf holding the current directory, or NULL with errno (ERANGE when it
// does not fit in size bytes; nothing is written past buf).
char* dosGetcwd(char* buf, int size);

// The host path a DOS path names; false with errno set when it names
// nothing here (another drive, no path).
bool dosHostPath(const char* path, std::string* out);
