// The map view's picture commands: inserting picture files of every
// supported format as objects of the page, placing the shapes a vector
// importer made, breaking a metafile picture into shapes, and writing
// selected objects out as enhanced metafiles.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/controls/CFileDialogWithPreview.h"
#include "app/controls/CFolderDialog.h"
#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CFontTable.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "export/page/CExportPageContext.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibFileIo.h"
#include "export/raster/DibUtils.h"
#include "libraries/COpenFileDialog.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/picture/import/CEmfImporter.h"
#include "objects/picture/import/CPictImporter.h"
#include "platform/base/CFile.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Values of GetType that WriteSelectionMetafiles passes over: objects of these kinds get no
// metafile.
constexpr int kBareObject = 0;
constexpr int kRasterPicture = 3;
constexpr int kOleObject = 6;
constexpr int kVectorPicture = 7;

// The folder the picture dialogs open in: the process's, not saved.
CString g_pictureFolder;

// Stops a wait cursor early, on the failure paths, or at the end.
class WaitCursorScope {
 public:
  WaitCursorScope() { AfxBeginWaitCursor(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
  ~WaitCursorScope() { End(); }
  // May be called twice: a failure path ends the cursor before its prompt and the destructor calls
  // again. m_on lets only the first call through, so one begin is matched by one end.
  void End() {
    if (m_on) AfxEndWaitCursor();
    m_on = false;
  }

 private:
  bool m_on = true;
};

void ShowPictureFailure() { ShowPrompt(LoadText(IDS_PICTURE_CORRUPTED), CString(), MB_ICONEXCLAMATION); }

// A file title fit to be part of a file name: no folder separators, drive
// marks or control characters.
CString SafeFileTitle(const CString& title) {
  // Unfit characters are dropped, not replaced: "a/b:c" gives "abc". Two titles can therefore end
  // up the same, and a file already there is left to AskToReplace.
  CString safe;
  for (int i = 0; i < title.GetLength(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative, fall under the 0x20 test and
    // vanish; accented letters stay because of the cast.
    const auto c = static_cast<unsigned char>(title[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') continue;
    safe += static_cast<char>(c);
  }
  if (safe.IsEmpty() || safe == "." || safe == "..") safe = "map";
  return safe;
}

bool FileExists(const CString& path) {
  // With an error code passed in, exists does not throw; a path that cannot be examined counts as
  // not there.
  std::error_code ignored;
  return std::filesystem::exists(PathToNative(path.c_str()), ignored);
}

bool AskToReplace(const CString& path) {
  CString text = LoadText(IDS_REPLACE_METAFILE);
  text.Replace("%1", path);
  // Any answer but Yes is a refusal, a closed prompt included.
  return ShowPrompt(text, CString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Binds the object to a context for the scope, and back to its own after.
class BindingScope {
 public:
  // The temporary context has to outlive this scope, since the object points to it until the
  // destructor runs. The object's own context is handed in by the caller, not read from the
  // object.
  BindingScope(CMapObject* object, CPageContext* temporary, CPageContext* own) : m_object(object), m_own(own) {
    m_object->SetPageContext(temporary);
  }
  BindingScope(const BindingScope&) = delete;
  BindingScope& operator=(const BindingScope&) = delete;
  ~BindingScope() { m_object->SetPageContext(m_own); }

 private:
  CMapObject* m_object;
  CPageContext* m_own;
};

// The drawing's scale cell set to 1 while objects are drawn for a
// metafile; what it held comes back afterwards.
class UnitScaleScope {
 public:
  explicit UnitScaleScope(CDrawing* drawing) : m_cell(drawing != nullptr ? drawing->GetScaleCell() : nullptr) {
    // A scale the user gave as a formula is left alone, because writing a value would overwrite
    // it. Setting m_cell to null tells the destructor that there is nothing to put back.
    if (m_cell == nullptr || m_cell->HasState(CellUserFormula)) {
      m_cell = nullptr;
      return;
    }
    // Read before the 1 is written, or the drawing's real scale would be lost.
    m_saved = m_cell->GetValue();
    m_cell->SetDouble(1.0);
  }
  UnitScaleScope(const UnitScaleScope&) = delete;
  UnitScaleScope& operator=(const UnitScaleScope&) = delete;
  ~UnitScaleScope() {
    if (m_cell != nullptr) m_cell->SetDouble(m_saved);
  }

 private:
  CDoubleCell* m_cell;
  double m_saved = 1.0;
};

}  // namespace

CString& CPlexarView::RememberedPictureFolder() { return g_pictureFolder; }

// Takes the extension without its dot, in any case, and answers the format number that
// InsertPictureFile switches on: "jpg" gives 4, "Tiff" gives 8. Zero means not supported.
int CPlexarView::PictureFormatOfExtension(const CString& extension) {
  CString upper = extension;
  upper.MakeUpper();
  struct Entry {
    const char* extension;
    int format;
  };
  // Names are in capitals because the comparison is exact and the argument has been upper-cased. A
  // format added here also needs a case in InsertPictureFile, where an unknown number ends as a
  // failed picture.
  static constexpr Entry kTable[] = {{"JPG", 4}, {"GIF", 4}, {"BMP", 1}, {"PCT", 5},  {"PNG", 9},
                                     {"TIF", 8}, {"TIFF", 8}, {"TGA", 10}, {"WMF", 2}, {"EMF", 3}};
  for (const Entry& entry : kTable)
    if (upper == entry.extension) return entry.format;
  return 0;
}

// ---- Insert Picture ----

void CPlexarView::OnUpdateInsertPicture(CCmdUI* cmdUI) { cmdUI->Enable(m_pEditedShape == nullptr); }

void CPlexarView::OnInsertPicture() {
  // Without a root group, or when the root group itself lies in another group, only raster
  // pictures are offered.
  if (m_pRootGroup == nullptr || m_pRootGroup->GetOwningGroup() != nullptr) {
    OnInsertRasterPicture();
    return;
  }
  CString filter = LoadText(IDS_FILTER_ALL_SUPPORTED) + "|*.bmp;*.jpg;*.gif;*.wmf;*.emf;*.pct;*png" +
                   ";*.tif;*.tiff;*.tga" + "|";
  filter += PictureFilterPairs({PictureFilter::Bmp, PictureFilter::Wmf, PictureFilter::Emf, PictureFilter::Jpg, PictureFilter::Gif, PictureFilter::Png, PictureFilter::Pct, PictureFilter::Tif, PictureFilter::Tga});
  filter += "|";
  RunPictureDialog(filter, true);
}

void CPlexarView::OnInsertRasterPicture() {
  CString filter = LoadText(IDS_FILTER_ALL_SUPPORTED) + "|*.bmp;*.jpg;*.gif;*.pct;*.png" + ";*.tif;*.tga" + "|";
  filter += PictureFilterPairs({PictureFilter::Bmp, PictureFilter::Jpg, PictureFilter::Gif, PictureFilter::Pct, PictureFilter::Png, PictureFilter::Tif, PictureFilter::Tga});
  filter += "|";
  RunPictureDialog(filter, false);
}

// Shared by both picture commands; vectors says whether WMF and EMF files are accepted. The check
// is made on the chosen file too, since a name typed into the dialog need not match the filter.
void CPlexarView::RunPictureDialog(const CString& filter, bool vectors) {
  CFileDialogWithPreview dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  dialog.SetTemplate(CFileDialogWithPreview::kTemplateId, CFileDialogWithPreview::kTemplateId);
  // The dialog is given a pointer into the remembered string, so that string must not change until
  // DoModal has returned; it is assigned only at the end.
  dialog.m_ofn.lpstrInitialDir = g_pictureFolder;
  dialog.m_folder = g_pictureFolder;
  if (dialog.DoModal() == IDOK) {
    const CString path = dialog.GetPathName();
    CString extension = PathExtension(path);
    // The extension comes with its dot and the table has none: ".png" becomes "png", which gives
    // 9.
    if (!extension.IsEmpty()) extension = extension.Mid(1);
    const int format = PictureFormatOfExtension(extension);
    // The raster command knows neither kind of metafile.
    if (format == 0 || (!vectors && (format == 2 || format == 3))) {
      ShowPrompt(LoadText(IDS_CANNOT_OPEN_FILE) + " " + path + ".", LoadText(IDS_INSERT_PICTURE),
                 MB_ICONWARNING | MB_OK);
      // Insert Picture keeps its folder for a file it refused; the raster
      // command remembers the folder whatever came of the file.
      if (vectors) return;
    } else {
      // No position is given, so the picture goes to the middle of the window.
      InsertPictureFile(path, format, nullptr);
    }
  }
  // Only the folder the dialogs open in is remembered; the process's
  // current folder stays as it was.
  if (!dialog.m_folder.IsEmpty()) g_pictureFolder = dialog.m_folder;
}

// Takes the middle of the client area from device to page coordinates, then into those of the root
// group, in which the new object's pin is expressed. Without a root group the page point is
// answered as it is.
CDoublePoint CPlexarView::GetInsertionPoint() {
  CRect client;
  GetClientRect(&client);
  CDoublePoint point((client.left + client.right) / 2, (client.top + client.bottom) / 2);
  m_pPageContext->DeviceToPagePoint(point);
  CDoublePoint local = point;
  if (m_pRootGroup != nullptr) m_pRootGroup->WorldToLocal(&local, point);
  return local;
}

// The format picks a reader, and each reader either leaves an object in made or leaves it null.
// One check after the switch covers every failure, and only past it does the object join the page
// and the undo list.
void CPlexarView::InsertPictureFile(CString path, int format, const CDoublePoint* position) {
  if (m_pRootGroup == nullptr) return;
  WaitCursorScope wait;
  const CDoublePoint p = position != nullptr ? *position : GetInsertionPoint();
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;

  // Each maker answers the new object or null; exceptions of the readers
  // count as failures too.
  auto bind = [this](CMapObject* object) {
    // Done before any data is read. The object is not yet among the group's members:
    // PutNewObjectOnPage adds it, so one that fails to load can simply be destroyed.
    object->SetPageContext(m_pPageContext);
    object->SetGroup(m_pRootGroup);
  };
  std::unique_ptr<CMapObject> made;
  try {
    switch (format) {
      case 1: {
        auto picture = std::make_unique<CRasterPictureObject>();
        bind(picture.get());
        picture->LoadBmpFile(path, p.x, p.y);
        made = std::move(picture);
        break;
      }
      case 2:
      case 3: {
        auto picture = std::make_unique<CVectorPictureObject>();
        bind(picture.get());
        picture->SetPosition(p.x, p.y);
        const int loaded = format == 2 ? picture->LoadWmfFile(path) : picture->LoadEmfFile(path);
        // On failure the picture is destroyed at the end of the case and made stays null, which
        // leads to the failure prompt.
        if (loaded != 0) made = std::move(picture);
        break;
      }
      case 4: {
        // JPG and GIF share format 4, so the file name decides between them here.
        CImageFile image(path, CImageFile::FormatFromFileName(path));
        std::unique_ptr<CBitmap> bitmap(image.IsValid() != 0 ? image.CreateBitmap() : nullptr);
        if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) break;
        auto picture = std::make_unique<CRasterPictureObject>();
        bind(picture.get());
        picture->AttachBitmap(bitmap.get(), nullptr, p.x, p.y);
        made = std::move(picture);
        break;
      }
      case 5: {
        CPictImporter importer(drawing.GetScale());
        // A picture that gives nothing to draw would be an empty group.
        if (importer.ReadFile(path) != 0 || importer.GetPrimitives().empty()) break;
        CPointTransform identity;
        // made takes over the group. A failure inside arrives as a thrown int, which the catch-all
        // below turns into an ordinary failed picture.
        made.reset(PlaceImportedGroup(&importer, &identity, p));
        break;
      }
      case 8:
      case 9:
      case 10: {
        HGLOBAL dib = ReadRasterFileOfKind(path, format);
        if (dib == nullptr) break;
        // The bitmap is made from the DIB before the DIB is freed, and the result is tested only
        // after that, so the memory is released whether or not the conversion worked.
        HBITMAP bitmap = DibToBitmap(dib);
        // Only one copy of the pixels stays.
        GlobalFree(dib);
        if (bitmap == nullptr) break;
        auto picture = std::make_unique<CRasterPictureObject>();
        bind(picture.get());
        picture->SetBitmap(bitmap, nullptr, p.x, p.y, TRUE);
        made = std::move(picture);
        break;
      }
      default: break;
    }
  } catch (CException& e) {
    e.Delete();
    // Nothing half made may reach the page, so made is emptied and the common failure path
    // follows.
    made.reset();
  } catch (...) {
    // Reached by whatever is not a CException, such as std::bad_alloc or the int thrown by
    // PlaceImportedGroup.
    made.reset();
  }
  if (made == nullptr) {
    // The cursor goes back to normal before the prompt waits for the user, not when the function
    // returns.
    wait.End();
    ShowPictureFailure();
    return;
  }
  // From here the object belongs to the page, so the pointer is given up.
  PutNewObjectOnPage(made.release());
  RefreshAfterPageChange();
}

// Takes over an object that belongs to no one yet, makes it a member of the root group and the
// only selected object, and records one undo step. Refreshing the views is left to the caller. The
// root group must not be null.
void CPlexarView::PutNewObjectOnPage(CMapObject* object) {
  CPlexarDoc* document = GetDocument();
  object->SetPageContext(m_pPageContext);
  object->SetGroup(m_pRootGroup);
  // The id and the layer are set before the object becomes a member, so it joins the page
  // complete.
  object->AssignObjectId();
  object->SetLayer(document->m_Drawing.GetCurrentLayer(), false, true);
  ClearSelection(-1);
  m_pRootGroup->AddChild(object);
  AddToSelection(object, 1, 1);
  document->BeginUndoStep();
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  // The list stores the action that reverses the change: an insertion is undone by removing the
  // object. The record names the group by its handle, not by pointer.
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record)));
  document->EndUndoStep();
}

// Turns what the importer read into a group with its pin at position. The caller owns the result,
// which is never null, and has yet to add it to the page and record the undo; failures come as
// exceptions.
CGroupObject* CPlexarView::PlaceImportedGroup(CVectorImporter* importer, CPointTransform* transform,
                                              CDoublePoint position) {
  CPlexarDoc* document = GetDocument();
  CFontTable& fonts = document->m_Drawing.GetFontTable();
  // Fonts the importer adds are recognised by their index: with 5 before and 7 after, 5 and 6 are
  // the new ones.
  const int fontsBefore = fonts.GetCount();
  auto group = std::make_unique<CGroupObject>();
  group->SetPageContext(m_pPageContext);
  group->SetGroup(m_pRootGroup);
  // Not a CException, so a caller needs a catch-all to stop it. The unfinished group is destroyed
  // on the way out.
  if (importer->CreateShapes(group.get(), GetSafeHwnd()) != 0) throw 0;
  group->SetLayer(document->m_Drawing.GetCurrentLayer(), false, true);

  // The group's frame is fitted around the shapes, then its pin goes where
  // the picture is placed.
  group->FitToChildren(m_pPageContext, nullptr);
  group->SetGroup(m_pRootGroup);
  CShapeCellBlock& cells = group->m_Cells;
  // A pin coordinate held by a user formula keeps it; only plain values are overwritten.
  if (!cells.OriginX.HasState(CellUserFormula)) cells.OriginX.SetDouble(position.x);
  if (!cells.OriginY.HasState(CellUserFormula)) cells.OriginY.SetDouble(position.y);
  group->SetWorldTransform(transform);
  // The pin and the transform are final by now; the children's geometry is brought up to date
  // first and their bounds computed after it.
  group->UpdateChildrenGeometry();
  group->ComputeChildrenBounds();

  if (fonts.GetCount() > fontsBefore) {
    CFontMap added;
    // The map's key is the font's index in the document's table, so the loop must start at the old
    // count and not at 0.
    for (int i = fontsBefore; i < fonts.GetCount(); ++i) added.Insert(static_cast<WORD>(i), *fonts.GetAt(i));
    document->AddFontsToFontCombo(added);
  }
  return group.release();
}

// ---- Insert metafile ----

void CPlexarView::OnInsertMetafile() {
  // Offers WMF files only, through a dialog of its own that neither reads nor changes the folder
  // remembered by the other picture commands.
  if (m_pRootGroup == nullptr) return;
  const CString filter = LoadText(IDS_FILTER_WMF) + "|*.wmf|";
  COpenFileDialog dialog(TRUE, "wmf", "*.wmf", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  if (dialog.DoModal() != IDOK) return;
  auto picture = std::make_unique<CVectorPictureObject>();
  picture->SetPageContext(m_pPageContext);
  picture->SetGroup(m_pRootGroup);
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  const CDoublePoint p = GetInsertionPoint();
  picture->SetPosition(p.x, p.y);
  int loaded = 0;
  // An exception while reading is treated as a result of 0, so both kinds of failure meet in the
  // one check below.
  try {
    loaded = picture->LoadWmfFile(dialog.GetPathName());
  } catch (...) {
    loaded = 0;
  }
  if (loaded == 0) {
    ShowPictureFailure();
    return;
  }
  PutNewObjectOnPage(picture.release());
  RefreshAfterPageChange();
}

// ---- A metafile picture broken into shapes ----

CGroupObject* CPlexarView::ConvertMetafileToObjects(CVectorPictureObject* picture) {
  // Replaces a metafile picture by a group of shapes and answers the group, or null when nothing
  // came of it. The shapes are made before the picture is deleted, since the importer reads the
  // picture's own metafile.
  if (picture == nullptr || picture->IsEmpty() || m_pRootGroup == nullptr) return nullptr;
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  // The picture's place in the stacking order, kept for the group that replaces it. Only direct
  // members of the root group are searched, so a picture inside another group is not converted.
  int index = -1;
  for (int i = 0; i < m_pRootGroup->GetMemberCount() && index < 0; ++i)
    if (m_pRootGroup->GetMember(i) == picture) index = i;
  if (index < 0) return nullptr;
  // The scale is a divisor below, so zero is replaced by 1.
  const double scale = drawing.GetScale() != 0.0 ? drawing.GetScale() : 1.0;

  // The shapes are read first: a metafile that gives none leaves the page
  // as it was.
  std::unique_ptr<CGroupObject> group;
  try {
    // The size is passed with the drawing's scale taken out and the scale beside it: a width of
    // 200 at scale 2 goes in as 100 and 2.
    CEmfImporter importer(picture->m_Metafile, picture->m_Cells.Width.GetValue() / scale,
                          picture->m_Cells.Height.GetValue() / scale, scale);
    CPointTransform identity;
    // The group gets the picture's pin and so appears where the picture was.
    const CDoublePoint pin(picture->m_Cells.OriginX.GetValue(), picture->m_Cells.OriginY.GetValue());
    group.reset(PlaceImportedGroup(&importer, &identity, pin));
  } catch (...) {
    return nullptr;
  }

  // The deletion and the insertion share one step, so a single Undo brings the picture back in
  // place of the shapes.
  document->BeginUndoStep();
  // Must precede the deletion: the picture's area can only be asked for while the picture is still
  // on the page.
  picture->InvalidateArea();
  // Nonzero means the picture was not deleted. The open step is cancelled, and the group, still
  // held by its pointer, is destroyed.
  if (DeleteObject(picture, 1) != 0) {
    document->CancelUndoStep();
    return nullptr;
  }
  CGroupObject* made = group.release();
  made->AssignObjectId();
  // The deletion closed the gap at index, so inserting there puts the group between the picture's
  // former neighbours.
  m_pRootGroup->InsertMember(index, made);
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, made, std::move(record)));
  document->EndUndoStep();
  ClearSelection(-1);
  AddToSelection(made, 1, 1);

  // The same refresh as RefreshAfterPageChange, but without redrawing the views.
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  return made;
}

// ---- Selected objects written as enhanced metafiles ----

CString& CPlexarView::MetafileFolder() {
  // One folder for every map view of the process, kept until the program ends.
  static CString folder;
  return folder;
}

void CPlexarView::OnConvertToMetafile() {
  if (m_selection.GetSize() == 0) return;
  CPlexarDoc* document = GetDocument();
  // The files go where the user says, the document's folder first.
  CString folder = MetafileFolder();
  // Used until a folder has been chosen once; a cancelled dialog changes nothing.
  if (folder.IsEmpty()) folder = PathDirectory(document->GetPathName());
  CString chosen;
  CFolderDialog dialog(&chosen);
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK || chosen.IsEmpty()) return;
  MetafileFolder() = chosen;
  WriteSelectionMetafiles(chosen);
}

