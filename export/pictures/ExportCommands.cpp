// The export commands over the document's map view: Graphic File with its
// picture, EPS and web-page branches, PDF, PowerPoint and the outlines of
// Save As. Each asks what it needs, remembers the options for the next
// export and hands the work to its writer.
#include "export/pictures/ExportCommands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/PathsAndLinks.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "document/CVectorExportOptions.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "document/ProposedName.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/pictures/CPictureExportServices.h"
#include "export/pictures/CPicturePropDialog.h"
#include "export/pictures/CVectorPropDialogs.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

// Carries out the export commands: each finds the map view or registered writer it needs, asks for
// a file name or options where the command has them, and passes the work on. Graphic File picks
// its writer by the extension of the chosen name, then runs the EPS or picture dialog and builds
// the request from the dialog's fields. One settings object, shared by all documents for the life
// of the process, fills the dialogs and is updated after OK, so a cancelled options dialog leaves
// its options as they were. The presentation and outline writers must be registered beforehand;
// without them their commands only show a message.
CPictureExportSettings& ExportSettingsSlot() {
  static CPictureExportSettings settings;
  return settings;
}

// Returns a reference to the static pointer, so the setter can assign through it. The slot does
// not own the writer: replacing it deletes nothing.
IPresentationExportWriter*& PresentationWriterSlot() {
  static IPresentationExportWriter* writer = nullptr;
  return writer;
}

IOutlineExportWriter*& OutlineWriterSlot() {
  static IOutlineExportWriter* writer = nullptr;
  return writer;
}

// The Graphic File dialog's entries, in order, with the type each writes.
enum PictureType { kNoType = 0, kBmp = 1, kJpeg = 2, kGif = 3, kEmf = 4, kEps = 5, kHtml = 6, kTiff = 8, kPng = 9, kTga = 10 };
// The order fixes the dialog's filter index, which counts from 1: PNG, the fourth entry, is index
// 4. These positions differ from the PictureType values, where kPng is 9.
const struct {
  UINT textId;
  const char* pattern;
} kGraphicFileTypes[] = {
    {IDS_FILTER_BMP, "*.bmp"}, {IDS_FILTER_JPG, "*.jpg"}, {IDS_FILTER_GIF, "*.gif"},        {IDS_FILTER_PNG, "*.png"},
    {IDS_FILTER_EMF, "*.emf"}, {IDS_FILTER_EPS, "*.eps"}, {IDS_FILTER_TIF, "*.tif; *tiff"}, {IDS_FILTER_TGA, "*.tga"},
};
constexpr int kGraphicFileTypeCount = static_cast<int>(sizeof kGraphicFileTypes / sizeof kGraphicFileTypes[0]);

// The upper-cased text after the last dot of the name, the whole name
// when it has none.
CString ExportUpperExtension(const CString& path) {
  const int dot = path.ReverseFind('.');
  CString extension = dot >= 0 ? path.Mid(dot + 1) : path;
  extension.MakeUpper();
  return extension;
}

// The extension alone decides the type. Both TIF and TIFF give kTiff, and an unlisted extension
// gives kNoType.
PictureType PictureTypeOf(const CString& path) {
  const CString extension = ExportUpperExtension(path);
  static const struct {
    const char* extension;
    PictureType type;
  } kTypes[] = {{"BMP", kBmp},  {"JPG", kJpeg}, {"GIF", kGif},  {"EMF", kEmf}, {"EPS", kEps},  {"HTML", kHtml},
                {"HTM", kHtml}, {"TIF", kTiff}, {"TIFF", kTiff}, {"PNG", kPng}, {"TGA", kTga}};
  for (const auto& entry : kTypes) {
    if (extension == entry.extension) return entry.type;
  }
  return kNoType;
}

// The format is not there (no map view to draw from, no writer
// registered): said once, and nothing is written.
void ShowFormatNotAvailable(const CString& path) {
  // The path is added on a second line when it is known; a command that has not yet asked for a
  // file passes an empty one.
  CString text = LoadText(IDS_FORMAT_NOT_AVAILABLE);
  if (!path.IsEmpty()) text += "\n" + path;
  ShowPrompt(text, LoadText(IDS_SAVE_AS), MB_OK | MB_ICONEXCLAMATION);
}

