// Movable memory blocks behind handles, as the clipboard, drag-and-drop and
// embedded-object code exchange data.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// Every handle, fixed blocks included, is an entry in one table with a
// generation count, never a pointer: callers reach the data through
// GlobalLock. A handle that was freed, or never issued, fails every call
// cleanly and never reaches memory. All functions are thread-safe.

// The largest block, as on the original 32-bit platform; a size read from
// outside data beyond it fails before anything is allocated.
constexpr SIZE_T kGlobalMemoryMaxSize = 0x7FFFFFFF;

// A block of exactly `bytes` bytes (zero allowed), zeroed with GMEM_ZEROINIT;
// nullptr when memory runs out or bytes exceeds kGlobalMemoryMaxSize.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// Resizes a block, keeping its contents up to the smaller size and zeroing
// the growth with GMEM_ZEROINIT. The handle stays the same but the data may
// move, so a locked block is not resized (nullptr, block unchanged), and no
// block grows beyond kGlobalMemoryMaxSize.
// With GMEM_MODIFY only the GMEM_MOVEABLE flag is changed and `bytes` is
// ignored. Returns the handle, or nullptr on failure.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);

// The block's data, or nullptr for an invalid handle. Moveable blocks count
// their locks; fixed blocks do not, as they never move on their own.
LPVOID GlobalLock(HGLOBAL block);

// Drops one lock; TRUE while the block is still locked afterwards.
BOOL GlobalUnlock(HGLOBAL block);

// The size last requested for the block, exactly; 0 for an invalid handle.
SIZE_T GlobalSize(HGLOBAL block);

// Frees the block, locked or not: nullptr on success, the handle itself when
// it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);

// The lock count (saturating at GMEM_LOCKCOUNT), or GMEM_INVALID_HANDLE.
UINT GlobalFlags(HGLOBAL block);
