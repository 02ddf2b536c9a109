// The web-page export: the command, the page files, the pictures and the
// navigation buttons, and the desktop link beside an export's folder.
#include "export/html/HtmlExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/NumericHelpers.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentLinks.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "export/html/CHtmlPropDialog.h"
#include "export/html/CSaveHtmlDialog.h"
#include "export/page/ExportPaths.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/pictures/PictureExportPass.h"
#include "export/raster/CColorQuantizer.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibUtils.h"
#include "export/raster/JpegFiles.h"
#include "platform/gdi/PictureLimits.h"
#include "export/raster/PngFile.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/shell/ShellIntegration.h"
#include "resources/resource.h"

namespace {

// Built on first use and kept until the program ends, so one export's choices become the next
// one's defaults.
CHtmlRememberedOptions& RememberedSlot() {
  static CHtmlRememberedOptions options;
  return options;
}

// A packed DIB freed when it goes.
struct HtmlDib {
  // Owned, and may be null: WriteBitmapAsIndexedImage starts with an empty holder and fills it
  // later.
  HGLOBAL handle = nullptr;
  explicit HtmlDib(HGLOBAL h) : handle(h) {}
  ~HtmlDib() {
    if (handle != nullptr) GlobalFree(handle);
  }
  // A copy would free the same block twice.
  HtmlDib(const HtmlDib&) = delete;
  HtmlDib& operator=(const HtmlDib&) = delete;
};

// A 24-bit bottom-up DIB as RGB rows, top row first, converted in memory.
bool WriteDibAsJpeg(const CString& path, HGLOBAL dib, int quality) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (header == nullptr) return false;
  bool written = false;
  const int width = header->biWidth;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Other depths are refused because the loop below reads three bytes a pixel. The size is checked
  // before it is used to allocate the buffer.
  if (header->biBitCount == 24 && width > 0 && height > 0 && IsPictureSizeAllowed(width, height)) {
    // DIB rows are padded to four bytes. A width of 5 gives (120 + 31) / 32 = 4 words, or 16
    // bytes, for 15 bytes of pixels.
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + DibBitsOffset(header);
    std::vector<BYTE> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
      // A positive height means the bottom row is stored first: with 10 rows, output row 0 comes
      // from stored row 9. A negative height means the rows are already top first.
      const int source = header->biHeight > 0 ? height - 1 - y : y;
      const BYTE* in = bits + static_cast<std::size_t>(source) * stride;
      BYTE* out = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
      for (int x = 0; x < width; ++x) {
        // A DIB stores blue, green, red; the JPEG writer is given red, green, blue.
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    }
    written = WriteJpegFromBuffer(path, rgb.data(), width, height, true, quality);
  }
  GlobalUnlock(dib);
  return written;
}

// ---- the page file ----

CString HtmlTitleText(CPlexarDoc& document) {
  // The drawing's own title wins. Otherwise the document's title is used without its last
  // extension, so "plan.v2.pxd" gives "plan.v2".
  CString title = document.GetDrawing()->GetTitle();
  if (!title.IsEmpty()) return title;
  title = document.GetTitle();
  const int dot = title.ReverseFind('.');
  return dot < 0 ? title : title.Left(dot);
}

// The format must hold exactly one %s. The value goes in as an argument, so a percent sign within
// it isn't taken for a format.
CString Formatted(const char* format, const CString& a) {
  CString text;
  text.Format(format, a.c_str());
  return text;
}

// What BuildHtmlPage needs for one page. It inserts the texts unchanged, so escaping and encoding
// must be done by whoever fills them in. The number counts exported pages from 1, not positions in
// the drawing.
struct HtmlPageValues {
  CString titleText;  // escaped
  CString pageName;   // escaped
  CString ownName;    // escaped
  CString picture;    // as referenced, encoded
  CString background;
  CString description;  // escaped
  CString areas;
  CString baseTitle;  // encoded
  CString extension;
  int number = 1;
  int count = 1;
  bool pageLinks = false;
};

