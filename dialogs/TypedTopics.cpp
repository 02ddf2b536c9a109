// Topics made from typed text by the dialogs that build maps.
#include "dialogs/TypedTopics.h"

#include <new>

#include "core/CMapStyle.h"
#include "core/CellStates.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Locale.h"

namespace typed_topics {

namespace {
// The master of main topics where no map style says otherwise.
constexpr int kDefaultTopicMaster = 3;
}  // namespace

// A framework exception and a lack of memory both end as null, so callers have one failure to
// test. Framework exceptions are released with Delete.
CMapObject* CloneObject(const CMapObject* master) {
  if (master == nullptr) return nullptr;
  try {
    return master->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

const CMapObject* BranchTemplate(CPlexarDoc* document, bool topLevel) {
  // This master stands when there is no document, whatever topLevel says.
  int type = kDefaultTopicMaster;
  if (document != nullptr) {
    const CMapStyle& style = document->m_Drawing.GetMapStyle();
    type = topLevel ? style.GetTopicMaster() : style.GetSubTopicMaster();
  }
  const char* name = element_type::BranchMasterName(type);
  // Null comes from either step: a type without a master name, or a name the library does not
  // hold.
  return name != nullptr ? FindBranchTemplate(name) : nullptr;
}

void SetText(CMapObject* object, const CString& text) {
  if (object == nullptr) return;
  BYTE charset = 0;
  const bool known = GetLocaleCharset(GetUserDefaultLCID(), charset);
  // An object whose first text block is missing or of another class stays unchanged. An unknown
  // charset is passed as null.
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0)))
    block->SetText(text, known ? &charset : nullptr, nullptr);
}

void ApplyHyperlinkRule(CMapObject* object, const CString& text) {
  // An existing link is kept, even when the text names another address.
  if (object == nullptr || object->GetHyperlink() != nullptr) return;
  // The test gets a copy; the link is made from the text as typed.
  CString address = text;
  if (IsHyperlinkText(address)) object->SetHyperlinkFromText(text, 3);
}

void ClearPins(CMapObject* object) {
  if (object == nullptr) return;
  // Both formulas are cleared before the zeros are written; a guarded pin keeps its value.
  object->m_Cells.OriginX.ClearFormula();
  object->m_Cells.OriginY.ClearFormula();
  cell_states::SetUnlessGuarded(object->m_Cells.OriginX, 0.0);
  cell_states::SetUnlessGuarded(object->m_Cells.OriginY, 0.0);
}

}  // namespace typed_topics
