/*
 * Lists library files in a combo, shows the current one's images in a grid and keeps a single
 * chosen picture with its preview bitmap. Attach reads the sets and selects the first; after that
 * SelectSet leads to TakeImage, which clones the grid's image and redraws the preview, while a
 * picture file comes in through LoadPictureFile. Combo entries and m_Sets share one index, which
 * m_CurrentSet holds. Fonts travel separately: m_pPendingFonts points into a set until
 * MergePendingFonts hands them to the document. Detach writes the custom paths back, and
 * TakePicture gives the picture away.
 */
#include "dialogs/CentralThemePicker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/controls/CFileDialogWithPreview.h"
#include "app/controls/CFilePreviewStatic.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CellStates.h"
#include "dialogs/CurrentFolderKeeper.h"
#include "dialogs/CustomLibraryList.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "export/page/CExportPageContext.h"
#include "export/page/ObjectIcon.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibFileIo.h"
#include "export/raster/DibUtils.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/picture/PictureFrame.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

constexpr int kPickerSetCombo = 1279;
constexpr int kPickerGrid = 1230;
constexpr int kPickerPreview = 1231;

// Whether the file at a stored path can be opened for reading.
bool PickerCanRead(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  file.Close();
  return true;
}

// A library read from path, and whether it loaded.
std::unique_ptr<CShapeLibrary> PickerLoadSet(const CString& path, bool* loaded) {
  // The library comes back even when loading failed or threw, because Rules::Page lists such a set
  // too.
  auto library = std::make_unique<CShapeLibrary>();
  int result = 0;
  try {
    result = library->LoadFromFile(path);
  } catch (CException& e) {
    e.Delete();
  }
  *loaded = result != 0;
  return library;
}

CMapObject* PickerClone(const CMapObject* object) {
  if (object == nullptr) return nullptr;
  try {
    return object->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// The packed DIB of a TIFF, PNG or TARGA file; null when it cannot be read.
void PickerScreenResolution(double* x, double* y) {
  // A null window asks for the whole screen's DC. 96 replaces a missing DC or a value of zero or
  // less, so callers can divide by the result.
  HDC screen = ::GetDC(nullptr);
  *x = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  *y = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  if (*x <= 0) *x = 96;
  if (*y <= 0) *y = 96;
}

// The picture object of a file, bound to context; null when the file does
// not read. Reader exceptions pass to the caller.
std::unique_ptr<CMapObject> PickerMakePicture(const CString& path, int kind, CPageContext* context) {
  // The numbers are those PictureKindOf returns. Each case binds the context before it loads or
  // sizes the picture, and the caller has to unbind it before that context goes.
  switch (kind) {
    case 1: {
      auto picture = std::make_unique<CRasterPictureObject>();
      picture->SetPageContext(context);
      picture->LoadBmpFile(path, 0, 0);
      return picture;
    }
    case 2:
    case 3: {
      auto picture = std::make_unique<CVectorPictureObject>();
      picture->SetPageContext(context);
      const int loaded = kind == 2 ? picture->LoadWmfFile(path) : picture->LoadEmfFile(path);
      if (loaded == 0) return nullptr;
      return picture;
    }
    case 4: {
      CImageFile image(path, CImageFile::FormatFromFileName(path));
      if (image.IsValid() == 0) return nullptr;
      std::unique_ptr<CBitmap> bitmap(image.CreateBitmap());
      if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return nullptr;
      auto picture = std::make_unique<CRasterPictureObject>();
      picture->SetPageContext(context);
      picture->SetLayer(0, false, false);
      picture->AttachBitmap(bitmap.get(), nullptr, 0, 0);
      // JPEG and GIF pictures come in at half their natural size.
      double dpiX = 96;
      double dpiY = 96;
      PickerScreenResolution(&dpiX, &dpiY);
      const CDoublePoint pin(0, 0);
      // 254 tenths of a millimetre make an inch: an image 960 pixels wide at 96 dpi gives 960 *
      // 0.5 / 96 * 254 = 1270, or 127 mm.
      PictureFrame::ApplyNaturalSize(*picture, image.GetWidth() * 0.5 / dpiX * 254.0,
                                     image.GetHeight() * 0.5 / dpiY * 254.0, &pin);
      return picture;
    }
    case 8:
    case 9:
    case 10: {
      HGLOBAL dib = ReadRasterFileOfKind(path, kind);
      if (dib == nullptr) return nullptr;
      HBITMAP bitmap = DibToBitmap(dib);
      GlobalFree(dib);
      if (bitmap == nullptr) return nullptr;
      auto picture = std::make_unique<CRasterPictureObject>();
      picture->SetPageContext(context);
      picture->SetLayer(0, false, false);
      picture->SetBitmap(bitmap, nullptr, 0, 0, TRUE);
      return picture;
    }
    default: return nullptr;
  }
}

}  // namespace

CCentralThemePicker::CCentralThemePicker(Rules rules) : m_Rules(rules) {}

CCentralThemePicker::~CCentralThemePicker() {
  // The pane must stop showing the bitmap before DeleteObject takes it away; after Detach it has
  // no window and only the delete is left.
  if (m_Preview.GetSafeHwnd() != nullptr) m_Preview.SetPicture(static_cast<HBITMAP>(nullptr));
  if (m_PreviewBitmap != nullptr) ::DeleteObject(m_PreviewBitmap);
}

void CCentralThemePicker::Attach(CWnd* owner) {
  m_pOwner = owner;
  // An owner's dialog may lack the grid or the preview; the member then stays without a window,
  // which is why later uses test GetSafeHwnd first.
  if (::GetDlgItem(owner->m_hWnd, kPickerGrid) != nullptr) m_Grid.SubclassDlgItem(kPickerGrid, owner);
  if (::GetDlgItem(owner->m_hWnd, kPickerPreview) != nullptr) m_Preview.SubclassDlgItem(kPickerPreview, owner);
  LoadSets();
  if (!m_Sets.empty()) SelectSet(0);
}

void CCentralThemePicker::Detach() {
  // Paths whose files were gone at load time drop out of the stored list here. Clearing the flag
  // keeps a second Detach from writing again.
  if (m_SetsRead) custom_libraries::Write(m_CustomPaths);
  m_SetsRead = false;
  if (m_Grid.GetSafeHwnd() != nullptr) {
    m_Grid.SetImageList(nullptr);
    m_Grid.UnsubclassWindow();
  }
  if (m_Preview.GetSafeHwnd() != nullptr) {
    m_Preview.SetPicture(static_cast<HBITMAP>(nullptr));
    m_Preview.UnsubclassWindow();
  }
  m_pOwner = nullptr;
}

// Each call has to be paired with a push_back to m_Sets in the same order, since the combo's index
// is used directly as the set's index; a sorting combo would break that.
void CCentralThemePicker::ListSet(const CShapeLibrary& library) {
  if (m_pOwner == nullptr) return;
  ::SendMessage(::GetDlgItem(m_pOwner->m_hWnd, kPickerSetCombo), CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(library.m_Title)));
}