// Only puts text together and touches no file. The picture comes first, then the navigation, then
// the image map that the picture refers to by name.
CString BuildHtmlPage(const HtmlPageValues& v) {
  CString page = "<HTML>\r\n<HEAD>\r\n";
  if (v.count == 1)
    page += Formatted("<TITLE>%s</TITLE>\r\n", v.titleText);
  else
    page += "<TITLE>" + v.titleText + ":" + v.pageName + "</TITLE>\r\n";
  page += LoadText(IDS_HTML_GENERATOR) + "\r\n";
  page += "<META NAME=\"Keywords\" content=\"" + v.titleText;
  if (!v.ownName.IsEmpty()) page += ", " + v.ownName;
  page += "\">\r\n";
  if (!v.description.IsEmpty()) page += "<META NAME=\"Description\" content=\"" + v.description + "\">\r\n";
  page += "</HEAD>\r\n";
  page += Formatted("<BODY BGCOLOR=\"#%s\" LEFTMARGIN=0 TOPMARGIN=0>\r\n", v.background);
  page += "<CENTER>\r\n";
  // Without areas the picture gets the title as its alternative text. With areas it points to the
  // map "PlexarMap", which is written near the end under the same condition; the two names must
  // stay equal.
  if (v.areas.IsEmpty()) {
    const CString alt = v.count == 1 ? v.titleText : v.titleText + ":" + v.pageName;
    page += "<IMG SRC=\"" + v.picture + "\" vspace =10 ALT=\"" + alt + "\" BORDER=\"0\">\r\n";
  } else {
    page += "<IMG SRC=\"" + v.picture + "\" vspace =10 USEMAP=\"#PlexarMap\" ALT=\"\" BORDER=\"0\">\r\n";
  }
  page += "</CENTER>\r\n";
  // The first page has no number in its file name. With base "map" and three pages, page 1 links
  // to map2.html, page 2 to map.html and map3.html, and page 3 back to map2.html. These names have
  // to agree with what HtmlPageName gives the files.
  if (v.pageLinks && v.count > 1) {
    const CString& b = v.baseTitle;
    const CString& e = v.extension;
    CString link;
    if (v.number == 1) {
      page += "<P>\r\n<HR>\r\n<BR>\r\n<CENTER>\r\n";
      link.Format("<A HREF=\"%s%d.html\"><IMG SRC=\"next.%s\" ALT=\"[Next]\"BORDER=\"0\">", b.c_str(), 2, e.c_str());
      page += link + "</A>\r\n</CENTER>\r\n";
    } else {
      page += "<P>\r\n<HR>\r\n<CENTER>\r\n";
      if (v.number == 2)
        link.Format("<A HREF=\"%s.html\"><IMG SRC=\"back.%s\" ALT=\"[Back]\"BORDER=\"0\">", b.c_str(), e.c_str());
      else
        link.Format("<A HREF=\"%s%d.html\"><IMG SRC=\"back.%s\" ALT=\"[Back]\"BORDER=\"0\">", b.c_str(), v.number - 1,
                    e.c_str());
      page += link + "</A>\r\n";
      if (v.number < v.count) {
        link.Format("<A HREF=\"%s%d.html\"><IMG SRC=\"next.%s\" ALT=\"[Next]\"BORDER=\"0\">", b.c_str(), v.number + 1,
                    e.c_str());
        page += link + "</A>\r\n";
      }
      page += "</CENTER>\r\n<BR>\r\n";
    }
  }
  if (!v.areas.IsEmpty()) page += "<MAP NAME=\"PlexarMap\">\r\n" + v.areas + "</MAP>\r\n";
  page += "</BODY>\r\n</HTML>\r\n";
  return page;
}

bool WriteWholeFile(const CString& path, const CString& content) {
  CSafeSaveFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error)) return false;
  // A write error arrives as an exception and is turned into false here, so callers have a single
  // way to see failure.
  try {
    file.Write(content.c_str(), static_cast<UINT>(content.GetLength()));
  } catch (CException&) {
    return false;
  }
  // Reached only when the whole content was written; a failed commit counts as a failed file too.
  return file.Commit(&error) != FALSE;
}

