// The shape object's life: construction, clearing, cloning and copying,
// and the small accessors of its text and sections.
#include "objects/shape/CShapeObject.h"

#include <memory>

#include "core/CPageContext.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeEditState.h"

using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;

// Builds, empties and copies a shape, and answers simple questions about its text and sections.
// The shape owns its sections through raw pointers in m_Sections and frees them by hand, rows
// first, while m_TextBlock is made in the constructor and lives until the destructor, so the
// accessors use it without a null test. m_LastRow and m_CurrentSection are build cursors into the
// sections, so code that drops sections must reset them too. Clone starts from this empty shape
// and lets CopyShapeFrom fill it.
CShapeObject::CShapeObject() {
  InstallShapeEditState();
  m_ShowText.SetValue(0);
  m_TextBlock = new CTextBlock(this, FALSE);
  m_TextBlock->m_Placement = CPointTransform(&m_WorldTransform);
  SetShowText(1);
  m_LastRow = nullptr;
  m_CurrentSection = 0;
  InitDblClickAction();
}

CShapeObject::CShapeObject(CMapObject* parent, const CDoublePoint& point) : CMapObject(parent, point) {
  InstallShapeEditState();
  m_ShowText.SetValue(0);
  m_TextBlock = new CTextBlock(this, TRUE);
  m_TextBlock->m_Placement = GetLocalFrame();
  SetShowText(1);
  StartFirstSection(point);
  m_HitIndex = 1;
  InitDblClickAction();
}

// Clear leaves the text block alone, so it is deleted here separately. The qualified call names
// this class's version, as no override of a derived class can run in a destructor.
CShapeObject::~CShapeObject() {
  CShapeObject::Clear();
  delete m_TextBlock;
  m_TextBlock = nullptr;
}

void CShapeObject::StartFirstSection(const CDoublePoint& point) {
  auto section = std::make_unique<CGeometrySection>(this);
  // The section is not in m_Sections yet, so the present size is the index it is about to get: 0
  // for a new shape.
  auto row = std::make_unique<CStartRow>(this, 0, section.get(), m_Sections.GetSize());
  CDoublePoint local;
  WorldToLocal(&local, point);
  SetUnlessGuarded(row->X, local.x);
  SetUnlessGuarded(row->Y, local.y);
  // The row's cells follow the size; their factors must give the point,
  // or the first recalculation would move it to the origin.
  row->UpdateScaleFactors();
  row->ComputePoints();
  // Must come before release(), which leaves row empty.
  m_LastRow = row.get();
  section->AddRow(row.release());
  m_Sections.Add(section.release());
  m_HitIndex = 1;
  m_CurrentSection = 0;
}

void CShapeObject::Clear() {
  ReleaseRows();
  m_ShapePoints.SetSize(0);
  for (int i = 0; i < m_Sections.GetSize(); ++i) {
    m_Sections[i]->DeleteRows();
    delete m_Sections[i];
  }
  m_Sections.RemoveAll();
  // The build cursors pointed into what is gone.
  m_LastRow = nullptr;
  // Here -1 stands for no section, whereas the copying methods reset the cursor to 0.
  m_CurrentSection = -1;
}

CMapObject* CShapeObject::Clone() const {
  auto copy = std::make_unique<CShapeObject>();
  copy->CopyShapeFrom(this);
  return copy.release();
}

void CShapeObject::CopyShapeFrom(const CShapeObject* source) {
  // The self test is needed because the loop below would delete the source's own sections before
  // they were copied.
  if (source == nullptr || source == this) return;
  CMapObject::CopyFrom(source);
  m_CurrentSection = 0;
  m_LastRow = nullptr;
  m_ShowText.CopyFrom(source->m_ShowText);
  m_TextBlock->CopyTransformFrom(*source->m_TextBlock);
  // Meant for a shape without sections; any it had are not leaked.
  for (int i = 0; i < m_Sections.GetSize(); ++i) {
    m_Sections[i]->DeleteRows();
    delete m_Sections[i];
  }
  m_Sections.RemoveAll();
  for (int s = 0; s < source->m_Sections.GetSize(); ++s) {
    const CGeometrySection* from = source->m_Sections[s];
    auto section = std::make_unique<CGeometrySection>(this);
    section->Visible.CopyFrom(from->Visible);
    section->Filled.CopyFrom(from->Filled);
    section->m_Closed = from->m_Closed;
    for (int r = 0; r < from->GetRowCount(); ++r) {
      // The list was emptied above and each section is added after its rows, so s is also the
      // index this copy will have in m_Sections.
      CGeometryRow* clone = from->GetRow(r)->CloneInto(this, section.get(), s, r);
      // A row that cannot be cloned is left out and the copy goes on, so a section may end up with
      // fewer rows than its source.
      if (clone == nullptr) continue;
      clone->SetOwner(this);
      section->AddRow(clone);
    }
    m_Sections.Add(section.release());
  }
}

