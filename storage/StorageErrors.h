// Error codes and open-mode bits shared by every class of the storage library.
#pragma once

#include <cstdint>

// A stream or object keeps one such code; 0 means no error, and a code with
// bit 31 set counts as success.
using StorageError = std::uint32_t;

constexpr StorageError STG_OK = 0;
constexpr StorageError STG_E_GENERAL = 525;          // general failure or corrupt structure
constexpr StorageError STG_E_SEEK = 530;             // seek failed
constexpr StorageError STG_E_NOT_FOUND = 770;        // not found or of the wrong kind
constexpr StorageError STG_E_PATH_NOT_FOUND = 796;   // path not found
constexpr StorageError STG_E_PENDING = 797;          // data not yet available
constexpr StorageError STG_E_ACCESS_DENIED = 1287;   // access denied
constexpr StorageError STG_E_SHARING = 1800;         // sharing or lock violation
constexpr StorageError STG_E_INVALID_PARAM = 2074;   // invalid parameter
constexpr StorageError STG_E_DISK_FULL = 2313;       // disk full or nothing written
constexpr StorageError STG_E_TOO_MANY_FILES = 2318;  // too many open files
constexpr StorageError STG_E_OUT_OF_MEMORY = 2321;   // out of memory
constexpr StorageError STG_E_NOT_SUPPORTED = 2572;   // not supported
constexpr StorageError STG_E_READ = 2831;            // read failed
constexpr StorageError STG_E_CANT_WRITE = 3088;      // not writable, short write, read-back differed, commit failed
constexpr StorageError STG_E_FORMAT = 3861;          // not a storage file; allocation, chain or root-entry failure
constexpr StorageError STG_E_CANT_CREATE = 4121;     // cannot create

inline bool StorageSucceeded(StorageError code) { return code == 0 || (code & 0x80000000u) != 0; }

// Open modes are 16-bit bit sets.
using StorageMode = std::uint16_t;

constexpr StorageMode STG_READ = 0x0001;
constexpr StorageMode STG_WRITE = 0x0002;
constexpr StorageMode STG_READWRITE = STG_READ | STG_WRITE;
constexpr StorageMode STG_NOCREATE = 0x0004;       // also: a storage asks for a transacted element
constexpr StorageMode STG_TRUNCATE = 0x0008;
constexpr StorageMode STG_SHARE_DENYNONE = 0x0100;
constexpr StorageMode STG_SHARE_DENYREAD = 0x0200;
constexpr StorageMode STG_SHARE_DENYWRITE = 0x0400;
constexpr StorageMode STG_SHARE_EXCLUSIVE = 0x0800;
constexpr StorageMode STG_TRANSACTED = 0x0004;

// A seek to this position moves to the end of the stream.
constexpr std::uint32_t STREAM_SEEK_END_POS = 0xFFFFFFFFu;
