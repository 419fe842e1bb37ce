// The host's mounted network shares: the mount table and the desktop's user
// mounts read into one table, and the mapping between server paths and host
// paths over it.
#include "platform/win32/shim/mounts.h"

#include <dirent.h>
#include <strings.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace win32shim {
namespace {

// One mount of the host. A network mount holds //server/share + inside.
struct Mount {
  std::string mountPoint;
  bool network = false;
  std::string server;
  std::string share;
  std::string inside;  // "" for the share's root, else "/dir/..."
};

struct MountTable {
  bool loaded = false;
  int error = 0;
  std::vector<Mount> mounts;
  bool anyNetwork = false;  // some mount is a share's
};

MountTable table;
std::string mountTablePath;  // empty: the host's own
std::string userMountsPath;  // empty: the host's own

// Reading the host's table costs more than a run that reads its current
// directory once or twice spends on everything else, so the first look-ups
// before it is read ask the file system of the folder instead (a few at
// most: a scan reads the current directory at every level, and the table
// answers each of those for less than one question to the file system).
constexpr int kFileSystemAsks = 4;
int fileSystemAsks = 0;
bool askFileSystem = true;

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// A mount table field with its octal escapes (\040 for a space) decoded.
std::string unescapedField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The components of a path, with "." and empty ones dropped and ".." taking
// the one before it (never more than there are).
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts, size_t from) {
  std::string out;
  for (size_t i = from; i < parts.size(); ++i) out += "/" + parts[i];
  return out;
}

// Fills the server, share and folder of a network source "//server/share/dir".
bool takeNetSource(std::string source, const std::string& root, Mount& mount) {
  std::replace(source.begin(), source.end(), '\\', '/');
  if (source.compare(0, 2, "//") != 0) return false;
  std::vector<std::string> parts = components(source.substr(2) + (root == "/" ? "" : root));
  if (parts.size() < 2) return false;
  mount.network = true;
  mount.server = parts[0];
  mount.share = parts[1];
  mount.inside = joined(parts, 2);
  return true;
}

bool isSmbType(const std::string& type) { return type == "cifs" || type == "smb3" || type == "smbfs"; }

// One line of the mount table: "id parent dev root point options [tags] -
// type source superoptions".
bool parseMountLine(const std::string& line, Mount& mount) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  std::string field;
  while (in >> field) fields.push_back(field);
  auto dash = std::find(fields.begin(), fields.end(), std::string("-"));
  if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) return false;
  mount.mountPoint = unescapedField(fields[4]);
  std::string type = *(dash + 1);
  if (isSmbType(type)) takeNetSource(unescapedField(*(dash + 2)), unescapedField(fields[3]), mount);
  return true;
}

int readMountTable(const std::string& path, std::vector<Mount>& mounts) {
  std::ifstream in(path);
  if (!in) return errno != 0 ? errno : ENOENT;
  std::string line;
  while (std::getline(in, line)) {
    Mount mount;
    if (parseMountLine(line, mount)) mounts.push_back(mount);
  }
  return 0;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value of a user mount's name with its %XX escapes decoded.
std::string unescapedValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    int high = i + 2 < value.size() ? hexValue(value[i + 1]) : -1;
    int low = high >= 0 ? hexValue(value[i + 2]) : -1;
    if (value[i] == '%' && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// A user mount folder "smb-share:server=S,share=X[,key=value...]".
bool parseUserMount(const std::string& name, Mount& mount) {
  const std::string kind = "smb-share:";
  if (name.compare(0, kind.size(), kind) != 0) return false;
  std::istringstream in(name.substr(kind.size()));
  std::string pair;
  while (std::getline(in, pair, ',')) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string key = pair.substr(0, eq);
    if (key == "server") mount.server = unescapedValue(pair.substr(eq + 1));
    if (key == "share") mount.share = unescapedValue(pair.substr(eq + 1));
  }
  bool plain = !mount.server.empty() && !mount.share.empty() && mount.server.find('/') == std::string::npos &&
               mount.share.find('/') == std::string::npos;
  mount.network = plain;
  return plain;
}

// The user mounts of a folder, by name so that their order does not depend
// on the folder's; a folder that cannot be read holds none.
void readUserMounts(const std::string& folder, std::vector<Mount>& mounts) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    Mount mount;
    if (!parseUserMount(name, mount)) continue;
    mount.mountPoint = folder + "/" + name;
    mounts.push_back(mount);
  }
}

std::string hostUserMounts() { return "/run/user/" + std::to_string(getuid()) + "/gvfs"; }

MountTable& loadedTable() {
  if (table.loaded) return table;
  table.loaded = true;
  table.mounts.clear();
  table.error =
      readMountTable(mountTablePath.empty() ? "/proc/self/mountinfo" : mountTablePath, table.mounts);
  std::string folder = userMountsPath.empty() ? hostUserMounts() : userMountsPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  readUserMounts(folder, table.mounts);
  table.anyNetwork =
      std::any_of(table.mounts.begin(), table.mounts.end(), [](const Mount& m) { return m.network; });
  return table;
}