// Puts the current folder of the command's start back when it ends.
class CExportFolderKeeper {
 public:
  CExportFolderKeeper() {
    char buffer[4096];
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    // GetCurrentDirectory returns 0 on failure and the needed size when the buffer is too small.
    // In both cases the folder stays empty and the destructor changes nothing.
    if (length > 0 && length < sizeof buffer) m_folder = buffer;
  }
  ~CExportFolderKeeper() {
    if (!m_folder.IsEmpty()) SetCurrentDirectory(m_folder);
  }
  // A copy would set the folder a second time, at a moment nobody chose.
  CExportFolderKeeper(const CExportFolderKeeper&) = delete;
  CExportFolderKeeper& operator=(const CExportFolderKeeper&) = delete;

 private:
  CString m_folder;
};

// One export file dialog: the document's name proposed, coming back while
// the chosen file is read-only. index (from 1), when given, selects the
// type shown first and receives the chosen one. FALSE when cancelled.
BOOL AskExportFile(CPlexarDoc& document, const CString& filter, const char* defaultExtension, CString& path,
                   DWORD* index) {
  CString proposed = ProposedName(document.GetTitle());
  for (;;) {
    CFileDialog dialog(FALSE, defaultExtension, proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       filter, AfxGetMainWnd());
    // The structure holds only a pointer to the text, so this string has to outlive DoModal.
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (index != nullptr) dialog.m_ofn.nFilterIndex = *index;
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    // Stored before the read-only test, so a repeated dialog opens with the type the user chose
    // last.
    if (index != nullptr) *index = dialog.m_ofn.nFilterIndex;
    if (!CSafeSaveFile::IsReadOnly(path)) return TRUE;
    ShowPrompt(LoadText(IDS_THE_FILE) + " " + path + " " + LoadText(IDS_IS_READ_ONLY), LoadText(IDS_SAVE_AS),
               MB_ICONEXCLAMATION);
    // Proposes the name just refused, so the user can alter it instead of starting again from the
    // document title.
    proposed = PathFileName(path);
  }
}

// Appends ".ext" to a name whose upper-cased extension is another.
CString WithExtension(const CString& path, const char* upper, const char* appended) {
  // The comparison ignores case, so "plan.PPT" stays as it is. Another extension is kept and added
  // to: "plan.doc" becomes "plan.doc.ppt".
  CString extension = PathExtension(path);
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  extension.MakeUpper();
  return extension == upper ? path : path + appended;
}

// Null when the view's index is outside the drawing's pages; ExportPicture treats that like having
// no map view.
CMapPage* CurrentPageOf(CPlexarDoc& document, IDocMapView& view) {
  CDrawing* drawing = document.GetDrawing();
  const int index = view.GetPageIndex();
  return index >= 0 && index < drawing->GetPageCount() ? drawing->GetPage(index) : nullptr;
}

double ZoomOf(IDocMapView& view) {
  CPageContext* context = view.GetPageContext();
  return context != nullptr ? context->GetZoom() : 1.0;
}

// Every page laid out for the view the user sees, as before a whole
// document is written.
void PrepareEveryPage(CPlexarDoc& document, IDocMapView& view) {
  CPageContext* context = view.GetPageContext();
  // Without a context there is nothing to lay the pages out for, and the export goes on without
  // this step.
  if (context == nullptr) return;
  CDrawing* drawing = document.GetDrawing();
  for (int i = 0; i < drawing->GetPageCount(); ++i) document.PreparePage(drawing->GetPage(i), context);
}

}  // namespace

CPictureExportSettings& RememberedPictureExportSettings() { return ExportSettingsSlot(); }

void ResetPictureExportSettingsForTesting() { ExportSettingsSlot() = CPictureExportSettings(); }

// Returns the previous writer so that a caller can put it back later.
IPresentationExportWriter* SetPresentationExportWriter(IPresentationExportWriter* writer) {
  IPresentationExportWriter* previous = PresentationWriterSlot();
  PresentationWriterSlot() = writer;
  return previous;
}

IPresentationExportWriter* GetPresentationExportWriter() { return PresentationWriterSlot(); }

