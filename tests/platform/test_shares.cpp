// Tests of the share listing of the Windows editions and of the network
// provider and path mapping under it, over a fixture mount table and plain
// folders standing in for the mounted shares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/filesys.h"
#include "platform/platform.h"
#include "platform/shares.h"
#include "platform/win32/shares.h"
#include "platform/win32/shim/files.h"
#include "platform/win32/shim/mounts.h"
#include "support/testing.h"

namespace {

using vok::testing::capturePrinted;
using vok::testing::TempDir;

std::string realPath(const std::string& p) {
  char resolved[PATH_MAX];
  return realpath(p.c_str(), resolved) != nullptr ? resolved : p;
}

std::vector<std::string> names(nameset list) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < namesetCount(list); ++i) out.push_back(namesetAt(i, list));
  return out;
}

// A mount table line for a mount of source (type type) at point.
std::string mountLine(int id, const std::string& point, const std::string& type, const std::string& source) {
  return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point +
         " rw,relatime shared:" + std::to_string(id) + " - " + type + " " + source + " rw\n";
}

// The fixture: server srv with shares a, b (a's sub-folder "deep" mounted on
// its own, a local file system mounted inside a), server other with share x,
// and user mounts srv/c and "space srv"/"d e".
class SharesTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = realPath(dir_.path());
    for (const char* d :
         {"a", "a/x", "a/x/y", "a/local", "b", "deep", "x", "gvfs", "gvfs/smb-share:server=srv,share=c",
          "gvfs/smb-share:server=space%20srv,share=d%20e", "gvfs/sftp:host=srv", "with space"}) {
      ASSERT_EQ(mkdir((root_ + "/" + d).c_str(), 0755), 0) << d;
    }
    chmod(root_.c_str(), 0755);
    std::string table = mountLine(20, "/", "ext4", "/dev/sda1") +
                        mountLine(21, root_ + "/a", "cifs", "//srv/a") +
                        mountLine(22, root_ + "/b", "smb3", "\\\\srv\\b") +
                        mountLine(23, root_ + "/deep", "cifs", "//srv/a/deep") +
                        mountLine(24, root_ + "/a/local", "tmpfs", "tmpfs") +
                        mountLine(25, root_ + "/x", "cifs", "//other/x") +
                        mountLine(26, root_ + "/with\\040space", "cifs", "//other/s\\040p") +
                        mountLine(27, root_ + "/b", "cifs", "//srv/B");
    vok::testing::writeFile(root_ + "/mountinfo", table);
    win32shim::useNetMounts((root_ + "/mountinfo").c_str(), (root_ + "/gvfs/").c_str());
  }
  void TearDown() override { win32shim::useNetMounts(nullptr, nullptr); }

  std::string at(const std::string& rel) const { return root_ + "/" + rel; }

  TempDir dir_{"vok-shares"};
  std::string root_;
};

// The lines and the list a scan of server gives, the list holding before first.
struct Listing {
  std::string out;
  std::vector<std::string> list;
  std::string serverAfter;
};

Listing scanned(const std::string& server, const std::vector<std::string>& before = {}) {
  nameset list = namesetNew();
  for (const std::string& b : before) addToNamesetArray(textNew(b.c_str()), list);
  char text[DD_MAXPATH];
  snprintf(text, sizeof text, "%s", server.c_str());
  Listing l;
  l.out = capturePrinted([&] { scanServerShares(text, list); }).out;
  l.list = names(list);
  l.serverAfter = text;
  namesetRelease(list, 1);
  return l;
}

TEST_F(SharesTest, ScanListsTheMountedSharesOfTheServerInTheProvidersOrder) {
  Listing l = scanned("//srv");
  EXPECT_EQ(l.out,
            "Vok: Searching for shared directories on server \\\\srv\n"
            "Vok: \\\\srv\\a\nVok: \\\\srv\\b\nVok: \\\\srv\\c\n"
            "Vok: Found 3 shared directories on server \\\\srv\n");
  EXPECT_EQ(l.list, (std::vector<std::string>{"//srv/a", "//srv/b", "//srv/c"}));
  EXPECT_EQ(l.serverAfter, "\\\\srv");
}

TEST_F(SharesTest, ScanKeepsEarlierEntriesAndCountsThem) {
  Listing l = scanned("\\\\other", {"c:/one", "c:/two", "c:/three"});
  EXPECT_EQ(l.list, (std::vector<std::string>{"c:/one", "c:/two", "c:/three", "//other/x", "//other/s p"}));
  EXPECT_NE(l.out.find("Vok: Found 5 shared directories on server \\\\other\n"), std::string::npos) << l.out;
}