// Existing sections are deleted and none are copied, so the shape ends without geometry and both
// cursors are reset.
void CShapeObject::CopyPropertiesFrom(const CShapeObject* source) {
  if (source == nullptr || source == this) return;
  CMapObject::CopyAttributesFrom(source);
  m_CurrentSection = 0;
  m_LastRow = nullptr;
  m_ShowText.CopyFrom(source->m_ShowText);
  m_TextBlock->CopyTransformFrom(*source->m_TextBlock);
  for (int i = 0; i < m_Sections.GetSize(); ++i) {
    m_Sections[i]->DeleteRows();
    delete m_Sections[i];
  }
  m_Sections.RemoveAll();
}

void CShapeObject::InitDblClickAction() { m_DblClickAction = 2; }

// ---- Accessors ----

int CShapeObject::GetShowText() { return m_ShowText.GetValue(); }

void CShapeObject::SetShowText(int show) {
  // Only the low byte counts: 257 stores 1, but 256 stores 0 and so hides the text.
  if (!IsGuarded(m_ShowText)) m_ShowText.SetValue(static_cast<BYTE>(show & 0xFF));
}

CCell* CShapeObject::GetShowTextCell() { return &m_ShowText; }

IFormulaTextBlock* CShapeObject::GetTextBlock(int) { return m_TextBlock; }

CString CShapeObject::GetText() { return m_TextBlock->TheText.GetText(); }

IFormulaTextBlock* CShapeObject::GetFormulaTextBlock() {
  if (GetShowText() == 0) return nullptr;
  const CString& formula = m_TextBlock->TheText.GetFormula();
  // The length test comes first so that an empty formula is never indexed.
  if (formula.GetLength() == 0 || formula[0] != '=') return nullptr;
  return m_TextBlock;
}

CTextBlock* CShapeObject::GetEditableTextBlock() {
  if (GetShowText() == 0 || GetFormulaTextBlock() != nullptr) return nullptr;
  return m_TextBlock;
}

int CShapeObject::GetGeometryRowCount(int section) const {
  // -1 keeps a bad index apart from a section that has no rows, which gives 0.
  if (section < 0 || section >= m_Sections.GetSize()) return -1;
  return m_Sections[section]->GetRowCount();
}

int CShapeObject::GetCharRunCount() const { return m_TextBlock->GetCharRunCount(); }

int CShapeObject::GetParaRunCount() const { return m_TextBlock->GetParaRunCount(); }

void CShapeObject::LayoutText() {
  // The layout writes the text's extent straight into the block's own m_TextMin and m_TextMax.
  m_TextBlock->Layout(m_TextBlock->TheText.GetText(), m_TextBlock->TextWidth.GetValue(), nullptr,
                      &m_TextBlock->m_TextMin, &m_TextBlock->m_TextMax, 1);
}

void CShapeObject::CollectFonts(CFontMap& target, const CFontMap& source) { m_TextBlock->AddFontsTo(target, source); }

void CShapeObject::CollectRunFonts(CFontMap& target, const CFontTable& source) {
  m_TextBlock->CollectRunFonts(target, source);
}

void CShapeObject::RemapFonts(const CSortedIntMap& map) { m_TextBlock->RemapFonts(map); }

int CShapeObject::ClampRunFonts(int fontCount, int fallback) { return m_TextBlock->ClampRunFonts(fontCount, fallback); }
