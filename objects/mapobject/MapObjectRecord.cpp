// The common block that begins every map object's record, in the native
// archive stream (every older layout by its version) and in the framework
// archive (the current layout).
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/RecordFields.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"

using namespace record_fields;

namespace {

constexpr int CurrentVersion = 37;

// Link flag bits.
constexpr int LinkPresent = 1;
constexpr int LinkKindNone = 2;
constexpr int LinkFlagSet = 4;

// Values that the rest of the model indexes with; a file's value outside
// them takes the default.
constexpr int NoLayer = -1;
constexpr int LastLayer = 8;
constexpr int LastLinePattern = 16;
constexpr int DefaultLinePattern = 1;

// The least bytes of one row of each list, so that a count is checked
// against the data before its rows are made.
constexpr unsigned PointRowBytes = 2 * DoubleCellBytes;
constexpr unsigned ControlRowBytes = 4 * DoubleCellBytes + 2 + 1 + StringBytes;
constexpr unsigned ActionRowBytes = DoubleCellBytes + 2 * StringCellBytes + 2 * ByteCellBytes;

// Where the block's layout differs between the forms. The native form reads
// each layout by its version; the framework form always has the current
// layout, and its version only decides the link flags and the reserved pair.
struct Form {
  bool native;
  int layout;   // the version whose fields are present
  int version;  // the version the last two rules test
};

// A page id as records store it: its position in the drawing's page list
// (-1 when no page has it); as held without a drawing to ask.
int PagePosition(const CMapObject& object, int pageId) {
  CDrawing* drawing = object.m_pPageContext != nullptr ? object.m_pPageContext->GetDrawing() : nullptr;
  return drawing != nullptr ? drawing->FindPageIndex(pageId) : pageId;
}

// ---- Cached link blocks (native form only) ----

void WriteLinkBlock(CArchiveStream& ar, const CLinkTargetHandle* data) {
  if (data == nullptr || data->IsNull()) {
    ar.WriteGlobal(nullptr);
    return;
  }
  const std::vector<BYTE>& bytes = data->GetBytes();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) AfxThrowMemoryException();
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  try {
    ar.WriteGlobal(block);
  } catch (...) {
    GlobalFree(block);
    throw;
  }
  GlobalFree(block);
}