// The description and area text of a page: its top-level objects from the
// front one to the back one. The page is bound to a context of the document
// meanwhile, as for its picture: an object knows its layer is hidden only
// through one, and a document no window shows has none after the picture.
void CollectPageObjects(CPlexarDoc& document, CMapPage& page, const CString& baseTitle, CHtmlExportOptions& options,
                        CPictureExportRequest& request, CString& description, CString& areas) {
  CMapObject* root = page.GetRootGroup();
  if (root == nullptr) return;
  const CPictureExportPass pass(document, request);
  // WriteHtmlPages doesn't set origin or scale itself; they are taken from the request as the
  // picture's writer left it. This function must therefore run after the picture of the same page,
  // with the same request.
  const CDoublePoint origin(request.m_OriginX, request.m_OriginY);
  const CDoublePoint scale(request.m_ScaleX, request.m_ScaleY);
  // Members are stored back to front. Where areas of an image map overlap, a browser takes the
  // first one listed, so the front object has to be written first.
  for (int i = root->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* member = root->GetMember(i);
    if (member == nullptr) continue;
    // In mode 2 the picture is of selected objects, so the others add neither description nor
    // area.
    if (options.Mode == 2 && !pass.IsSelected(member)) continue;
    member->AppendDescription(description);
    if (options.ObjectHyperlinks != 0) member->WriteImageMapArea(areas, baseTitle, nullptr, options, origin, scale);
  }
}

void StepProgress(IProgressStepper* progress) {
  if (progress != nullptr) progress->StepIt();
}

// Must match the steps taken in WriteHtmlPages. Three JPEG pages give 4: one before the pages and
// one after each. A GIF leaves room for nine more steps a picture, so three pages give 31, or 41
// with the two navigation buttons. A single page takes 3 steps, or 12 as GIF.
int ProgressRange(int format, int pageCount, bool pageLinks) {
  if (pageCount == 1) return format == 0 ? 12 : 3;
  if (format != 0) return pageCount + 1;
  return pageLinks ? 10 * pageCount + 11 : 10 * pageCount + 1;
}

// Anything of that name counts, a file as well as a folder.
bool PathExists(const CString& path) {
  struct stat info {};
  return stat(PathToNative(static_cast<const char*>(path)).c_str(), &info) == 0;
}

// Names no two documents of one export share, compared without case.
CString UniqueExportTitle(const CString& wanted, const std::vector<CHtmlExportDocument>& documents) {
  auto taken = [&](const CString& title) {
    for (const CHtmlExportDocument& each : documents)
      if (each.ExportTitle.CompareNoCase(title) == 0) return true;
    return false;
  };
  CString title = wanted.IsEmpty() ? CString("map") : wanted;
  // Numbering starts at 2: if "Plan" is taken, "plan" becomes "plan_2", then "plan_3" if that is
  // taken as well.
  for (int n = 2; taken(title); ++n) title.Format("%s_%d", wanted.c_str(), n);
  return title;
}

// The record points to the document without owning it, so the document must stay open until the
// export is over.
CHtmlExportDocument DocumentRecord(CPlexarDoc& document, const CString& title) {
  CHtmlExportDocument record;
  record.PathName = document.GetPathName();
  for (int i = 0; i < document.GetDrawing()->GetPageCount(); ++i) record.PageNames.push_back(document.GetPageName(i));
  record.ExportTitle = title;
  record.Document = &document;
  return record;
}

// Puts the program's current folder back however the export ends.
class CHtmlFolderKeeper {
 public:
  CHtmlFolderKeeper() {
    char buffer[4096];
    // If the buffer is too small, the call returns the size needed and not the length written. The
    // folder then stays empty and the destructor changes nothing.
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer) m_folder = buffer;
  }
  ~CHtmlFolderKeeper() {
    if (!m_folder.IsEmpty()) SetCurrentDirectory(m_folder);
  }
  CHtmlFolderKeeper(const CHtmlFolderKeeper&) = delete;
  CHtmlFolderKeeper& operator=(const CHtmlFolderKeeper&) = delete;

 private:
  CString m_folder;
};

