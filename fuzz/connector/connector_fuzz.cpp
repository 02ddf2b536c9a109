// Fuzz target: a smart connector as a document could give it (any number of
// geometry rows and control rows, fixed-segment modes as stored bytes, any
// coordinates), glued to boxes or to another smart connector, bound to a
// page and routed.
//
// Input: byte 0 flags (bit 0 smart, bit 1 begin glued to box A, bit 2 end
// glued to box B, bit 3 end glued to the other connector instead, bit 4 a
// drag under way); byte 1 the row count (low 4 bits) and the control-row
// count (high 4 bits, up to 7); bytes 2-4 the three fixed-segment modes;
// then doubles, read in order while bytes last: the ends (4), box A and box
// B (centre and size, 4 each), the fixed points (6), the rows' points, the
// control rows' points.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "tests/support/ConnectorKinds.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  double Next(double otherwise) {
    if (at + sizeof(double) > size) return otherwise;
    double value = 0.0;
    std::memcpy(&value, data + at, sizeof value);
    at += sizeof value;
    return value;
  }
};

void ReplaceRows(CConnectorObject* c, int rows, Reader& in) {
  for (int i = 0; i < c->m_Sections.GetSize(); ++i) {
    c->m_Sections[i]->DeleteRows();
    delete c->m_Sections[i];
  }
  c->m_Sections.RemoveAll();
  c->m_LastRow = nullptr;
  if (rows == 0) return;
  auto* section = new CGeometrySection(c);
  c->m_Sections.Add(section);
  for (int i = 0; i < rows; ++i) {
    CGeometryRow* row = i == 0 ? static_cast<CGeometryRow*>(new CStartRow(c, 0, section, 0))
                               : new CSegmentRow(c, i, section, 0, RowLineTo);
    row->X.SetDouble(in.Next(0.0));
    row->Y.SetDouble(in.Next(0.0));
    section->AddRow(row);
  }
}

void ReplaceControls(CConnectorObject* c, int controls, Reader& in) {
  while (c->GetControlRowCount() > 0) delete c->RemoveControlRowAt(c->GetControlRowCount() - 1);
  for (int i = 0; i < controls; ++i) {
    auto* row = new CControlRow;
    row->X.SetDouble(in.Next(0.0));
    row->Y.SetDouble(in.Next(0.0));
    row->m_RowFlag = static_cast<BYTE>(i % 2);
    c->AddControlRow(row);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || size > 4096) return 0;
  Reader in{data, size, 5};
  const int flags = data[0];
  const int rows = data[1] & 0x0F;
  const int controls = (data[1] >> 4) & 0x07;

  connector_kinds::ConnectorPage page;
  const CDoublePoint begin(in.Next(0), in.Next(0));
  const CDoublePoint end(in.Next(300), in.Next(200));
  CMapObject* boxA = page.AddBox({in.Next(0), in.Next(0)}, in.Next(100), in.Next(60));
  CMapObject* boxB = page.AddBox({in.Next(300), in.Next(200)}, in.Next(100), in.Next(60));
  CConnectorObject* other = page.AddConnector({-100, 500}, {400, 600});
  other->RouteConnector();
  other->ApplyRouteToGeometry();

  CConnectorObject* c = page.AddConnector(begin, end);
  c->m_Smart = static_cast<BYTE>(flags & 1);
  for (int k = 0; k < 3; ++k) {
    c->m_FixedSegments[k].mode = data[2 + k];
    c->m_FixedSegments[k].point = CDoublePoint(in.Next(0), in.Next(0));
  }
  ReplaceRows(c, rows, in);
  ReplaceControls(c, controls, in);
  if ((flags & 2) != 0) c->m_pGluedBegin = boxA;
  if ((flags & 4) != 0) c->m_pGluedEnd = (flags & 8) != 0 ? static_cast<CMapObject*>(other) : boxB;

  c->BindToPage(&page.page.context, nullptr);
  if ((flags & 16) != 0) c->SetGeometryEditMode(11);
  c->RouteConnector();
  c->ApplyRouteToGeometry();
  c->RouteConnector();
  c->ApplyRouteToGeometry();
  c->GetLocalCentre();
  c->CountRouteSegments();
  c->Clear();
  return 0;
}