IOutlineExportWriter* SetOutlineExportWriter(IOutlineExportWriter* writer) {
  IOutlineExportWriter* previous = OutlineWriterSlot();
  OutlineWriterSlot() = writer;
  return previous;
}

IOutlineExportWriter* GetOutlineExportWriter() { return OutlineWriterSlot(); }

// Takes the filter position counted from 1, not a PictureType. It is stored unchecked and clamped
// when the file dialog opens.
void CPictureExportServices::SetPictureTypeIndex(int index) { RememberedPictureExportSettings().typeIndex = index; }

BOOL CPictureExportServices::ExportPicture(CPlexarDoc& document, LPCTSTR fileName) {
  // Lives for the whole command, so the starting folder comes back on every return below, whatever
  // the dialogs did to it.
  CExportFolderKeeper keptFolder;
  CPictureExportSettings& remembered = RememberedPictureExportSettings();
  CString path = fileName != nullptr ? CString(fileName) : CString();
  if (path.IsEmpty()) {
    CString filter;
    // Builds pairs of text and pattern, each ended by a bar; the extra bar after the loop ends the
    // whole list.
    for (const auto& type : kGraphicFileTypes) filter += LoadText(type.textId) + "|" + type.pattern + "|";
    filter += "|";
    // A preset past the list shows its last entry.
    DWORD index = static_cast<DWORD>(std::clamp(remembered.typeIndex, 0, kGraphicFileTypeCount));
    if (!AskExportFile(document, filter, "BMP", path, &index)) return FALSE;
    // Remembered as soon as a file is chosen, so it stays even if the options dialog is then
    // cancelled.
    remembered.typeIndex = static_cast<int>(index);
  }

  // The name counts, not the filter: "plan.png" typed while BMP is shown is written as PNG.
  const PictureType type = PictureTypeOf(path);
  if (type == kNoType) return FALSE;
  // Leaves before the map view is looked up, so a web page does not need one here.
  if (type == kHtml) return ExportHtml(document, path);

  // The drawing exports draw what a map view shows; a document shown only
  // in outlines has none.
  IDocMapView* view = document.GetExportMapView();
  CMapPage* page = view != nullptr ? CurrentPageOf(document, *view) : nullptr;
  if (page == nullptr) {
    ShowFormatNotAvailable(path);
    return FALSE;
  }
  const BOOL hasSelection = view->GetSelectedNonGuideCount() > 0 ? TRUE : FALSE;

  if (type == kEps) {
    std::unique_ptr<CEpsPropDialog> dialog = CreateDialogOnHeap<CEpsPropDialog>(AfxGetMainWnd());
    if (!dialog) {
      ShowOutOfMemoryMessage();
      return FALSE;
    }
    dialog->m_ObjectsMode = remembered.epsObjectsMode;
    // One box stands for two remembered values and shows checked only when both are set.
    dialog->m_AiPatternsShown = remembered.epsAiPatterns[0] != 0 && remembered.epsAiPatterns[1] != 0 ? 1 : 0;
    dialog->m_EmbedFonts = remembered.epsEmbedFonts;
    // The dialog itself turns a remembered "selected" into "all objects" when this is 0.
    dialog->m_SelectionPresent = hasSelection ? 1 : 0;
    if (dialog->DoModal() != IDOK) return FALSE;
    CWaitCursor wait;
    // The options point at this local instead of copying it, so it has to stay in scope until the
    // export call returns.
    const int32_t pageIndex = view->GetPageIndex();
    CVectorExportOptions options;
    options.mode = dialog->m_ObjectsMode;
    options.background = 0xFFFFFF;
    options.pageIndexes = &pageIndex;
    options.pageCount = 1;
    options.option1 = 1;
    options.option2 = dialog->m_AiPatterns[0];
    options.option3 = dialog->m_AiPatterns[1];
    options.option4 = dialog->m_EmbedFonts;
    remembered.epsObjectsMode = dialog->m_ObjectsMode;
    remembered.epsAiPatterns[0] = dialog->m_AiPatterns[0];
    remembered.epsAiPatterns[1] = dialog->m_AiPatterns[1];
    remembered.epsEmbedFonts = dialog->m_EmbedFonts;
    dialog.reset();
    document.ExportEps(path, GetFileNamePart(path), options);
    return TRUE;
  }

  // The picture types: the options dialog over the view, which renders its
  // preview.
  const bool depthChosen = type == kBmp || type == kTiff || type == kPng;
  // The view is known here only by its interface. The cast gives null if it is not also a window,
  // and the dialog then shows no preview because it has nowhere to send the request.
  std::unique_ptr<CPicturePropDialog> dialog = CreateDialogOnHeap<CPicturePropDialog>(dynamic_cast<CWnd*>(view));
  if (!dialog) {
    ShowOutOfMemoryMessage();
    return FALSE;
  }
  // A remembered "selected" falls back to all objects when nothing is selected now; the other
  // modes pass unchanged.
  dialog->m_ObjectsMode = remembered.objectsMode == 2 && !hasSelection ? 1 : remembered.objectsMode;
  dialog->m_UseZoom = remembered.useViewZoom;
  dialog->m_Width = remembered.width;
  dialog->m_Height = remembered.height;
  dialog->m_OriginalSize = remembered.originalSize;
  dialog->m_ShowPreview = remembered.showPreview;
  // A depth of 0 makes the dialog disable its depth buttons.
  dialog->m_BitCount = depthChosen ? remembered.bitCount : 0;
  switch (type) {
    case kTiff:
      dialog->m_FormatCode = CPicturePropDialog::kFormatTiff;
      break;
    case kJpeg:
      dialog->m_FormatCode = CPicturePropDialog::kFormatJpeg;
      dialog->m_Quality = remembered.jpegQuality;
      break;
    case kGif:
    case kTga:
    case kEmf:
      dialog->m_FormatCode = CPicturePropDialog::kFormatFixedDepth;
      break;
    default:
      dialog->m_FormatCode = CPicturePropDialog::kFormatBmpPng;
      break;
  }
  dialog->m_pPage = page;
  dialog->m_ViewZoom = ZoomOf(*view);
  dialog->m_Background = document.m_BackgroundColor;
  if (dialog->DoModal() != IDOK) return FALSE;

  CWaitCursor wait;
  CPictureExportRequest request;
  request.m_pPage = page;
  request.m_Mode = dialog->m_ObjectsMode;
  request.m_OriginalSize = dialog->m_OriginalSize;
  request.m_Width = dialog->m_Width;
  request.m_Height = dialog->m_Height;
  request.m_Zoom = dialog->m_UseZoom != 0 ? ZoomOf(*view) : 1.0;
  request.m_Background = document.m_BackgroundColor;
  // Decided by the format wherever the user had no choice, because the dialog reports 24 in that
  // case: a GIF asks for 8 here whatever m_BitCount says, and a JPEG for 24.
  request.m_BitCount = static_cast<WORD>(depthChosen ? dialog->m_BitCount : type == kJpeg ? 24 : 8);
  remembered.objectsMode = dialog->m_ObjectsMode;
  remembered.useViewZoom = dialog->m_UseZoom;
  remembered.width = dialog->m_Width;
  remembered.height = dialog->m_Height;
  remembered.originalSize = dialog->m_OriginalSize;
  remembered.showPreview = dialog->m_ShowPreview;
  // Guarded so that exporting a GIF does not replace a remembered depth of 4 with the dialog's 24.
  // The quality below is guarded in the same way for JPEG.
  if (depthChosen) remembered.bitCount = dialog->m_BitCount;
  if (type == kJpeg) remembered.jpegQuality = dialog->m_Quality;
  // Copied out because the dialog is destroyed before the writers run.
  const int quality = dialog->m_Quality;
  dialog.reset();

  switch (type) {
    case kBmp:
      return ExportBmp(document, path, request);
    case kTiff:
      return ExportTiff(document, path, request);
    case kPng:
      return ExportPng(document, path, request);
    case kJpeg:
      return ExportJpeg(document, path, request, quality);
    case kTga:
      return ExportTga(document, path, request);
    case kGif: {
      std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(nullptr);
      // The progress window may be missing; the export then runs with a null stepper.
      if (progress) {
        progress->SetRange(0, 9);
        progress->SetText(LoadText(IDS_EXPORT_TO_GIF));
      }
      return ExportGif(document, path, request, progress.get(), nullptr);
    }
    case kEmf: {
      CString description;
      description.Format("%s-%s", "Plexar", static_cast<const char*>(GetFileNamePart(path)));
      return ExportEmf(document, path, description, request);
    }
    default:
      return FALSE;
  }
}