void ReportHtmlFailure(const CHtmlWriteFailure& failure) {
  // The user has already been told about this failure, so a second message is left out.
  if (failure.reported) return;
  CString text = LoadText(IDS_HTML_EXPORT_FAILED);
  text.Replace("%1", failure.file);
  ShowPrompt(text, LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// Asks for the page file; empty when the user cancelled.
CString AskHtmlTarget(CPlexarDoc& document) {
  CString proposed = document.GetTitle();
  for (const char* suffix : {".pxd", ".PXD"}) {
    const int at = proposed.Find(suffix);
    // The name is cut where the suffix starts, so "plan.pxd" is proposed as "plan".
    if (at >= 0) proposed = proposed.Left(at);
  }
  // Asks again until the user cancels or picks a file that isn't read-only; the refused name is
  // proposed again.
  for (;;) {
    const CString filter = LoadText(IDS_HTML_FILTER) + "|*.html||";
    CFileDialog dialog(FALSE, "HTML", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                       AfxGetMainWnd());
    // Kept in a variable because the dialog structure holds only a pointer to the text, which must
    // live until DoModal returns.
    const CString title = LoadText(AFX_IDS_SAVEFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return CString();
    const CString path = dialog.GetPathName();
    if (!CSafeSaveFile::IsReadOnly(path)) return path;
    ShowPrompt(LoadText(IDS_THE_FILE) + " " + path + " " + LoadText(IDS_IS_READ_ONLY), LoadText(IDS_SAVE_AS),
               MB_ICONEXCLAMATION);
    proposed = GetPathFileName(path);
  }
}

}  // namespace

CHtmlRememberedOptions& RememberedHtmlOptions() { return RememberedSlot(); }

void ResetRememberedHtmlOptionsForTesting() { RememberedSlot() = CHtmlRememberedOptions(); }

bool WriteBitmapAsIndexedImage(const CString& path, HBITMAP bitmap, IProgressStepper* progress) {
  HtmlDib dib(nullptr);
  {
    // The quantizer lives only in this block. Its result is copied to global memory first, and the
    // copy belongs to the holder outside.
    CColorQuantizer quantizer;
    if (quantizer.QuantizeBitmap(bitmap, progress) == nullptr) return false;
    dib.handle = quantizer.CopyDibToGlobal();
  }
  if (dib.handle == nullptr) return false;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib.handle));
  if (header == nullptr) return false;
  const int width = header->biWidth;
  const int height = header->biHeight;
  const DWORD colours = header->biClrUsed;
  bool written = false;
  CImageFile picture;
  // One byte a pixel can name no more than 256 colours, so a larger table is refused. So is a
  // height that isn't positive.
  if (width > 0 && height > 0 && colours <= 256 && picture.Create(width, height, 8, -1) != 0) {
    // The pixels follow the header and the colour table: with 256 colours they start at 40 + 1024
    // = 1064 bytes.
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    BYTE* rows = picture.GetBits();
    const int pitch = picture.GetStride();
    // A row of the picture must have room for width bytes, or copying one row would run into the
    // next.
    if (rows != nullptr && pitch >= width) {
      for (int r = 0; r < height; ++r)
        std::memcpy(rows + static_cast<std::size_t>(r) * static_cast<std::size_t>(pitch),
                    bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(width), static_cast<std::size_t>(width));
      const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER));
      std::vector<BYTE> triples;
      for (DWORD i = 0; i < colours; ++i) {
        // The table entries hold blue first and a fourth, unused byte; SetPalette is given three
        // bytes a colour, red first.
        triples.push_back(table[i].rgbRed);
        triples.push_back(table[i].rgbGreen);
        triples.push_back(table[i].rgbBlue);
      }
      picture.SetPalette(static_cast<int>(colours), triples.data());
      written = picture.Save(path, CImageFile::kFormatNone) != 0;
    }
  }
  // Unlocked here, before the holder frees the block on return.
  GlobalUnlock(dib.handle);
  return written;
}

bool WriteBitmapInFormat(const CString& path, HBITMAP bitmap, int format, int quality, IProgressStepper* progress) {
  if (bitmap == nullptr) return false;
  // Any format other than 1 and 2 is written as an indexed image, which ignores the quality.
  if (format != 1 && format != 2) return WriteBitmapAsIndexedImage(path, bitmap, progress);
  // Asks for 24 bits because WriteDibAsJpeg accepts no other depth.
  HtmlDib dib(BitmapToDibEx(bitmap, 0, 24, nullptr));
  if (dib.handle == nullptr) return false;
  if (format == 1) return WriteDibAsJpeg(path, dib.handle, quality);
  return WritePngFile(dib.handle, path);
}