TEST_F(SharesTest, ServerNamesMatchWithoutCaseAndUserMountNamesAreDecoded) {
  EXPECT_EQ(scanned("//SRV").list, (std::vector<std::string>{"//srv/a", "//srv/b", "//srv/c"}));
  EXPECT_EQ(scanned("//space srv").list, (std::vector<std::string>{"//space srv/d e"}));
}

TEST_F(SharesTest, TextsThatAreNoServerSearchNothingAndStillCount) {
  for (const char* text : {"//srv/a", "c:/x", "//"}) {
    Listing l = scanned(text, {"c:/one"});
    EXPECT_EQ(l.out, std::string("Vok: Found 1 shared directories on server ") + text + "\n") << text;
    EXPECT_EQ(l.serverAfter, text);
  }
}

TEST_F(SharesTest, AServerWithoutMountedSharesListsNothingSilently) {
  Listing l = scanned("//nosuch");
  EXPECT_EQ(l.out,
            "Vok: Searching for shared directories on server \\\\nosuch\n"
            "Vok: Found 0 shared directories on server \\\\nosuch\n");
  EXPECT_TRUE(l.list.empty());
}

TEST_F(SharesTest, AnUnreadableMountTableIsTheProvidersExtendedError) {
  win32shim::useNetMounts(at("missing").c_str(), at("gvfs").c_str());
  Listing l = scanned("//srv");
  EXPECT_EQ(l.out,
            "Vok: Searching for shared directories on server \\\\srv\n"
            "Vok: Error 2 (\"No such file or directory\") reported by \"Host network mounts\".\n"
            "Vok: Found 0 shared directories on server \\\\srv\n");
}

TEST_F(SharesTest, AShareTheUserMayNotReadIsListedWithTheAccessDeniedLine) {
  ASSERT_EQ(chmod(at("b").c_str(), 0), 0);
  win32shim::netMountsError();  // the table is read while it can be
  // The check is the user's: a privileged test takes an ordinary user's rights.
  bool dropped = geteuid() == 0 && seteuid(65534) == 0;
  Listing l = scanned("//srv");
  if (dropped) {
    EXPECT_EQ(seteuid(0), 0);
  }
  chmod(at("b").c_str(), 0755);
  EXPECT_NE(l.out.find("Vok: \\\\srv\\b\nVok: access denied.\nVok: \\\\srv\\c\n"), std::string::npos)
      << l.out;
  EXPECT_EQ(l.list, (std::vector<std::string>{"//srv/a", "//srv/b", "//srv/c"}));
}

TEST_F(SharesTest, AContainerThatHoldsNothingGivesNoShareAndNoErrorLine) {
  char remote[] = "\\\\srv\\a";
  NETRESOURCEA share{RESOURCE_GLOBALNET,
                     RESOURCETYPE_DISK,
                     RESOURCEDISPLAYTYPE_SHARE,
                     RESOURCEUSAGE_CONTAINER,
                     nullptr,
                     remote,
                     nullptr,
                     nullptr};
  nameset list = namesetNew();
  EXPECT_EQ(capturePrinted([&] { enumNetShares(&share, list); }).out, "");
  EXPECT_EQ(namesetCount(list), 0u);
  namesetRelease(list, 1);
}

// Fault guarded: a provider whose containers nest without end (or in a
// circle) would make the walk hold one 32000-byte buffer per level until the
// stack runs out.
TEST_F(SharesTest, TheWalkStopsAtItsDepthBoundWithALine) {
  char remote[] = "\\\\other";
  NETRESOURCEA server{RESOURCE_GLOBALNET,
                      RESOURCETYPE_ANY,
                      RESOURCEDISPLAYTYPE_SERVER,
                      RESOURCEUSAGE_CONTAINER,
                      nullptr,
                      remote,
                      nullptr,
                      nullptr};
  nameset list = namesetNew();
  std::string out = capturePrinted([&] { enumNetShares(&server, list, kMaxShareDepth - 1); }).out;
  EXPECT_EQ(out,
            "Vok: \\\\other\\x\n"
            "Vok: \\\\other\\x: containers nested more than 16 levels deep are not listed.\n"
            "Vok: \\\\other\\s p\n"
            "Vok: \\\\other\\s p: containers nested more than 16 levels deep are not listed.\n");
  EXPECT_EQ(names(list), (std::vector<std::string>{"//other/x", "//other/s p"}));
  namesetRelease(list, 1);
}