void CCentralThemePicker::LoadSets() {
  CString folder = PathFromNative(AfxGetModuleFolder().c_str());
  // Trailing separators go because the set's name below brings its own; at least one character is
  // kept.
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  // The numbered sets run from 0 up to the first one missing.
  for (int i = 0;; ++i) {
    CString name;
    name.Format("\\ZuduDaze\\%d.pxl", i);
    const CString path = folder + name;
    // With 0.pxl and 1.pxl readable and 2.pxl missing, a 3.pxl is not looked for. A file that
    // opens but does not load is skipped by the chooser without ending the run.
    if (!PickerCanRead(path)) break;
    bool loaded = false;
    auto library = PickerLoadSet(path, &loaded);
    if (!loaded && m_Rules == Rules::Chooser) continue;
    ListSet(*library);
    m_Sets.push_back(Set{std::move(library), -1});
  }
  // A stored set that is gone now leaves the list; one that is there but
  // does not load stays stored for the chooser, without a set.
  for (const CString& path : custom_libraries::Read()) {
    if (!PickerCanRead(path)) continue;
    m_CustomPaths.push_back(path);
    bool loaded = false;
    auto library = PickerLoadSet(path, &loaded);
    if (!loaded && m_Rules == Rules::Chooser) continue;
    ListSet(*library);
    // customPath indexes m_CustomPaths, not m_Sets. If the chooser reads paths A, B and C and B
    // does not load, all three paths stay and the two sets get 0 and 2.
    m_Sets.push_back(Set{std::move(library), static_cast<int>(m_CustomPaths.size()) - 1});
  }
  m_SetsRead = true;
}

int CCentralThemePicker::GetNumberedSetCount() const {
  return static_cast<int>(std::count_if(m_Sets.begin(), m_Sets.end(), [](const Set& s) { return s.customPath < 0; }));
}