// Writes one document: the navigation buttons if needed, then for each page its picture and its
// HTML file. The pages come from options.PagePositions, and the names written are added to
// options.FilesWritten, which grows from document to document. The first failure ends the work,
// and files written before it stay on disk.
bool WriteHtmlPages(IExportServices& services, CPlexarDoc& document, const CString& target, const CString& title,
                    CHtmlExportOptions& options, CHtmlWriteFailure* failure) {
  // Lets each failing step record its file and return false in one expression; a caller that
  // passes no failure record just gets the false.
  auto fail = [&](const CString& file, bool reported = false) {
    if (failure != nullptr) {
      failure->file = file;
      failure->reported = reported;
    }
    return false;
  };
  const int pageCount = static_cast<int>(options.PagePositions.size());
  if (pageCount == 0) return true;
  const CString extension = HtmlPictureExtension(options.PictureFormat);
  const int format = options.PictureFormat == 1 || options.PictureFormat == 2 ? options.PictureFormat : 0;
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(nullptr);
  if (progress) {
    progress->SetText(LoadText(IDS_CONVERTING));
    progress->SetRange(0, ProgressRange(format, pageCount, options.PageLinks != 0));
  }
  // One request serves all pages; only its page is changed in the loop.
  CPictureExportRequest request;
  request.m_Mode = options.Mode;
  request.m_OriginalSize = options.OriginalSize;
  request.m_BitCount = 24;
  request.m_Width = options.Width;
  request.m_Height = options.Height;
  request.m_Zoom = options.Zoom;
  request.m_Background = options.Background;

  // A document that was never saved has no path, and so no current folder.
  options.CurrentFolder = document.GetPathName().IsEmpty() ? CString() : GetParentPath(document.GetPathName());
  const CString basePath = HtmlBaseOf(target);
  const CString baseTitle = HtmlBaseOf(title);
  const CString folder = GetParentPath(basePath);
  // Buttons are needed only when there is another page to go to. Each document writes its own
  // pair, in the folder of its pages.
  const bool navigation = pageCount > 1 && options.PageLinks != 0;
  if (pageCount == 1) StepProgress(progress.get());
  if (navigation) {
    for (UINT id : {static_cast<UINT>(IDB_HTML_BACK), static_cast<UINT>(IDB_HTML_NEXT)}) {
      const CString name = CString(id == IDB_HTML_BACK ? "back." : "next.") + extension;
      const CString path = PathCombine(folder, name);
      CBitmap button;
      // A button that can't be loaded or written stops the export before any page of this document
      // exists.
      if (!button.LoadBitmap(id) || !WriteBitmapInFormat(path, button, format, 100, progress.get())) return fail(path);
    }
  }
  // Either this step or the one for a single page above is taken, never both; ProgressRange counts
  // on it.
  if (pageCount > 1) StepProgress(progress.get());

  HtmlPageValues values;
  // These values are the same for every page, so they are set once before the loop.
  values.titleText = EscapeHtmlAttribute(HtmlTitleText(document));
  values.background = ColorToHex(options.Background);
  // Encoded for use in links only. The files themselves are named from the plain baseTitle.
  values.baseTitle = PercentEncodeFileName(baseTitle);
  values.extension = extension;
  values.count = pageCount;
  values.pageLinks = options.PageLinks != 0;
  CDrawing* drawing = document.GetDrawing();
  for (int k = 1; k <= pageCount; ++k) {
    // Positions count from 0 and k from 1. With positions 0 and 2, the drawing's third page is
    // exported as number 2, which keeps the links without gaps.
    const int position = options.PagePositions[static_cast<std::size_t>(k - 1)];
    // A position outside the drawing gives no page and fails the export under the picture's name.
    CMapPage* page = position >= 0 && position < drawing->GetPageCount() ? drawing->GetPage(position) : nullptr;
    const CString picturePath = HtmlPictureName(basePath, k, format);
    if (page == nullptr) return fail(picturePath);
    request.m_pPage = page;
    // The picture writers tell the user themselves why a picture failed.
    BOOL drawn = FALSE;
    if (format == 1)
      drawn = services.ExportJpeg(document, picturePath, request, options.JpegQuality);
    else if (format == 2)
      drawn = services.ExportPng(document, picturePath, request);
    else
      drawn = services.ExportGif(document, picturePath, request, progress.get(), &request.m_Background);
    // Marked as reported, so that ReportHtmlFailure stays silent.
    if (!drawn) return fail(picturePath, true);
    if (pageCount == 1) StepProgress(progress.get());
    const CString pagePath = HtmlPageName(basePath, k);
    const CString picture = HtmlPictureName(baseTitle, k, format);
    // The page is listed with its full path but the picture by name alone; ExportHtml adds the
    // folder to bare names when it shows the list.
    options.FilesWritten.push_back(pagePath);
    options.FilesWritten.push_back(picture);

    values.number = k;
    values.pageName = EscapeHtmlAttribute(document.GetPageName(position));
    values.ownName = EscapeHtmlAttribute(page->GetName());
    values.picture = PercentEncodeFileName(picture);
    // The values are reused from page to page, and areas are appended to. Without clearing, a page
    // would also carry the areas of the pages before it.
    values.description.Empty();
    values.areas.Empty();
    CString description;
    CollectPageObjects(document, *page, baseTitle, options, request, description, values.areas);
    // Escaped only after all objects have added their text, so nothing is escaped twice.
    values.description = EscapeHtmlAttribute(description);
    if (!WriteWholeFile(pagePath, BuildHtmlPage(values))) return fail(pagePath);
    StepProgress(progress.get());
  }
  // The buttons are listed after the pages, which puts no picture of them ahead of the first page
  // in the result.
  if (navigation) {
    options.FilesWritten.push_back("back." + extension);
    options.FilesWritten.push_back("next." + extension);
  }
  return true;
}

