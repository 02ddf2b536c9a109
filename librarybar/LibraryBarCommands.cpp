// The library commands' bodies: new, open, save, close, the property
// dialogs, the item's icon, removing, cutting and copying an item, and the
// two display modes.
#include <algorithm>

#include "app/controls/CFileDialogWithPreview.h"
#include "dialogs/CLibraryPropertyDialogs.h"
#include "dialogs/DialogCreation.h"
#include "document/LoadText.h"
#include "export/raster/DibFiles.h"
#include "export/raster/DibUtils.h"
#include "libraries/CLibraryItem.h"
#include "libraries/COpenFileDialog.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "platform/base/Exceptions.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

CString LibraryBarLibraryFilter() { return LoadText(IDS_FILTER_LIBRARIES) + "|*.pxl|"; }

bool LibraryBarIsReadOnly(const CString& path) { return CSafeSaveFile::IsReadOnly(path); }

CString LibraryBarReadOnlyText(const CString& path) {
  return LoadText(IDS_THE_FILE) + " " + path + " " + LoadText(IDS_IS_READ_ONLY);
}

// Null when the application has no main window; MessageBox then shows its box without an owner.
HWND LibraryBarMainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->m_hWnd : nullptr;
}

}  // namespace

// Nothing is written to disk here: the library gets a file name to be known by, while
// SetOwnFile(FALSE) records that no file of its own stands behind it. SaveLibrary skips its
// read-only check for such a library, and SaveLibraryAs sets the mark once a path is chosen.
void CLibraryBar::NewLibrary(const CString& basePath) {
  CString name;
  ++m_NewLibraryCounter;
  // Counts up until no open library has the name. With the counter at 2 after the increment and
  // base2.pxl and base3.pxl open, the loop ends at base4.pxl and the counter stays at 4, so the
  // next new library starts at 5. Only the libraries in the bar are compared, not the files in the
  // folder.
  for (;;) {
    name.Format("%s%d.pxl", static_cast<LPCTSTR>(basePath), m_NewLibraryCounter);
    const bool taken = std::any_of(m_Libraries.begin(), m_Libraries.end(),
                                   [&](const std::unique_ptr<CShapeLibrary>& l) { return l->GetFileName() == name; });
    if (!taken) break;
    ++m_NewLibraryCounter;
  }
  auto library = std::make_unique<CShapeLibrary>();
  library->Init();
  library->SetFileName(name);
  library->SetTitle(PathFileTitle(name));
  library->SetOwnFile(FALSE);
  m_Libraries.push_back(std::move(library));
  m_CurrentLibrary = GetLibraryCount() - 1;
  // An item index means something only within one library, so a change of the current library
  // drops the selection.
  m_SelectedItem = -1;
  UpdateLayout();
}

void CLibraryBar::OnOpenLibrary() {
  COpenFileDialog dialog(TRUE, "pxl", "*.pxl", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, LibraryBarLibraryFilter(),
                         AfxGetMainWnd());
  // The chosen names go into a buffer as long as they need.
  const CString startFolder = CShapeLibrary::LibraryFolder();
  // The dialog structure keeps only the pointer, so startFolder must live until DoModal has
  // returned. It is a copy because LibraryFolder() itself is assigned further down.
  dialog.m_ofn.lpstrInitialDir = startFolder;
  if (dialog.DoModal() == IDOK) {
    CString last;
    POSITION position = dialog.GetStartPosition();
    while (position != nullptr) {
      last = dialog.GetNextPathName(position);
      OpenLibrary(last);
    }
    // LibraryFolder() is shared by the open and save dialogs, so the folder of the last opened
    // file is where the next one starts.
    if (!last.IsEmpty()) CShapeLibrary::LibraryFolder() = PathDirectory(last);
  } else if (!dialog.m_LastFolder.IsEmpty()) {
    CShapeLibrary::LibraryFolder() = dialog.m_LastFolder;
  }
}