BOOL CPictureExportServices::ExportPdf(CPlexarDoc& document, const CString& path) {
  IDocMapView* view = document.GetExportMapView();
  if (view == nullptr) {
    ShowFormatNotAvailable(path);
    return FALSE;
  }
  CPictureExportSettings& remembered = RememberedPictureExportSettings();
  std::unique_ptr<CPdfPropDialog> dialog = CreateDialogOnHeap<CPdfPropDialog>(AfxGetMainWnd());
  if (!dialog) {
    ShowOutOfMemoryMessage();
    return FALSE;
  }
  const bool hasSelection = view->GetSelectedNonGuideCount() > 0;
  dialog->m_SelectionPresent = hasSelection ? 1 : 0;
  // Falls back to the whole page, 0, where the picture export falls back to all objects, 1.
  dialog->m_ObjectsMode = remembered.pdfObjectsMode == 2 && !hasSelection ? 0 : remembered.pdfObjectsMode;
  dialog->m_EmbedFonts = remembered.pdfEmbedFonts;
  const int pageCount = document.GetDrawing()->GetPageCount();
  for (int i = 0; i < pageCount; ++i) dialog->m_PageNames.Add(document.GetPageName(i));
  // Holds one entry per page name, as the dialog's buffer rule demands, and at least one, so the
  // pointer is usable for a drawing without pages.
  std::vector<int> selected(static_cast<size_t>(std::max(pageCount, 1)), 0);
  dialog->m_pSelectedPages = selected.data();
  if (dialog->DoModal() != IDOK) return FALSE;

  CWaitCursor wait;
  remembered.pdfObjectsMode = dialog->m_ObjectsMode;
  remembered.pdfEmbedFonts = dialog->m_EmbedFonts;
  // Keeps the range below inside the buffer even if the dialog reports a negative count.
  const int count = std::clamp(dialog->m_SelectedPageCount, 0, pageCount);
  std::vector<int32_t> pages(selected.begin(), selected.begin() + count);
  CVectorExportOptions options;
  options.mode = dialog->m_ObjectsMode;
  // Points into the local vector, which must live until ExportPdfFile returns.
  options.pageIndexes = pages.data();
  options.pageCount = count;
  // The numbered options depend on the format: here the first carries font embedding, while the
  // EPS branch sets it to 1 and puts fonts in the fourth.
  options.option1 = dialog->m_EmbedFonts;
  dialog.reset();
  document.ExportPdfFile(path, options);
  return TRUE;
}