bool CCentralThemePicker::IsCustomSet(int index) const {
  return index >= 0 && index < GetSetCount() && m_Sets[static_cast<size_t>(index)].customPath >= 0;
}

CShapeLibrary* CCentralThemePicker::GetSet(int index) const {
  return index >= 0 && index < GetSetCount() ? m_Sets[static_cast<size_t>(index)].library.get() : nullptr;
}

void CCentralThemePicker::SelectSet(int index) {
  HWND combo = m_pOwner != nullptr ? ::GetDlgItem(m_pOwner->m_hWnd, kPickerSetCombo) : nullptr;
  // CB_GETCURSEL's -1 lands here too when the combo has no choice. The picture and its preview are
  // left as they are.
  if (index < 0 || index >= GetSetCount()) {
    m_CurrentSet = -1;
    m_ChosenImage = -1;
    if (m_Grid.GetSafeHwnd() != nullptr) {
      m_Grid.SetImageList(nullptr);
      m_Grid.Invalidate(FALSE);
    }
    if (combo != nullptr) ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  m_CurrentSet = index;
  if (m_Grid.GetSafeHwnd() != nullptr) m_Grid.SetImageList(&GetSet(index)->m_ItemImages);
  // Forgetting the old cell makes TakeImage accept the same cell number in the new set; otherwise
  // cell 3 of one set would pass for cell 3 of the next.
  m_ChosenImage = -1;
  TakeImage();
  if (combo != nullptr) ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (m_Grid.GetSafeHwnd() != nullptr) m_Grid.Invalidate(FALSE);
}

void CCentralThemePicker::OnSetChange() {
  if (m_pOwner == nullptr) return;
  SelectSet(static_cast<int>(::SendMessage(::GetDlgItem(m_pOwner->m_hWnd, kPickerSetCombo), CB_GETCURSEL, 0, 0)));
}

void CCentralThemePicker::TakeImage() {
  CShapeLibrary* set = GetSet(m_CurrentSet);
  if (set == nullptr) return;
  const int cell = m_Grid.GetSelection();
  if (cell == m_ChosenImage) return;
  // A cell index left from a larger set names no item of this one; a set
  // without items gives no picture.
  CLibraryItem* item = cell >= 0 && cell < set->GetItemCount() ? set->GetItem(cell) : nullptr;
  // Returns before anything is changed, so picture, pending fonts and preview remain from the
  // earlier choice.
  if (item == nullptr || item->GetObject() == nullptr) return;
  m_ChosenImage = cell;
  m_pPicture.reset(PickerClone(item->GetObject()));
  // This points into the library itself, so the set has to outlive it: RemoveCurrentSet retires
  // such a set instead of deleting it.
  m_pPendingFonts = &set->m_FontTable;
  if (m_Rules == Rules::Page) MergePendingFonts();
  RenderPreview();
}

void CCentralThemePicker::AddSets() {
  CCurrentFolderKeeper keeper;
  const CString filter = LoadText(IDS_FILTER_LIBRARIES) + "|*.pxl|";
  CFileDialog dialog(TRUE, "pxl", "*.pxl", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter,
                     AfxGetMainWnd());
  CString folder;
  if (CWinApp* app = AfxGetApp()) folder = app->GetProfileString("Default values", "PathLibrary");
  // The dialog structure keeps only a pointer to the text, so folder has to live until DoModal
  // returns.
  if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  int added = -1;
  POSITION position = dialog.GetStartPosition();
  while (position != nullptr) {
    const CString path = dialog.GetNextPathName(position);
    bool loaded = false;
    auto library = PickerLoadSet(path, &loaded);
    // The library has told the user why it did not load.
    if (!loaded) {
      // Files already added in this round stay, and the last of them is selected below.
      if (m_Rules == Rules::Chooser) break;
      continue;
    }
    ListSet(*library);
    m_CustomPaths.push_back(path);
    m_Sets.push_back(Set{std::move(library), static_cast<int>(m_CustomPaths.size()) - 1});
    added = GetSetCount() - 1;
  }
  if (added >= 0) SelectSet(added);
}

void CCentralThemePicker::RemoveCurrentSet() {
  // Numbered sets cannot be removed here; -1 for no current set fails the test as well.
  if (!IsCustomSet(m_CurrentSet)) return;
  // The picture of a set that goes still needs the set's font table when
  // it is handed over.
  if (m_pPendingFonts == &GetSet(m_CurrentSet)->m_FontTable)
    m_RetiredSets.push_back(std::move(m_Sets[static_cast<size_t>(m_CurrentSet)].library));
  const int removed = m_CurrentSet;
  // The entry's own path, whatever sets before it failed to load.
  const int path = m_Sets[static_cast<size_t>(removed)].customPath;
  if (path < static_cast<int>(m_CustomPaths.size())) m_CustomPaths.erase(m_CustomPaths.begin() + path);
  // Later entries move down with the erased path: with paths 0, 1 and 2, removing 1 turns 2 into
  // 1. Numbered sets hold -1 and so are never above path.
  for (Set& set : m_Sets)
    if (set.customPath > path) --set.customPath;
  // The grid shows the set's icons until it is given others.
  if (m_Grid.GetSafeHwnd() != nullptr) m_Grid.SetImageList(nullptr);
  m_Sets.erase(m_Sets.begin() + removed);
  m_CurrentSet = -1;
  if (m_pOwner != nullptr)
    ::SendMessage(::GetDlgItem(m_pOwner->m_hWnd, kPickerSetCombo), CB_DELETESTRING, static_cast<WPARAM>(removed), 0);
  // The set before it, or the first; none when no set is left.
  SelectSet(m_Sets.empty() ? -1 : std::max(removed - 1, 0));
}

int CCentralThemePicker::PictureKindOf(const CString& path) {
  CString extension = PathExtension(path);
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  extension.MakeUpper();
  struct Entry {
    const char* extension;
    int kind;
  };
  static constexpr Entry kKinds[] = {{"BMP", 1}, {"JPG", 4}, {"GIF", 4},  {"WMF", 2},  {"EMF", 3},
                                     {"TIF", 8}, {"TIFF", 8}, {"PNG", 9}, {"TGA", 10}};
  for (const Entry& entry : kKinds)
    if (extension == entry.extension) return entry.kind;
  return 0;
}

CString CCentralThemePicker::PictureFilter() {
  CString filter = LoadText(IDS_FILTER_ALL_SUPPORTED) + "|*.bmp;*.jpg;*.wmf;*.emf" + ";*.gif" +
                   ";*.tif;*.tiff;*.png;*.tga" + "|";
  filter += PictureFilterPairs({PictureFilter::Bmp, PictureFilter::Wmf, PictureFilter::Emf, PictureFilter::Jpg, PictureFilter::Gif, PictureFilter::Tif, PictureFilter::Png, PictureFilter::Tga});
  filter += "|";
  return filter;
}

void CCentralThemePicker::PictureFromFile() {
  CCurrentFolderKeeper keeper;
  CFileDialogWithPreview dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, PictureFilter(),
                                m_pOwner);
  dialog.SetTemplate(CFileDialogWithPreview::kTemplateId, CFileDialogWithPreview::kTemplateId);
  dialog.m_mask |= CFilePreviewStatic::kKindTiff | CFilePreviewStatic::kKindTga;
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  const int kind = PictureKindOf(path);
  // This test comes before the load, so an unknown extension leaves the current picture alone,
  // whereas a failed load clears it.
  if (kind == 0) {
    ShowPrompt(LoadText(IDS_CANNOT_OPEN_FILE) + " " + path + ".", LoadText(IDS_INSERT_PICTURE),
               MB_ICONWARNING | MB_OK);
    return;
  }
  LoadPictureFile(path, kind);
  RenderPreview();
}