void CLibraryBar::SaveLibrary(int index) {
  CShapeLibrary* library = GetLibrary(index);
  if (library == nullptr) return;
  // The read-only test applies only to a library with a file of its own. It comes before SaveAs so
  // that the user gets a message naming the file.
  if (library->HasOwnFile() && LibraryBarIsReadOnly(library->GetFileName())) {
    ::MessageBox(LibraryBarMainWindow(), LibraryBarReadOnlyText(library->GetFileName()), LoadText(IDS_SAVE_LIBRARY),
                 MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  try {
    library->SaveAs();
  } catch (const CException& e) {
    AfxMessageBox(e.GetErrorMessageText(), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CLibraryBar::SaveLibraryAs() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr) return;
  CString proposed = PathFileName(library->GetFileName());
  if (proposed.IsEmpty()) proposed = "*.pxl";
  // A read-only choice brings the dialog back with that file name proposed. The loop ends when the
  // user cancels, which leaves the library's name unchanged, or when a writable path has been
  // taken.
  for (;;) {
    CFileDialog dialog(FALSE, "pxl", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       LibraryBarLibraryFilter(), AfxGetMainWnd());
    const CString startFolder = CShapeLibrary::LibraryFolder();
    dialog.m_ofn.lpstrInitialDir = startFolder;
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (LibraryBarIsReadOnly(path)) {
      ::MessageBox(LibraryBarMainWindow(), LibraryBarReadOnlyText(path), LoadText(IDS_SAVE_LIBRARY_AS),
                   MB_OK | MB_ICONEXCLAMATION);
      proposed = PathFileName(path);
      continue;
    }
    // SaveAs takes no path, so the new name has to be set on the library before the call.
    library->SetFileName(path);
    CShapeLibrary::LibraryFolder() = GetDirectoryPart(path);
    library->SetOwnFile(TRUE);
    try {
      library->SaveAs();
    } catch (const CException& e) {
      AfxMessageBox(e.GetErrorMessageText(), MB_OK | MB_ICONEXCLAMATION);
    }
    Invalidate(FALSE);
    return;
  }
}

void CLibraryBar::CloseCurrentLibrary() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr) return;
  // A result of 0 from QuerySave keeps the library open, and nothing in the bar has been changed
  // by then.
  if (library->QuerySave() == 0) return;
  m_Libraries.erase(m_Libraries.begin() + m_CurrentLibrary);
  m_CurrentLibrary = 0;
  m_SelectedItem = -1;
  if (!m_Libraries.empty()) {
    UpdateLayout();
  } else {
    ShowThroughFrame(FALSE);
  }
}

void CLibraryBar::CloseAll() {
  BeginWaitCursor();
  bool closed = false;
  // Runs from the last library to the first, because erasing one shifts those behind it. With
  // three libraries, erasing index 2 leaves 0 and 1 where they were. A library whose QuerySave
  // gives 0 stays open and the loop goes on with the others.
  for (int i = GetLibraryCount() - 1; i >= 0; --i) {
    if (m_Libraries[static_cast<size_t>(i)]->QuerySave() == 0) continue;
    m_Libraries.erase(m_Libraries.begin() + i);
    closed = true;
  }
  // When every library stayed open, the current library, the selection and the layout are left
  // alone.
  if (closed) {
    m_SelectedItem = -1;
    if (m_Libraries.empty()) {
      m_CurrentLibrary = -1;
      ShowThroughFrame(FALSE);
    } else {
      m_CurrentLibrary = 0;
      UpdateLayout();
    }
  }
  EndWaitCursor();
}

void CLibraryBar::EditLibraryProperties() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr) return;
  // The dialog works on copies of the five texts. They go back through the setters only after OK,
  // so a cancelled dialog leaves the library as it was.
  std::unique_ptr<CLibPropDialog> dialog = CreateDialogOnHeap<CLibPropDialog>(AfxGetMainWnd());
  if (dialog == nullptr) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return;
  }
  dialog->m_Author = library->m_Author;
  dialog->m_Company = library->m_Company;
  dialog->m_Description = library->m_Description;
  dialog->m_Subject = library->m_Subject;
  dialog->m_Title = library->m_Title;
  if (dialog->DoModal() != IDOK) return;
  library->SetAuthor(dialog->m_Author);
  library->SetCompany(dialog->m_Company);
  library->SetDescription(dialog->m_Description);
  library->SetSubject(dialog->m_Subject);
  library->SetTitle(dialog->m_Title);
  InvalidateRect(&m_CaptionArea, FALSE);
}