// Gives 0 when the link was written, -1 when the target isn't an absolute native path and -2 when
// the file couldn't be written. The absolute path is needed for the file URL.
long CreateShellLink(const CString& target, const CString& linkPath, const CString& description) {
  const std::string nativeTarget = PathToNative(static_cast<const char*>(target));
  if (nativeTarget.empty() || nativeTarget[0] != '/') return -1;
  const std::string entry = DesktopLinkEntry(static_cast<const char*>(description), FileUrlOfNativePath(nativeTarget));
  return WriteWholeFile(linkPath, CString(entry)) ? 0 : -2;
}

BOOL CHtmlExportServices::ExportHtml(CPlexarDoc& document, LPCTSTR path) {
  // Declared first, so every return below restores the folder, including those after
  // SetCurrentDirectory.
  CHtmlFolderKeeper keptFolder;
  // A given path only replaces the file question; the options dialog is still shown.
  CString target = path != nullptr ? CString(path) : AskHtmlTarget(document);
  if (target.IsEmpty()) return FALSE;
  CString extension = GetPathExtension(target);
  extension.MakeUpper();
  if (extension != "HTML" && extension != "HTM") return FALSE;
  // A name without a folder is taken from the program's current folder.
  if (!PathIsAbsolute(target)) {
    // Must be done before the current folder is changed below, or the name would be resolved
    // against the output folder.
    char current[4096];
    const DWORD length = GetCurrentDirectory(sizeof current, current);
    if (length > 0 && length < sizeof current) target = PathCombine(current, target);
  }

  CWaitCursor wait;
  std::unique_ptr<CHtmlPropDialog> dialog = CreateDialogOnHeap<CHtmlPropDialog>(AfxGetMainWnd());
  if (!dialog) {
    ShowOutOfMemoryMessage();
    return FALSE;
  }
  CHtmlRememberedOptions& remembered = RememberedHtmlOptions();
  // A document with its own background shows that colour instead of the remembered one. It isn't
  // remembered afterwards, so one document's colour doesn't become the default of others.
  const bool ownBackground = document.m_DefaultBackground == FALSE;
  dialog->m_PictureFormat = remembered.PictureFormat;
  dialog->m_Quality = remembered.Quality;
  dialog->m_Mode = remembered.Mode;
  dialog->m_UseZoom = remembered.UseZoom;
  dialog->m_OriginalSize = remembered.OriginalSize;
  dialog->m_Width = remembered.Width;
  dialog->m_Height = remembered.Height;
  dialog->m_Background = ownBackground ? document.m_BackgroundColor : remembered.Background;
  dialog->m_ObjectHyperlinks = remembered.ObjectHyperlinks;
  dialog->m_PageLinks = remembered.PageLinks;
  dialog->m_LinkedDocuments = remembered.LinkedDocuments;
  dialog->m_CreateFolder = remembered.CreateFolder;
  const int pageCount = document.GetDrawing()->GetPageCount();
  // Names are added in page order, so a position in the dialog's list is also the page's position
  // in the drawing.
  for (int i = 0; i < pageCount; ++i) dialog->m_PageNames.push_back(document.GetPageName(i));
  // The dialog writes the selected positions through a plain pointer, so this array must outlive
  // DoModal and have an entry for each page. It has at least one entry even if there are no pages.
  std::vector<int> pageIndexes(static_cast<std::size_t>(pageCount > 0 ? pageCount : 1), 0);
  dialog->m_pPageIndexes = pageIndexes.data();
  if (dialog->DoModal() != IDOK) return FALSE;

  CHtmlExportOptions options;
  options.Mode = dialog->m_Mode;
  options.OriginalSize = dialog->m_OriginalSize;
  options.Width = dialog->m_Width;
  options.Height = dialog->m_Height;
  // The zoom stays 1.0 unless it was asked for and the document has an active page context to
  // supply it.
  options.Zoom = 1.0;
  if (dialog->m_UseZoom != 0)
    if (CPageContext* context = document.GetActivePageContext()) options.Zoom = context->GetZoom();
  options.Background = dialog->m_Background;
  options.PictureFormat = dialog->m_PictureFormat;
  options.JpegQuality = dialog->m_Quality;
  options.ObjectHyperlinks = dialog->m_ObjectHyperlinks;
  options.PageLinks = dialog->m_PageLinks;
  options.ConvertDocumentLinks = dialog->m_LinkedDocuments != 0;
  options.CreateFolder = dialog->m_CreateFolder;
  const int selectedCount = std::min(dialog->m_SelectedPageCount, pageCount);
  // Only the first selectedCount entries were filled by the dialog: 0, 2, 0 with a count of 2
  // becomes 0, 2.
  options.PagePositions.assign(pageIndexes.begin(), pageIndexes.begin() + std::max(selectedCount, 0));
  // Remembered as soon as the dialog is confirmed, so the choices survive an export that fails
  // later.
  remembered.PictureFormat = dialog->m_PictureFormat;
  remembered.Quality = dialog->m_Quality;
  remembered.Mode = dialog->m_Mode;
  remembered.UseZoom = dialog->m_UseZoom;
  remembered.OriginalSize = dialog->m_OriginalSize;
  remembered.Width = dialog->m_Width;
  remembered.Height = dialog->m_Height;
  if (!ownBackground) remembered.Background = dialog->m_Background;
  remembered.ObjectHyperlinks = dialog->m_ObjectHyperlinks;
  remembered.PageLinks = dialog->m_PageLinks;
  remembered.LinkedDocuments = dialog->m_LinkedDocuments;
  remembered.CreateFolder = dialog->m_CreateFolder;
  dialog.reset();

  // Step 5: the output folder, a new one beside the target when asked.
  const CString originalTarget = target;
  CString outputFolder = GetParentPath(target);
  CString folderName;
  if (options.CreateFolder != 0) {
    const CString title = GetPathTitle(target);
    CString candidate = PathCombine(outputFolder, title);
    CString suffix;
    // Looks for a free name: if "map" exists, "map1" is tried, then "map2". Existing folders are
    // never written into this way.
    for (int n = 1; PathExists(candidate); ++n) {
      suffix.Format("%d", n);
      candidate = PathCombine(outputFolder, title + suffix);
    }
    // The page keeps the plain title, as in map1/map.html. If the folder can't be made, the export
    // goes to the original place, and the empty folderName later leaves out the desktop link.
    if (CreateDirectoryTree(candidate)) {
      target = PathCombine(candidate, title + ".html");
      outputFolder = candidate;
      folderName = title + suffix;
    }
  }
  SetCurrentDirectory(outputFolder);

  // Step 6: the documents of the export.
  const CString firstTitle = HtmlBaseOf(GetPathTitle(target));
  options.Documents.push_back(DocumentRecord(document, firstTitle));
  // Saved because the loop over linked documents overwrites PagePositions; it is put back
  // afterwards.
  options.FirstDocumentPagePositions = options.PagePositions;
  CLinkCollection linked;
  if (options.ConvertDocumentLinks) {
    linked.mode = options.Mode;
    linked.pageIndexes = options.PagePositions;
    document.CollectLinkedDocuments(linked);
    // Entry 0 is passed over throughout, so there is something to ask about only from the second
    // entry on.
    if (linked.documents.size() > 1) {
      CString list;
      for (std::size_t d = 1; d < linked.documents.size(); ++d) list += linked.documents[d]->GetPathName() + "\n";
      CString question = LoadText(IDS_HTML_LINKED_DOCUMENTS);
      question.Replace("%1", list);
      if (ShowPrompt(question, LoadText(AFX_IDS_APP_TITLE), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        for (std::size_t d = 1; d < linked.documents.size(); ++d) {
          CPlexarDoc* each = linked.documents[d];
          // Each record is added before the next title is chosen, so two linked documents with the
          // same file name also get different titles.
          options.Documents.push_back(
              DocumentRecord(*each, UniqueExportTitle(GetPathTitle(each->GetPathName()), options.Documents)));
        }
      }
    }
  }

  // Steps 7 to 9: the pages of every document.
  CHtmlWriteFailure failed;
  bool complete = WriteHtmlPages(*this, document, target, GetPathTitle(target), options, &failed);
  const int firstPageCount = static_cast<int>(options.FirstDocumentPagePositions.size());
  for (std::size_t d = 1; complete && d < options.Documents.size(); ++d) {
    CHtmlExportDocument& record = options.Documents[d];
    CPlexarDoc& each = *record.Document;
    // Page choice, selection and fitted size belong to the first document only. A linked document
    // is written with all its pages, all objects and original size.
    options.Mode = 1;
    options.OriginalSize = 1;
    options.PagePositions.clear();
    for (int i = 0; i < each.GetDrawing()->GetPageCount(); ++i) options.PagePositions.push_back(i);
    // With a single page the dialog disables the page links, so the user had no say about them.
    // They are turned on for a linked document that has several pages.
    if (firstPageCount <= 1 && each.GetDrawing()->GetPageCount() > 1) options.PageLinks = 1;
    complete =
        WriteHtmlPages(*this, each, PathCombine(outputFolder, record.ExportTitle), record.ExportTitle, options, &failed);
  }
  options.PagePositions = options.FirstDocumentPagePositions;
  if (!complete) {
    ReportHtmlFailure(failed);
    return FALSE;
  }

  // Step 10: the desktop link beside the new folder.
  if (options.CreateFolder != 0 && !folderName.IsEmpty()) {
    const CString linkPath = originalTarget + ".desktop";
    // A link that can't be written doesn't fail the export; it is just missing from the list. For
    // out/map.html it is out/map.html.desktop and points to the page in the new folder.
    if (CreateShellLink(target, linkPath, target) >= 0) options.FilesWritten.push_back(linkPath);
  }

  // Step 11: what was written.
  if (std::unique_ptr<CSaveHtmlDialog> result = CreateDialogOnHeap<CSaveHtmlDialog>(AfxGetMainWnd())) {
    result->SetFolderName(folderName);
    const CString folder = GetParentPath(target);
    CString text;
    for (std::size_t i = 0; i < options.FilesWritten.size(); ++i) {
      // The separator goes between entries, not after the last. CSaveHtmlDialog reads this text as
      // one file per line.
      if (i != 0) text += "\r\n";
      const CString& file = options.FilesWritten[i];
      text += PathIsAbsolute(file) ? file : PathCombine(folder, file);
    }
    result->m_FileText = text;
    result->DoModal();
  }
  return TRUE;
}