bool CCentralThemePicker::LoadPictureFile(const CString& path, int kind) {
  m_pPicture.reset();
  m_pPendingFonts = nullptr;
  // A picture from a file is none of the set's images: the grid's image can
  // be taken again.
  m_ChosenImage = -1;
  // Declared outside the block so that it outlives the scratch drawing and context, to which it is
  // bound only while loading.
  std::unique_ptr<CMapObject> made;
  {
    CWaitCursor wait;
    CDrawing drawing;
    drawing.ResetPalette();
    cell_states::SetUnlessGuarded(*drawing.GetScaleCell(), 1.0);
    CExportPageContext context;
    context.SetDrawing(&drawing);
    context.UpdateScale();
    try {
      // Whatever a reader throws ends up as a null picture, and so in the same message as a file
      // that does not read.
      made = PickerMakePicture(path, kind, &context);
    } catch (CException& e) {
      e.Delete();
      made.reset();
    } catch (...) {
      made.reset();
    }
    // Never left bound to the scratch context that goes now.
    if (made != nullptr) made->SetPageContext(nullptr);
  }
  if (made == nullptr) {
    ShowPrompt(LoadText(IDS_PICTURE_CORRUPTED), CString(), MB_ICONEXCLAMATION);
    return false;
  }
  m_pPicture = std::move(made);
  return true;
}