// Writes one file for each suitable selected object and answers how many were completed. An object
// that cannot be written, or whose file the user will not replace, is skipped and the rest go on.
int CPlexarView::WriteSelectionMetafiles(const CString& folder) {
  CPlexarDoc* document = GetDocument();
  CDrawing* drawing = &document->m_Drawing;
  const CString title = SafeFileTitle(document->GetTitle());
  int written = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    CMapObject* object = entry->m_pObject;
    // An entry whose focus is a member inside the object is passed over; only objects selected as
    // a whole are written.
    if (object == nullptr || entry->m_pFocus != object) continue;
    const int type = object->GetType();
    if (type == kBareObject || type == kRasterPicture || type == kOleObject || type == kVectorPicture) continue;

    const double w = object->m_Cells.Width.GetValue();
    const double h = object->m_Cells.Height.GetValue();
    // All four corners are needed because the object may be turned: a 100 by 50 box turned by 90
    // degrees covers 50 by 100 on the page.
    const CDoublePoint corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    CDoublePoint low;
    CDoublePoint high;
    for (int k = 0; k < 4; ++k) {
      CDoublePoint page;
      object->LocalToWorld(&page, corners[k]);
      // The first corner sets all four limits, so low and high need no starting values.
      if (k == 0 || page.x < low.x) low.x = page.x;
      if (k == 0 || page.y < low.y) low.y = page.y;
      if (k == 0 || page.x > high.x) high.x = page.x;
      if (k == 0 || page.y > high.y) high.y = page.y;
    }
    // Sizes that are infinite or not a number could not be converted to the integer rectangles
    // below.
    if (!std::isfinite(high.x - low.x) || !std::isfinite(high.y - low.y)) continue;

    CDC display;
    if (!display.CreateDC("DISPLAY", nullptr, nullptr, nullptr)) continue;
    // Kept at 1 or more because both values are divisors further down.
    const int dpiX = std::max(display.GetDeviceCaps(LOGPIXELSX), 1);
    const int dpiY = std::max(display.GetDeviceCaps(LOGPIXELSY), 1);

    CString name;
    // The object id keeps the files of one drawing apart: object 12 of "Plan" goes to
    // "Plan_12.emf".
    name.Format("%s_%d.emf", static_cast<const char*>(title), object->GetObjectId());
    const CString path = PathCombine(folder, name);
    if (FileExists(path) && !AskToReplace(path)) continue;
    CString description;
    description.Format("%s-%s-%d", "Plexar", static_cast<const char*>(title), object->GetObjectId());

    CExportPageContext context;
    context.SetDrawing(drawing);
    context.SetCurrentPage(m_pPageContext->GetCurrentPage());
    // Pixels per page unit, with 254 units to the inch: at 96 dpi about 0.378.
    context.SetResolution(dpiX / 254.0, dpiY / 254.0);
    // Moves the corner with the smallest coordinates to the device origin, so the picture starts
    // at the edge of the metafile wherever the object lies on the page.
    context.SetDeviceOrigin(low);
    context.SetZoom(1.0);
    // The objects are drawn at scale 1; the drawing's scale is as it was
    // once they are.
    UnitScaleScope unitScale(drawing);
    // Has to follow the line above, so that the context works with the scale of 1 and not the
    // drawing's own.
    context.UpdateScale();

    CDoublePoint size(std::trunc(high.x - low.x), std::trunc(high.y - low.y));
    context.PageToDeviceSize(size);
    // Two pixels are added to the truncated size: 300 units at 96 dpi are 113.4 pixels, which
    // gives 115.
    const double right = std::clamp(std::trunc(size.x) + 2.0, 0.0, 1.0e6);
    const double bottom = std::clamp(std::trunc(size.y) + 2.0, 0.0, 1.0e6);
    const RECT device{0, 0, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    // The frame of an enhanced metafile is measured in hundredths of a millimetre, 2540 to the
    // inch: 115 pixels at 96 dpi give 3042.
    const RECT frame{0, 0, static_cast<LONG>(device.right * 2540 / dpiX), static_cast<LONG>(device.bottom * 2540 / dpiY)};

    CMetaFileDC metafile;
    if (!metafile.CreateEnhanced(&display, path, &frame, description)) continue;
    // One logical unit is one pixel, as the context already converts page units to pixels itself.
    metafile.SetMapMode(MM_TEXT);
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&metafile));
    context.SetOutputTargets(context.DeviceToPageRect(device));
    {
      // The inner block gives the object its view context back before the metafile is closed and
      // before the export context is destroyed.
      BindingScope binding(object, &context, m_pPageContext);
      object->IsVisibleInView();
    }
    if (HENHMETAFILE made = metafile.CloseEnhanced()) {
      // Frees the handle only; the file on disk stays.
      DeleteEnhMetaFile(made);
      ++written;
    }
  }
  return written;
}
