// The assistant's branch-form previews, made the way a map is: a document
// whose map style names the form, a text box put on its page as a topic is,
// six main topics added to it by the structure operations (which make it
// the central theme and clone the masters the style names), then the page's
// objects drawn through an export page context fitted to the picture.
#include "tools/masters/BranchFormPreviews.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "export/page/CExportPageContext.h"
#include "export/page/RenderMapToBitmap.h"
#include "libraries/CBuiltInLibraries.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPreviewTopics = 6;
// Pixels kept free around the map on every side.
constexpr int kPreviewMargin = 4;
// The outline of the theme's frame, as the masters draw their branches.
constexpr int kThemeLinePattern = 1;
constexpr int kThemeLineWeight = 10;

// Installs the built-in libraries of one folder while it lives, so that
// the structure operations clone their topics from those masters.
class PreviewLibraries {
 public:
  explicit PreviewLibraries(const std::string& folder)
      : m_Libraries(folder), m_pPrevious(SetBuiltInLibraries(&m_Libraries)) {
    m_Libraries.LoadBuiltInLibraries();
  }
  ~PreviewLibraries() {
    SetBuiltInLibraries(m_pPrevious);
    m_Libraries.FreeBuiltInLibraries();
  }
  PreviewLibraries(const PreviewLibraries&) = delete;
  PreviewLibraries& operator=(const PreviewLibraries&) = delete;

  bool HasBranches() { return m_Libraries.FindBranchTemplate("TextBox") != nullptr; }

 private:
  CBuiltInLibraries m_Libraries;
  IBuiltInLibraries* m_pPrevious;
};

// A document of one empty page, drawn through its own page context, with
// the structure operations of the program.
class PreviewMap {
 public:
  PreviewMap() : m_Document(std::make_unique<CPlexarDoc>()) {
    m_Document->m_bAutoDelete = FALSE;
    m_Operations = std::make_unique<CMapOperations>(m_Document.get());
    m_Document->SetMapOperations(m_Operations.get());
    CDrawing& drawing = m_Document->m_Drawing;
    while (drawing.GetPageCount() > 0) {
      CMapPage* page = drawing.GetPage(0);
      drawing.RemovePage(page);
      delete page;
    }
    m_pPage = new CMapPage;
    m_pPage->SetRootGroup(new CGroupObject);
    drawing.AddPage(m_pPage);
    drawing.ResetPalette();
    m_Context.SetDrawing(&drawing);
    m_Context.SetCurrentPage(m_pPage);
    m_pPage->GetRootGroup()->SetPageContext(&m_Context);
    m_Operations->SetPageContext(&m_Context);
  }
  ~PreviewMap() { m_Document->SetMapOperations(nullptr); }
  PreviewMap(const PreviewMap&) = delete;
  PreviewMap& operator=(const PreviewMap&) = delete;

  CDrawing& Drawing() { return m_Document->m_Drawing; }
  CMapPage* Page() { return m_pPage; }
  CMapOperations& Operations() { return *m_Operations; }

 private:
  // The context outlives the document, whose page's objects it serves.
  CPageContext m_Context;
  std::unique_ptr<CPlexarDoc> m_Document;
  std::unique_ptr<CMapOperations> m_Operations;
  CMapPage* m_pPage = nullptr;
};

// The theme's words are not drawn, so its text box shows its frame in the
// style's topic colours in their place: the centre the branches leave.
void ShowThemeFrame(CMapObject& theme, const CMapStyle& style) {
  auto* shape = dynamic_cast<CShapeObject*>(&theme);
  if (shape == nullptr) {
    for (int i = 0; i < theme.GetMemberCount(); ++i)
      if (CMapObject* member = theme.GetMember(i); member != nullptr && member->GetTextBlock(0) != nullptr)
        ShowThemeFrame(*member, style);
    return;
  }
  for (int i = 0; i < shape->m_Sections.GetSize(); ++i) {
    shape->m_Sections[i]->Visible.SetValue(1);
    shape->m_Sections[i]->Filled.SetValue(1);
  }
  shape->m_LinePattern = kThemeLinePattern;
  shape->m_LineWeight = kThemeLineWeight;
  shape->m_LineColor = static_cast<BYTE>(style.topic_line_color.Get());
  shape->m_FillPattern = style.topic_fill_pattern.Get();
  shape->FillForegnd.SetValue(static_cast<BYTE>(style.topic_fill_fore.Get()));
  shape->m_FillPatColor = static_cast<BYTE>(style.topic_fill_back.Get());
}

// The heaviest line of the master: what tells its narrow, plain and wide
// forms apart.
int MasterLineWeight(const CMapObject& master) {
  int weight = master.m_LinePattern != 0 ? master.m_LineWeight : 0;
  for (int i = 0; i < master.GetMemberCount(); ++i)
    if (const CMapObject* member = master.GetMember(i)) weight = std::max(weight, MasterLineWeight(*member));
  return weight;
}