void CLibraryBar::EditItemProperties() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  if (item == nullptr) return;
  std::unique_ptr<CLibItemPropDialog> dialog = CreateDialogOnHeap<CLibItemPropDialog>(this);
  if (dialog == nullptr) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return;
  }
  dialog->m_Name = item->m_Name;
  dialog->m_Prompt = item->m_Text;
  if (dialog->DoModal() != IDOK) return;
  library->SetItemName(m_SelectedItem, dialog->m_Name);
  library->SetItemPrompt(m_SelectedItem, dialog->m_Prompt);
  // The name is drawn only in text mode, so the icon view needs no repaint.
  if (m_TextMode == 1) Invalidate(TRUE);
}

void CLibraryBar::ChangeItemIcon() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || library->GetItem(m_SelectedItem) == nullptr) return;
  const CString filter = LoadText(IDS_FILTER_BMP) + "|*.bmp|";
  CFileDialogWithPreview dialog(TRUE, "bmp", "*.bmp", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
  dialog.m_previewOn = TRUE;
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  CString extension = PathExtension(path);
  extension.MakeLower();
  HGLOBAL dib = nullptr;
  // A file with another extension is not read at all; dib stays null and ends in the same message
  // as a bitmap that could not be read.
  if (extension == ".bmp") ReadBmpFile(path, &dib, nullptr);
  HBITMAP icon = dib != nullptr ? DibToBitmap(dib) : nullptr;
  // The bitmap made from the DIB stands on its own, so the memory block is freed whether or not
  // the conversion worked.
  if (dib != nullptr) GlobalFree(dib);
  if (icon == nullptr) {
    // A file that is no bitmap leaves the icon as it was.
    MessageBox(LoadText(IDS_UNABLE_TO_CHANGE_ICON), LoadText(IDS_CHANGE_ICON), MB_OK | MB_ICONINFORMATION);
    return;
  }
  CBitmap bitmap;
  // From here the CBitmap owns the handle, so no path below has to delete it by hand.
  bitmap.Attach(icon);
  library->ReplaceItemIcon(m_SelectedItem, &bitmap);
  library->SetModified(TRUE);
  Invalidate(TRUE);
}

void CLibraryBar::RemoveSelectedItem() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || library->GetItem(m_SelectedItem) == nullptr) return;
  if (AfxMessageBox(IDS_REMOVE_ITEM_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  library->RemoveItem(m_SelectedItem);
  // The selection keeps its index and so falls on the item that followed. If the last one went, it
  // steps back: removing item 4 of five leaves four, and 4 becomes 3. Removing the only item gives
  // -1, no selection.
  if (m_SelectedItem >= library->GetItemCount()) m_SelectedItem = library->GetItemCount() - 1;
  UpdateLayout();
}

// The copy must come first, as it works on the selected item. Answering No to the question in
// RemoveSelectedItem leaves the item in the library, but the copy command has been sent by then.
void CLibraryBar::CutSelectedItem() {
  CopySelectedItem();
  RemoveSelectedItem();
}

void CLibraryBar::CopySelectedItem() {
  // SendMessage returns only after the main window has handled the command, which is what lets
  // CutSelectedItem remove the item straight afterwards.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_COPY_LIBRARY_ITEM, 0);
}

void CLibraryBar::EditSelectedItem() {
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_EDIT_OBJECT_DOCUMENT, 0);
}

void CLibraryBar::ShowAsText() {
  if (m_TextMode == 1) return;
  m_TextMode = 1;
  UpdateLayout();
  // The two modes lay the items out differently, so the frame is also asked to arrange its bars
  // again, which it does later and not inside this call.
  if (CFrameWnd* frame = AfxGetParentFrame(this)) frame->DelayRecalcLayout();
}

void CLibraryBar::ShowAsIcons() {
  m_TextMode = 0;
  UpdateLayout();
  if (CFrameWnd* frame = AfxGetParentFrame(this)) frame->DelayRecalcLayout();
}
