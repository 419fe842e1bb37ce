// The servers and shares of this host, as the Win32 layer's network provider
// and its path mapping see them: the network file systems the host has
// mounted. They are the CIFS/SMB mounts of the mount table
// (/proc/self/mountinfo: file system type cifs, smb3 or smbfs, source
// //server/share or //server/share/dir) and the desktop's user mounts of SMB
// shares (folders named "smb-share:server=S,share=X" under
// /run/user/UID/gvfs). A share exists when its root is mounted; a mount of a
// folder inside a share maps the paths below that folder. Server and share
// names are compared without regard to ASCII case, as the network does; the
// rest of a path is the host's. The table is read once and kept; tests point
// it at a fixture mount table and folder of their own. Before the host's own
// table is read, the first few look-ups of a host folder ask the host for
// its file system (statfs) instead: a folder on none that a share can lie on
// (SMB, FUSE) outside the user mounts' folder is on no share, and a run that
// only reads its current directory once is spared reading the table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32shim {

// One share of a server, in the order the host lists its mounts.
struct NetShare {
  std::string server;      // as the mount names it
  std::string share;       // as the mount names it
  std::string mountPoint;  // the host folder that holds the share's root
};

// How reading the host's mounts went: 0, or the errno that stopped it.
int netMountsError();
// The mounted shares of server (no case), in order, each once; empty for a
// server that has no mounted share.
std::vector<NetShare> netSharesOf(const std::string& server);
// The host path of a server path "//server/share[/rest]" ('/' separators):
// true with host set, or false when no mount holds it. The rest is taken
// component by component; ".." never leaves the share's root, as on the
// network.
bool hostPathOfNetPath(const std::string& netPath, std::string& host);
// The server path "//server/share/rest" of an absolute host path that lies on
// a mounted share (the deepest mount holding it is a share's); else false.
bool netPathOfHostPath(std::string_view host, std::string& netPath);

// Reads the mounts from mountTable (a file in mountinfo form) and userMounts
// (a folder of gvfs-style mount folders) from now on; NULL for either gives
// the host's own (/proc/self/mountinfo, /run/user/UID/gvfs).
void useNetMounts(const char* mountTable, const char* userMounts);
// Whether look-ups before the table is read ask the file system first (on by
// default); tests hold the two roads against each other.
void askFileSystemBeforeTable(bool on);

}  // namespace win32shim