// The central theme and its main topics in the form, on the map's page;
// the theme, or null when a master is missing.
CMapObject* BuildFormMap(PreviewMap& map, int form) {
  // The style the assistant gives a map of this form; the form itself is
  // the one shown, whatever the built-in style names.
  CMapStyle& style = map.Drawing().GetMapStyle();
  const int builtIn = AssistantBuiltInStyle(form);
  if (builtIn >= 0) style.SetBuiltIn(builtIn);
  style.topic_shape.Assign(form);
  // A map's style gives every main branch one line width; the preview
  // keeps the one the form's master draws with, or narrow, plain and wide
  // would look alike.
  const char* formMaster = element_type::BranchMasterName(style.GetTopicMaster());
  const CMapObject* topicMaster = formMaster != nullptr ? FindBranchTemplate(formMaster) : nullptr;
  if (topicMaster == nullptr) return nullptr;
  style.topic_line_width.Assign(MasterLineWeight(*topicMaster));
  CMapObject* master = FindBranchTemplate("TextBox");
  if (master == nullptr) return nullptr;
  CMapObject* theme = master->Clone();
  if (theme == nullptr) return nullptr;
  if (auto* block = dynamic_cast<CTextBlock*>(theme->GetTextBlock(0)))
    block->SetText(CString("Central Theme"), nullptr, nullptr);
  // As a generated map's theme: a text box is a topic's kind otherwise.
  theme->SetElementType(element_type::CentralTheme);
  CMapOperations& operations = map.Operations();
  operations.InsertTopic(theme, GetBranchesLibraryFonts(), nullptr, map.Page()->GetRootGroup(), nullptr);
  // The first topic makes the text box the theme, which may wrap it anew.
  CMapObject* first = operations.AddTopic(theme, 0);
  if (first == nullptr) return nullptr;
  theme = first->GetParent();
  for (int i = 1; i < kPreviewTopics; ++i)
    if (operations.AddTopic(theme, 0) == nullptr) return nullptr;
  operations.ArrangeByMode(theme);
  return theme;
}

// The page's objects drawn as a whole, as large as the picture allows and
// centred in it, on white.
bool DrawPreview(PreviewMap& map, const fs::path& file) {
  CPictureExportRequest request;
  request.m_pPage = map.Page();
  request.m_Mode = 1;
  const std::vector<CMapObject*> drawn = ExportedObjects(request, nullptr, 0);
  if (drawn.empty()) return false;
  for (CMapObject* object : drawn) HideTexts(*object);

  bool first = true;
  CDoublePoint low;
  CDoublePoint high;
  for (CMapObject* object : drawn) object->UnionPrintableBounds(low, high, first);
  const double w = std::max(high.x - low.x, 1.0);
  const double h = std::max(high.y - low.y, 1.0);

  CExportPageContext context;
  context.SetDrawing(&map.Drawing());
  context.SetCurrentPage(map.Page());
  context.SetZoom(1.0);
  context.UpdateScale();
  const double pixelsPerUnit = std::min((kBranchFormPreviewWidth - 2 * kPreviewMargin) / w,
                                        (kBranchFormPreviewHeight - 2 * kPreviewMargin) / h);
  const double scale = context.GetScalePerZoom();
  context.SetResolution(pixelsPerUnit * scale, pixelsPerUnit * scale);
  context.UpdateScale();
  const double left = (kBranchFormPreviewWidth - w * pixelsPerUnit) / 2.0;
  const double top = (kBranchFormPreviewHeight - h * pixelsPerUnit) / 2.0;
  context.SetDeviceOrigin(CDoublePoint(low.x - left * context.GetUnitsPerPixelX(),
                                       low.y - top * context.GetUnitsPerPixelY()));
  context.SetPageWidth(w);
  context.SetPageHeight(h);
  const CRect area(0, 0, kBranchFormPreviewWidth, kBranchFormPreviewHeight);
  context.m_ClientRect = area;
  context.SetOutputTargets(context.DeviceToPageRect(area));

  CDC dc;
  dc.Attach(CreateRasterDC(kBranchFormPreviewWidth, kBranchFormPreviewHeight));
  if (dc.m_hDC == nullptr) return false;
  dc.FillSolidRect(0, 0, kBranchFormPreviewWidth, kBranchFormPreviewHeight, RGB(255, 255, 255));
  context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  DrawExportedObjects(context, request, drawn);
  context.SetOutputDevice(nullptr);
  const bool written = SaveSurfaceAsPng(dc.m_hDC, file.string().c_str());
  if (HDC handle = dc.Detach()) ::DeleteDC(handle);
  return written;
}

}  // namespace

void HideTexts(CMapObject& object) {
  object.SetShowText(0);
  for (int i = 0; i < object.GetMemberCount(); ++i)
    if (CMapObject* member = object.GetMember(i)) HideTexts(*member);
}

bool WriteBranchFormPreviews(const std::string& libraryFolder, const std::string& outputFolder) {
  PreviewLibraries libraries(libraryFolder);
  if (!libraries.HasBranches()) {
    std::cerr << libraryFolder << ": no Branches library with its masters\n";
    return false;
  }
  std::error_code ec;
  fs::create_directories(outputFolder, ec);
  for (int form = 0; form < kBranchFormCount; ++form) {
    PreviewMap map;
    CMapObject* theme = BuildFormMap(map, form);
    if (theme == nullptr) {
      std::cerr << "branch form " << form << ": the map cannot be built from the masters\n";
      return false;
    }
    ShowThemeFrame(*theme, map.Drawing().GetMapStyle());
    const fs::path file = fs::path(outputFolder) / ("branchform_" + std::to_string(form) + ".png");
    if (!DrawPreview(map, file)) {
      std::cerr << file.string() << ": cannot draw or write the preview\n";
      return false;
    }
  }
  return true;
}