// Fault guarded (hostPathOf): a program file named by a server path was
// opened as the host's "/server/share/...", a local file of another name.
TEST_F(SharesTest, ServerPathsMapToTheFolderOfTheMountThatHoldsThem) {
  struct Case {
    const char* net;
    std::string host;  // "" when no mount holds it
  } cases[] = {
      {"//srv/a", at("a")},
      {"//SRV/A/x/y", at("a/x/y")},
      {"//srv/a/deep/z", at("deep/z")},
      {"//srv/a/./x//y/", at("a/x/y")},
      {"//srv/a/../b", at("a/b")},  // ".." stays inside the share
      {"//srv/a/deep/../x", at("a/x")},
      {"//srv/b/q", at("b/q")},
      {"//srv/c/q", at("gvfs/smb-share:server=srv,share=c/q")},
      {"//other/s p/q", at("with space/q")},
      {"//srv/zz", ""},
      {"//srv", ""},
      {"//srv/", ""},
      {"//nosuch/a", ""},
      {"///a", ""},
  };
  for (const Case& c : cases) {
    std::string host;
    bool mapped = win32shim::hostPathOfNetPath(c.net, host);
    EXPECT_EQ(mapped, !c.host.empty()) << c.net;
    if (mapped) {
      EXPECT_EQ(host, c.host) << c.net;
    }
    EXPECT_STREQ(hostPathOfServerPath(c.net), c.host.c_str()) << c.net;
  }
  EXPECT_EQ(hostPathOfServerPath("c:/x"), nullptr);
  EXPECT_STREQ(hostPathOf("\\\\srv\\a\\f.vok"), at("a/f.vok").c_str());
}

TEST_F(SharesTest, HostFoldersOnAShareReadBackAsServerPaths) {
  struct Case {
    std::string host;
    const char* net;  // nullptr when the folder is not on a share
  } cases[] = {
      {at("a"), "//srv/a"},
      {at("a/x/y"), "//srv/a/x/y"},
      {at("deep/z"), "//srv/a/deep/z"},
      {at("a/local/q"), nullptr},  // a local file system mounted inside the share
      {at("ax"), nullptr},
      {at("gvfs/smb-share:server=srv,share=c/q"), "//srv/c/q"},
      {at("gvfs/sftp:host=srv"), nullptr},
      {root_, nullptr},
  };
  for (const Case& c : cases) {
    std::string net;
    bool mapped = win32shim::netPathOfHostPath(c.host, net);
    EXPECT_EQ(mapped, c.net != nullptr) << c.host;
    if (mapped) {
      EXPECT_EQ(net, c.net) << c.host;
    }
  }
}

TEST_F(SharesTest, TheFileServicesWorkOnSharePaths) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  EXPECT_EQ(isDirectory("//srv/a", 1), 0);
  EXPECT_EQ(isDirectory("//srv/a/x", 1), 0);
  EXPECT_EQ(isDirectory("//srv/zz", 1), -1);
  EXPECT_EQ(isDirectory("//srv/a/nothing", 1), -1);
  ASSERT_EQ(changeDirReported("//srv/a/x", 1), 0);
  char here[DD_MAXPATH];
  EXPECT_STREQ(currentDirReported(here, sizeof here), "//srv/a/x");
  EXPECT_EQ(changeDirReported("//nosuch/a", 1), 1);
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
  ASSERT_EQ(chdir(saved), 0);
}

// The host folders to look up on this host's own mounts: every mount point
// of its table, a name inside each, the user mounts' folder, and the usual
// places.
std::vector<std::string> hostFolders() {
  std::vector<std::string> folders = {"/", "/tmp", "/nonexistent/x", "/proc/self",
                                      "/run/user/" + std::to_string(getuid()) + "/gvfs/x"};
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string field, point;
    for (int i = 0; i < 5 && fields >> field; ++i) point = field;
    if (point.find('\\') != std::string::npos) continue;  // an escaped name: not the folder's text
    folders.push_back(point);
    folders.push_back(point + "/x");
  }
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) != nullptr) folders.push_back(here);
  return folders;
}

// A look-up before the table is read asks the host's file system first; over
// this host's own mounts it gives what the table gives, for every folder.
TEST(HostShares, TheFileSystemsAnswerIsTheTablesAnswer) {
  for (const std::string& folder : hostFolders()) {
    win32shim::askFileSystemBeforeTable(true);
    win32shim::useNetMounts(nullptr, nullptr);
    std::string asked;
    bool onShareAsked = win32shim::netPathOfHostPath(folder, asked);
    win32shim::askFileSystemBeforeTable(false);
    std::string read;
    bool onShareRead = win32shim::netPathOfHostPath(folder, read);
    EXPECT_EQ(onShareAsked, onShareRead) << folder;
    EXPECT_EQ(asked, read) << folder;
  }
  win32shim::askFileSystemBeforeTable(true);
  win32shim::useNetMounts(nullptr, nullptr);
}

}  // namespace
