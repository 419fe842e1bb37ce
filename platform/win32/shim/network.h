// The network provider calls of the Win32 layer (the ANSI forms): opening,
// reading and closing an enumeration of network resources, and the
// provider's extended error.
//
// The provider's network is the host's mounted shares (mounts.h). Below a
// server (remote name \\server, either separator) lie its shares, each a
// disk resource of display type RESOURCEDISPLAYTYPE_SHARE with remote name
// \\server\share, usage RESOURCEUSAGE_CONNECTABLE | RESOURCEUSAGE_CONTAINER.
// Opening a share as a container checks that the user may read its folder
// (ERROR_ACCESS_DENIED when not, ERROR_BAD_NETPATH when it is gone) and gives
// nothing below it. A server without a mounted share is ERROR_BAD_NETPATH.
// When the host's mount table cannot be read, an open fails with
// ERROR_EXTENDED_ERROR and WNetGetLastErrorA gives the reason. Names are
// the host's bytes, UTF-8, as everywhere in the layer. Only the global
// network scope is served.
#pragma once
#include "platform/win32/shim/windows.h"

typedef HANDLE* LPHANDLE;
typedef DWORD* LPDWORD;
typedef void* LPVOID;

constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_NOT_CONTAINER = 1207;
constexpr DWORD ERROR_EXTENDED_ERROR = 1208;

constexpr DWORD RESOURCE_CONNECTED = 1;
constexpr DWORD RESOURCE_GLOBALNET = 2;
constexpr DWORD RESOURCE_REMEMBERED = 3;

constexpr DWORD RESOURCETYPE_ANY = 0;
constexpr DWORD RESOURCETYPE_DISK = 1;
constexpr DWORD RESOURCETYPE_PRINT = 2;

constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;

constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;
constexpr DWORD RESOURCEUSAGE_CONTAINER = 2;

// One network resource. The texts of the records a read returns lie in the
// same buffer, after the records.
struct NETRESOURCEA {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPSTR lpLocalName;
  LPSTR lpRemoteName;
  LPSTR lpComment;
  LPSTR lpProvider;
};
typedef NETRESOURCEA* LPNETRESOURCEA;

// Opens an enumeration of the resources below lpNetResource (a container):
// NO_ERROR with *lphEnum set, else the error (also the last error).
DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEA lpNetResource,
                    LPHANDLE lphEnum);
// Reads the next records into lpBuffer (*lpBufferSize bytes), at most
// *lpcCount of them (0xFFFFFFFF: as many as fit); *lpcCount gets the number
// read. NO_ERROR, ERROR_NO_MORE_ITEMS at the end, or ERROR_MORE_DATA with
// *lpBufferSize set to the size the next record needs.
DWORD WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize);
// Ends an enumeration: NO_ERROR, or ERROR_INVALID_HANDLE.
DWORD WNetCloseEnum(HANDLE hEnum);
// The provider's last extended error: its code, its text and the provider's
// name, each text cut to its buffer. NO_ERROR, or ERROR_INVALID_ADDRESS.
DWORD WNetGetLastErrorA(LPDWORD lpError, LPSTR lpErrorBuf, DWORD nErrorBufSize, LPSTR lpNameBuf,
                        DWORD nNameBufSize);