// A block that cannot be read leaves the rest of the record unreadable.
std::vector<BYTE> ReadLinkBlock(CArchiveStream& ar) {
  HGLOBAL block = nullptr;
  if (!ar.ReadGlobal(block)) ar.ThrowDamaged();
  std::vector<BYTE> bytes;
  if (block != nullptr) {
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return bytes;
}

// ---- Writing: always the current layout ----

template <class Archive>
void WriteHyperlink(Archive& ar, const CMapObject& object) {
  const CHyperlink* link = object.m_pHyperlink;
  if (link == nullptr) {
    ar << 0;
    return;
  }
  int flags = LinkPresent;
  if (link->m_Kind == -1) flags |= LinkKindNone;
  if (link->m_LinkFlag != 0) flags |= LinkFlagSet;
  ar << flags << link->m_Kind;
  // The target text stands in its kind's slot; kinds without a slot have it
  // in all three.
  const bool hasSlot = link->m_Kind >= 1 && link->m_Kind <= 3;
  for (int slot = 1; slot <= 3; ++slot) ar << (!hasSlot || slot == link->m_Kind ? link->m_Target : CString());
  ar << PagePosition(object, link->m_PageId);
  if constexpr (std::is_same_v<Archive, CArchiveStream>) {
    WriteLinkBlock(ar, link->m_Kind == 1 ? &link->m_TargetData : nullptr);
    WriteLinkBlock(ar, link->m_Kind == 2 ? &link->m_TargetData : nullptr);
  }
}

// The placement cells lead the block, read or written alike.
template <class Archive>
void SerializePlacementCells(Archive& ar, CMapObject& o) {
  o.m_Cells.Width.Serialize(ar);
  o.m_Cells.Height.Serialize(ar);
  o.m_Cells.OriginX.Serialize(ar);
  o.m_Cells.OriginY.Serialize(ar);
  o.m_Cells.Angle.Serialize(ar);
  o.m_Cells.FlipX.Serialize(ar);
  o.m_Cells.FlipY.Serialize(ar);
  o.m_Cells.LocPinX.Serialize(ar);
  o.m_Cells.LocPinY.Serialize(ar);
}

template <class Archive>
void WriteCommonBlock(Archive& ar, CMapObject& o, const Form& form) {
  const CMapObjectExtras& extras = o.PeekExtras();
  SerializePlacementCells(ar, o);
  ar << o.m_ObjectId;
  ar << o.m_ExtentRect.left << o.m_ExtentRect.right << o.m_ExtentRect.top << o.m_ExtentRect.bottom;
  ar << o.m_LayerIndex;

  ar << static_cast<int>(o.m_ConnectionPoints.GetSize());
  for (int i = 0; i < o.m_ConnectionPoints.GetSize(); ++i) {
    o.m_ConnectionPoints[i]->X.Serialize(ar);
    o.m_ConnectionPoints[i]->Y.Serialize(ar);
  }
  ar << static_cast<int>(o.m_ControlRows.GetSize());
  for (int i = 0; i < o.m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *o.m_ControlRows[i];
    row.X.Serialize(ar);
    row.Y.Serialize(ar);
    row.XDyn.Serialize(ar);
    row.YDyn.Serialize(ar);
    row.XBehaviour.Serialize(ar);
    row.YBehaviour.Serialize(ar);
    ar << row.m_RowFlag << row.m_Comment;
  }
  ar << static_cast<int>(extras.m_Variables.GetSize());
  for (int i = 0; i < extras.m_Variables.GetSize(); ++i) {
    extras.m_Variables[i]->X.Serialize(ar);
    extras.m_Variables[i]->Y.Serialize(ar);
  }

  ar << o.m_Protection << static_cast<int>(o.m_TypeWord) << o.m_ResizeBehaviour;
  ar << o.m_FillPatColor;
  o.FillForegnd.Serialize(ar);
  ar << o.m_FillPattern << o.m_ShadowPatColor << o.m_ShadowColor << o.m_ShadowPattern;
  ar << o.m_LinePattern << o.m_LineWeight << o.m_LineColor << o.m_LineBegin << o.m_LineEnd << o.m_LineEndSize;
  ar << o.m_DblClickAction;
  // Only the go-to-page action's argument is a page.
  ar << (o.m_DblClickAction == 9 ? PagePosition(o, extras.m_DblClickArg) : extras.m_DblClickArg);
  ar << extras.m_DblClickText << extras.m_Description;
  WriteHyperlink(ar, o);

  ar << static_cast<int>(extras.m_Actions.GetSize());
  for (int i = 0; i < extras.m_Actions.GetSize(); ++i) {
    CActionRow& row = *extras.m_Actions[i];
    row.Action.Serialize(ar);
    row.Menu.Serialize(ar);
    row.Prompt.Serialize(ar);
    row.Checked.Serialize(ar);
    row.Disabled.Serialize(ar);
  }

  if (form.native)
    ar << static_cast<BYTE>(o.m_Is2D != 0 ? 1 : 0);
  else
    ar << o.m_Is2D;
  if (o.m_Is2D == 0) {
    o.LineEnds().BeginX.Serialize(ar);
    o.LineEnds().BeginY.Serialize(ar);
    o.LineEnds().EndX.Serialize(ar);
    o.LineEnds().EndY.Serialize(ar);
    ar << o.m_ConnectTypeBegin << o.m_ConnectTypeEnd;
  }
  if (form.version >= 36) ar << extras.m_ArchiveWord1 << extras.m_ArchiveWord2;
}

// ---- Reading ----

template <class Archive>
void ReadHyperlink(Archive& ar, CMapObject& object, const Form& form) {
  const int flags = Read<int>(ar);
  if (flags == 0) return;
  delete object.m_pHyperlink;
  object.m_pHyperlink = new CHyperlink;
  CHyperlink& link = *object.m_pHyperlink;
  link.m_Kind = Read<int>(ar);
  CString texts[3];
  for (CString& text : texts) ar >> text;
  // A kind without a slot of its own has its target in all three; taking
  // none of them would lose the target of a page link or a link of no kind.
  if (link.m_Kind >= 1 && link.m_Kind <= 3)
    link.m_Target = texts[link.m_Kind - 1];
  else
    link.m_Target = texts[0];
  if (form.version >= 37) {
    link.m_LinkFlag = (flags & LinkFlagSet) != 0 ? 1 : 0;
    if ((flags & LinkKindNone) != 0) link.m_Kind = -1;
  }
  link.m_PageId = !form.native || form.layout >= 25 ? Read<int>(ar) : 0;
  if constexpr (std::is_same_v<Archive, CArchiveStream>) {
    if (form.layout >= 16) {
      std::vector<BYTE> first = ReadLinkBlock(ar);
      std::vector<BYTE> second = ReadLinkBlock(ar);
      if (link.m_Kind == 1) link.m_TargetData.SetBytes(std::move(first));
      if (link.m_Kind == 2) link.m_TargetData.SetBytes(std::move(second));
    }
  }
}

// Rows are appended before their cells are read, so that a read cut short
// leaves them owned by the object.
template <class Row, class List>
Row& AppendRow(List& list) {
  auto* row = new Row;
  list.Add(row);
  return *row;
}

template <class Archive>
void ReadCommonBlock(Archive& ar, CMapObject& o, const Form& form) {
  SerializePlacementCells(ar, o);
  if (form.layout < 32) {
    CIntCell dropped;
    dropped.Serialize(ar);
  }
  ar >> o.m_ObjectId;
  ar >> o.m_ExtentRect.left >> o.m_ExtentRect.right >> o.m_ExtentRect.top >> o.m_ExtentRect.bottom;
  ar >> o.m_LayerIndex;
  if (o.m_LayerIndex < NoLayer || o.m_LayerIndex > LastLayer) {
    o.m_LayerIndex = NoLayer;
    NoteDamage(ar);
  }

  const int points = ReadCount(ar, PointRowBytes);
  ReserveForRead(o.m_ConnectionPoints, points);
  for (int i = points; i > 0; --i) {
    CConnectionPointRow& row = AppendRow<CConnectionPointRow>(o.m_ConnectionPoints);
    row.X.Serialize(ar);
    row.Y.Serialize(ar);
  }
  const int controls = ReadCount(ar, ControlRowBytes);
  ReserveForRead(o.m_ControlRows, controls);
  for (int i = controls; i > 0; --i) {
    CControlRow& row = AppendRow<CControlRow>(o.m_ControlRows);
    row.X.Serialize(ar);
    row.Y.Serialize(ar);
    row.XDyn.Serialize(ar);
    row.YDyn.Serialize(ar);
    if (form.layout < 20) {
      ReadBareValue(ar, row.XBehaviour);
      ReadBareValue(ar, row.YBehaviour);
    } else {
      row.XBehaviour.Serialize(ar);
      row.YBehaviour.Serialize(ar);
    }
    ar >> row.m_RowFlag >> row.m_Comment;
  }
  if (form.layout >= 2) {
    // Rows only where the file has some: the rarely set fields are made
    // for a value other than the one they start with.
    const int variables = ReadCount(ar, PointRowBytes);
    if (variables > 0) ReserveForRead(o.Extras().m_Variables, variables);
    for (int i = variables; i > 0; --i) {
      CVariableRow& row = AppendRow<CVariableRow>(o.Extras().m_Variables);
      row.X.Serialize(ar);
      row.Y.Serialize(ar);
    }
  }

  ar >> o.m_Protection;
  o.m_TypeWord = static_cast<UINT>(Read<int>(ar));
  ar >> o.m_ResizeBehaviour;
  ar >> o.m_FillPatColor;
  if (form.layout < 20)
    ReadBareValue(ar, o.FillForegnd);
  else
    o.FillForegnd.Serialize(ar);
  ar >> o.m_FillPattern;
  // Gradients were renumbered after version 3.
  if (form.layout <= 3 && o.m_FillPattern >= 36 && o.m_FillPattern <= 49) o.m_FillPattern += 14;
  ar >> o.m_ShadowPatColor >> o.m_ShadowColor >> o.m_ShadowPattern;
  ar >> o.m_LinePattern >> o.m_LineWeight >> o.m_LineColor >> o.m_LineBegin >> o.m_LineEnd >> o.m_LineEndSize;
  if (o.m_LinePattern < 0 || o.m_LinePattern > LastLinePattern) {
    o.m_LinePattern = DefaultLinePattern;
    NoteDamage(ar);
  }
  ar >> o.m_DblClickAction;
  o.SetExtra(&CMapObjectExtras::m_DblClickArg, Read<int>(ar));
  if (form.layout >= 7) {
    CString text;
    ar >> text;
    o.SetExtra(&CMapObjectExtras::m_DblClickText, std::move(text));
    CString description;
    ar >> description;
    o.SetExtra(&CMapObjectExtras::m_Description, std::move(description));
  }
  if (form.layout >= 8) ReadHyperlink(ar, o, form);

  if (form.layout >= 18) {
    const int actions = ReadCount(ar, ActionRowBytes);
    if (actions > 0) ReserveForRead(o.Extras().m_Actions, actions);
    for (int i = actions; i > 0; --i) {
      CActionRow& row = AppendRow<CActionRow>(o.Extras().m_Actions);
      row.Action.Serialize(ar);
      // Commands never become dependents of the cells they read.
      row.Action.AddKindMarks(CellNoReferences);
      row.Menu.Serialize(ar);
      row.Prompt.Serialize(ar);
      row.Checked.Serialize(ar);
      row.Disabled.Serialize(ar);
    }
  }

  if (form.layout >= 19) {
    if (form.native)
      o.m_Is2D = Read<BYTE>(ar) != 0 ? 1 : 0;
    else
      o.m_Is2D = Read<int>(ar) != 0 ? 1 : 0;
  } else {
    // Lines of these files keep their ends in their kind's own record.
    o.m_Is2D = 1;
  }
  if (o.m_Is2D == 0) {
    o.LineEnds().BeginX.Serialize(ar);
    o.LineEnds().BeginY.Serialize(ar);
    o.LineEnds().EndX.Serialize(ar);
    o.LineEnds().EndY.Serialize(ar);
    ar >> o.m_ConnectTypeBegin >> o.m_ConnectTypeEnd;
  }

  if (form.native && form.layout < 5) {
    if (!IsGuarded(o.m_Cells.LocPinX)) o.m_Cells.LocPinX.SetDouble(0.0);
    if (!IsGuarded(o.m_Cells.LocPinY)) o.m_Cells.LocPinY.SetDouble(0.0);
  }
  o.m_ShapePoints.SetSize(8);
  o.CMapObject::UpdateHandlePoints();
  o.SetChildOffset(-o.m_Cells.LocPinX.GetValue(), -o.m_Cells.LocPinY.GetValue());
  if (form.version >= 36) {
    o.SetExtra(&CMapObjectExtras::m_ArchiveWord1, Read<int>(ar));
    o.SetExtra(&CMapObjectExtras::m_ArchiveWord2, Read<int>(ar));
  }
}

}  // namespace

void CMapObject::Serialize(CArchiveStream& ar, int version) {
  if (ar.IsStoring()) {
    WriteCommonBlock(ar, *this, Form{true, CurrentVersion, CurrentVersion});
  } else {
    ReadCommonBlock(ar, *this, Form{true, version, version});
  }
}

int CMapObject::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    WriteCommonBlock(ar, *this, Form{false, CurrentVersion, version});
  } else {
    ReadCommonBlock(ar, *this, Form{false, CurrentVersion, version});
  }
  return 1;
}