// Measures the object's bounds at zoom 1, then draws them into a memory bitmap of that size. The
// caller owns the returned bitmap; for sides too large to convert, *size is (-1, -1).
HBITMAP CCentralThemePicker::DrawPreviewBitmap(CMapObject& object, CSize* size) {
  *size = CSize(0, 0);
  CLoneObjectContext lone(object);
  CExportPageContext& context = lone.Context();
  const CDoublePoint corner1 = *object.GetBoundsCorner1();
  const CDoublePoint corner2 = *object.GetBoundsCorner2();

  // The natural size at zoom 1.
  context.SetZoom(1.0);
  context.UpdateScale();
  CDoublePoint extent(std::fabs(corner2.x - corner1.x), std::fabs(corner2.y - corner1.y));
  context.PageToDeviceSize(extent);
  const double w = std::fabs(extent.x);
  const double h = std::fabs(extent.y);
  // Sides beyond any screen are no preview; they are not turned into ints.
  constexpr double kLargestSide = 1e8;
  // Written as !(w < limit) so that a NaN side is turned away as well, which w >= limit would let
  // through.
  if (!(w < kLargestSide) || !(h < kLargestSide)) {
    *size = CSize(-1, -1);
    return nullptr;
  }
  // Rounds to the nearest pixel and adds one: 99.6 gives 100 + 1 = 101, and a flat object of
  // height 0 still gets one row.
  const int width = static_cast<int>(w + 0.5) + 1;
  const int height = static_cast<int>(h + 0.5) + 1;
  *size = CSize(width, height);
  // 1000 by 1999 is 1,999,000 pixels and passes; 1000 by 2000 reaches the limit of 2,000,000 and
  // does not. The caller still learns the size.
  if (!PreviewFits(width, height)) return nullptr;

  HDC screen = ::GetDC(nullptr);
  // Made compatible with the screen, since a bitmap made from a fresh memory DC would be
  // monochrome.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) return nullptr;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  CBitmap* previous = memory.SelectObject(CBitmap::FromHandle(bitmap));
  memory.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
  CObjectPlacement placement;
  placement.contentX = w > 0.0 ? w : 1.0;
  placement.contentY = h > 0.0 ? h : 1.0;
  placement.area = CRect(0, 0, width, height);
  DrawObjectPlaced(context, object, memory, corner1, corner2, placement);
  // The bitmap has to leave the DC before it is returned, because DeleteObject fails on one that
  // is still selected.
  memory.SelectObject(previous);
  return bitmap;
}

void CCentralThemePicker::ReplacePreviewBitmap(HBITMAP bitmap) {
  // The pane lets go of the old bitmap before it is deleted.
  if (m_Preview.GetSafeHwnd() != nullptr) {
    m_Preview.SetPicture(bitmap);
    if (bitmap == nullptr) m_Preview.Invalidate(TRUE);
  }
  if (m_PreviewBitmap != nullptr) ::DeleteObject(m_PreviewBitmap);
  m_PreviewBitmap = bitmap;
}

void CCentralThemePicker::RenderPreview() {
  HBITMAP bitmap = nullptr;
  if (m_pPicture != nullptr) {
    CSize size;
    bitmap = DrawPreviewBitmap(*m_pPicture, &size);
  }
  ReplacePreviewBitmap(bitmap);
}

void CCentralThemePicker::MergePendingFonts() {
  if (m_pPicture != nullptr && m_pDocument != nullptr && m_pPendingFonts != nullptr) {
    CMapObjectArray merged;
    merged.Add(m_pPicture.get());
    m_pDocument->MergeFonts(merged, m_pPendingFonts);
  }
  // Cleared even when nothing was merged, so the same fonts are not merged twice and no pointer to
  // a set's table lingers.
  m_pPendingFonts = nullptr;
}

// Under Rules::Page a set's fonts are merged already and the first call does nothing. After
// release the picker holds no picture, and the caller has to delete the result.
CMapObject* CCentralThemePicker::TakePicture() {
  MergePendingFonts();
  return m_pPicture.release();
}

void CCentralThemePicker::SetPicture(CMapObject* picture) {
  m_pPicture.reset(picture);
  // A picture handed in brings no font table, so TakePicture will merge nothing for it.
  m_pPendingFonts = nullptr;
  m_ChosenImage = -1;
  RenderPreview();
}
