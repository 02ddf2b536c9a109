// What the records of objects, text blocks and the drawing share in both
// archive forms: typed reads, the bare values of old layouts, element
// counts bounded by the data, and the old alignment codes.
#pragma once

#include "core/CArchiveStream.h"
#include "core/CCell.h"
#include "core/CCharRun.h"
#include "core/CParaRun.h"
#include "core/CellStates.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/WinTypes.h"

namespace record_fields {

using cell_states::IsGuarded;

// Data that cannot be read as laid out, in either form.
[[noreturn]] inline void ThrowDamaged(CArchiveStream& ar) { ar.ThrowDamaged(); }
[[noreturn]] inline void ThrowDamaged(CArchive& ar) {
  AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
}

// A value the reader got past by taking its default: the native stream
// keeps the mark for the open's warning; the framework archive has nowhere
// to keep it.
inline void NoteDamage(CArchiveStream& ar) { ar.MarkDamaged(); }
inline void NoteDamage(CArchive&) {}

template <class T, class Archive>
T Read(Archive& ar) {
  T value{};
  ar >> value;
  return value;
}

// Old layouts kept some cells as their value alone. The value never
// overwrites a guarded cell; formula and flags stay as they are.
template <class Archive>
void ReadBareValue(Archive& ar, CByteCell& cell) {
  const BYTE value = Read<BYTE>(ar);
  if (!IsGuarded(cell)) cell.SetValue(value);
}

template <class Archive>
void ReadBareValue(Archive& ar, CIntCell& cell) {
  const int value = Read<int>(ar);
  if (!IsGuarded(cell)) cell.SetValue(value);
}

// A character run's font, colour and style, then two spare records that
// are read and dropped: cell records from version 29, bare values before.
template <class Archive>
void ReadRunFormat(Archive& ar, CCharRun& run, int version) {
  if (version >= 29) {
    run.Font.Serialize(ar);
    run.Color.Serialize(ar);
    run.Style.Serialize(ar);
    CByteCell dropped;
    dropped.Serialize(ar);
    dropped.Serialize(ar);
  } else {
    ReadBareValue(ar, run.Font);
    ReadBareValue(ar, run.Color);
    ReadBareValue(ar, run.Style);
    Read<BYTE>(ar);
    Read<BYTE>(ar);
  }
}

// An element count. A negative one reads no elements; a positive one must
// fit in the data left, each element taking at least minBytes, so that a
// damaged count ends the read before anything is made for it.
template <class Archive>
int ReadCount(Archive& ar, unsigned minBytes) {
  const int count = Read<int>(ar);
  if (count <= 0) return 0;
  ar.RequireBytes(static_cast<ULONGLONG>(count) * minBytes);
  return count;
}

// Room in list for count more elements about to be read, so that a list
// whose length the file gives is made once at its size. The count may be
// damaged: past MaxReservedOnRead elements the list grows as they arrive,
// so that a false count costs no more than the elements actually read.
constexpr int MaxReservedOnRead = 4096;
template <class List>
void ReserveForRead(List& list, int count) {
  if (count <= 0) return;
  list.Reserve(list.GetSize() + (count < MaxReservedOnRead ? count : MaxReservedOnRead));
}

// Alignment codes of old files: 1, 2 and 4 stood for 0, 1 and 2; any other
// value stays.
inline void ConvertOldAlignment(CByteCell& cell) {
  switch (cell.GetValue()) {
    case 1: cell.SetDouble(0); break;
    case 2: cell.SetDouble(1); break;
    case 4: cell.SetDouble(2); break;
    default: break;
  }
}

// The least bytes a cell record takes in either form: its value, then the
// flag byte.
constexpr unsigned DoubleCellBytes = 9;
constexpr unsigned IntCellBytes = 5;
constexpr unsigned ByteCellBytes = 2;
// A string is at least one length byte in the framework form.
constexpr unsigned StringBytes = 1;
constexpr unsigned StringCellBytes = StringBytes + 1;

// A paragraph run's seven cells, in the order every record keeps them.
template <class Archive>
void SerializeParagraphCells(Archive& ar, CParaRun& run) {
  run.LeftInd.Serialize(ar);
  run.RightInd.Serialize(ar);
  run.FirstInd.Serialize(ar);
  run.HAlign.Serialize(ar);
  run.HeightValue1.Serialize(ar);
  run.HeightValue2.Serialize(ar);
  run.HeightValue3.Serialize(ar);
}

}  // namespace record_fields