BOOL CPictureExportServices::ExportPowerPoint(CPlexarDoc& document, LPCTSTR fileName) {
  IPresentationExportWriter* writer = GetPresentationExportWriter();
  IDocMapView* view = document.GetExportMapView();
  CString path = fileName != nullptr ? CString(fileName) : CString();
  // Tested before the file dialog, so the user is not asked for a name that cannot be used.
  if (writer == nullptr || view == nullptr) {
    ShowFormatNotAvailable(path);
    return FALSE;
  }
  if (path.IsEmpty()) {
    // Scoped to the dialog, so the starting folder is back before the pages are prepared and
    // written.
    CExportFolderKeeper keptFolder;
    if (!AskExportFile(document, LoadText(IDS_FILTER_PPT) + "|*.ppt||", "ppt", path, nullptr)) return FALSE;
  }
  // The old file stays until the writer's new one replaces it whole.
  path = WithExtension(path, "PPT", ".ppt");
  CWaitCursor wait;
  // Must come before the writer, which is given the document and not the view.
  PrepareEveryPage(document, *view);
  return writer->ExportPresentation(path, document);
}

BOOL CPictureExportServices::ExportOutline(CPlexarDoc& document, int kind, const CString& path) {
  IOutlineExportWriter* writer = GetOutlineExportWriter();
  if (writer == nullptr) {
    ShowFormatNotAvailable(path);
    return FALSE;
  }
  // A failed export returns here, so only a file reported as written is launched.
  if (!writer->ExportOutline(document, kind, path)) return FALSE;
  LaunchTarget(PathToNative(path.View()));
  return TRUE;
}
