// What the tests of the kinds' records share: records written to bytes in
// either form, read back from bytes, and the common block of an older file
// spelled out from its gate table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/CArchiveStream.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ByteBuilder.h"

namespace kind_records {

using Bytes = std::vector<BYTE>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes StoreNative(const std::function<void(CArchiveStream&)>& write) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  write(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}

inline Bytes StoreFramework(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  ar.Close();
  return bytes::FileBytes(file);
}

inline Bytes NativeRecord(CMapObject& object) {
  return StoreNative([&](CArchiveStream& ar) { object.Serialize(ar, 37); });
}
inline Bytes FrameworkRecord(CMapObject& object) {
  return StoreFramework([&](CArchive& ar) { EXPECT_EQ(1, object.Serialize(ar, 37)); });
}
inline Bytes NativeCommonBlock(CMapObject& object) {
  return StoreNative([&](CArchiveStream& ar) { object.CMapObject::Serialize(ar, 37); });
}
inline Bytes FrameworkCommonBlock(CMapObject& object) {
  return StoreFramework([&](CArchive& ar) { object.CMapObject::Serialize(ar, 37); });
}

// Reads a native record and expects it to end exactly where the data does;
// answers whether the stream was marked damaged.
inline bool LoadNative(CMapObject& object, Bytes data, int version = 37) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  object.Serialize(ar, version);
  EXPECT_EQ(0u, ar.BytesLeft()) << "version " << version;
  return ar.IsDamaged() != FALSE;
}

// Reads a framework record, which must end where the data does.
inline void LoadFramework(CMapObject& object, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&file, CArchive::load);
  EXPECT_EQ(1, object.Serialize(ar, 37));
  EXPECT_EQ(0u, ar.BytesLeft());
}

// The archive exception's cause from reading the record, 0 when it reads.
template <class Archive>
int ReadCause(CMapObject& object, Bytes data, int version = 37) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  Archive ar(&file, Archive::load);
  try {
    object.Serialize(ar, version);
  } catch (CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}
inline int NativeReadCause(CMapObject& object, Bytes data, int version = 37) {
  return ReadCause<CArchiveStream>(object, std::move(data), version);
}
inline int FrameworkReadCause(CMapObject& object, Bytes data) {
  return ReadCause<CArchive>(object, std::move(data));
}

// The native common block of a plain object as a file of the given version
// lays it out: every count 0, no hyperlink. A line (not 2-D) carries its
// end cells and glue types from version 19.
inline Bytes OldCommonBlock(int version, bool line = false) {
  bytes::ByteBuilder b;
  constexpr int Plain = CellPlainValue;
  b.DoubleCell(100, Plain).DoubleCell(40, Plain);  // Width, Height
  b.DoubleCell(10, Plain).DoubleCell(20, Plain);   // GPinX, GPinY
  b.DoubleCell(0, Plain);                          // Angle
  b.ByteCell(0, Plain).ByteCell(0, Plain);         // FlipX, FlipY
  b.DoubleCell(50, Plain).DoubleCell(20, Plain);   // LocPinX, LocPinY
  if (version < 32) b.IntCell(0, Plain);           // the dropped old cell
  b.Int32(1);                                      // ID
  b.Double(0).Double(0).Double(0).Double(0);       // bounds
  b.Int32(-1);                                     // LayerInd
  b.Int32(0).Int32(0);                             // connection points, controls
  if (version >= 2) b.Int32(0);                    // variables
  b.Int32(0).Int32(0).Int32(0);                    // protection, type word, resize behaviour
  b.Int8(0);                                       // fill pattern colour
  if (version < 20)
    b.Int8(1);
  else
    b.ByteCell(1, Plain);  // fill colour
  b.Int32(1);              // fill pattern
  b.Int8(0).Int8(0).Int32(0);  // shadow pattern colour, colour, pattern
  b.Int32(1).Int32(0).Int8(0).Int32(0).Int32(0).Int32(0);  // line pattern .. end size
  b.Int32(1).Int32(0);                                      // double-click action, argument
  if (version >= 7) b.NativeString("").NativeString("");    // name, description
  if (version >= 8) b.Int32(0);                             // no hyperlink
  if (version >= 18) b.Int32(0);                            // actions
  if (version >= 19) {
    b.Int8(line ? 0 : 1);
    if (line) b.DoubleCell(0, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain).Int32(0).Int32(0);
  }
  if (version >= 36) b.Int32(-1).Int32(0);  // reserved pair
  return b;
}

}  // namespace kind_records