// True when the host path lies at or below folder; restAt gets where the
// rest after it begins.
bool liesBelow(std::string_view host, const std::string& folder, size_t& restAt) {
  std::string_view base = folder == "/" ? std::string_view() : std::string_view(folder);
  if (host.compare(0, base.size(), base) != 0) return false;
  if (host.size() > base.size() && host[base.size()] != '/') return false;
  restAt = base.size();
  return true;
}

// The file system types (statfs) a share's folder can lie on: the kernel's
// SMB clients, and FUSE, which holds the desktop's user mounts.
bool mayHoldShare(unsigned long type) {
  constexpr unsigned long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kSmb = 0x517B, kFuse = 0x65735546;
  return type == kCifs || type == kSmb2 || type == kSmb || type == kFuse;
}

// True when the file system of host shows that no share holds it, so that the
// table need not be read: the folder lies on a file system no share can lie
// on, outside the user mounts' folder. Asked only of the host's own mounts,
// and only before the table is read.
bool fileSystemRulesOutShare(std::string_view host) {
  if (!askFileSystem || table.loaded || !mountTablePath.empty() || !userMountsPath.empty()) return false;
  if (fileSystemAsks >= kFileSystemAsks) return false;
  ++fileSystemAsks;
  size_t restAt = 0;
  if (liesBelow(host, hostUserMounts(), restAt)) return false;
  struct statfs fs;
  if (statfs(std::string(host).c_str(), &fs) != 0) return false;
  return !mayHoldShare(static_cast<unsigned long>(fs.f_type));
}

}  // namespace

int netMountsError() { return loadedTable().error; }

std::vector<NetShare> netSharesOf(const std::string& server) {
  std::vector<NetShare> shares;
  for (const Mount& m : loadedTable().mounts) {
    if (!m.network || !m.inside.empty() || !sameName(m.server, server)) continue;
    bool known = std::any_of(shares.begin(), shares.end(),
                             [&](const NetShare& s) { return sameName(s.share, m.share); });
    if (!known) shares.push_back(NetShare{m.server, m.share, m.mountPoint});
  }
  return shares;
}

bool hostPathOfNetPath(const std::string& netPath, std::string& host) {
  if (netPath.compare(0, 2, "//") != 0) return false;
  size_t serverEnd = netPath.find('/', 2);
  if (serverEnd == std::string::npos || serverEnd == 2) return false;
  size_t shareEnd = std::min(netPath.find('/', serverEnd + 1), netPath.size());
  std::string server = netPath.substr(2, serverEnd - 2);
  std::string share = netPath.substr(serverEnd + 1, shareEnd - serverEnd - 1);
  if (share.empty()) return false;
  std::string rest = joined(components(netPath.substr(shareEnd)), 0);
  const Mount* best = nullptr;
  size_t belowAt = 0;
  for (const Mount& m : loadedTable().mounts) {
    size_t tailAt = 0;
    if (!m.network || !sameName(m.server, server) || !sameName(m.share, share)) continue;
    if (!liesBelow(rest, m.inside, tailAt)) continue;
    if (best == nullptr || m.inside.size() > best->inside.size()) best = &m, belowAt = tailAt;
  }
  if (best == nullptr) return false;
  host = best->mountPoint + rest.substr(belowAt);
  return true;
}

bool netPathOfHostPath(std::string_view host, std::string& netPath) {
  if (fileSystemRulesOutShare(host)) return false;
  const MountTable& mounts = loadedTable();
  // The deepest mount holding the folder decides; without any share's mount
  // none can be a share's (a scan asks at every level).
  if (!mounts.anyNetwork) return false;
  const Mount* deepest = nullptr;
  size_t restAt = 0;
  for (const Mount& m : mounts.mounts) {
    size_t tailAt = 0;
    if (!liesBelow(host, m.mountPoint, tailAt)) continue;
    if (deepest == nullptr || m.mountPoint.size() >= deepest->mountPoint.size())
      deepest = &m, restAt = tailAt;
  }
  if (deepest == nullptr || !deepest->network) return false;
  netPath = "//" + deepest->server + "/" + deepest->share + deepest->inside;
  netPath.append(host.substr(restAt));
  return true;
}

void useNetMounts(const char* mountTable, const char* userMounts) {
  mountTablePath = mountTable != nullptr ? mountTable : "";
  userMountsPath = userMounts != nullptr ? userMounts : "";
  table = MountTable{};
  fileSystemAsks = 0;
}

void askFileSystemBeforeTable(bool on) {
  askFileSystem = on;
  fileSystemAsks = 0;
}

}  // namespace win32shim
