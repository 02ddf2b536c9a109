// Loading the presentation shape library and finding a shape type's master.
#include "exchange/presentation/PptShapeLibrary.h"

#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/PathsAndLinks.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/Cursors.h"
#include "resources/resource.h"

namespace {

// The name is both searched for below the program's folder and shown to the user in the message of
// TellLibraryMissing.
constexpr const char* kLibraryName = "PptObjs.pxl";
constexpr int kShapeTypes = 204;
constexpr int kReadBufferSize = 4096;

// Holds the one shared library in a function static, built at the first call, so no order of
// static initialisation matters. Callers get a reference and can therefore fill or reset the
// pointer itself.
std::unique_ptr<CShapeLibrary>& LibraryPointer() {
  static std::unique_ptr<CShapeLibrary> library;
  return library;
}

// Asks for the needed size first, then fetches the folder. A result as long as the buffer or
// longer means the folder changed to a longer one between the two calls; it gives an empty string,
// as a failure does, and the caller then leaves the current folder alone.
CString PptLibraryCurrentFolder() {
  std::vector<char> buffer(GetCurrentDirectory(0, nullptr) + 1, '\0');
  const DWORD length = GetCurrentDirectory(static_cast<DWORD>(buffer.size()), buffer.data());
  return length > 0 && length < buffer.size() ? CString(buffer.data()) : CString();
}

void TellLibraryMissing() {
  ShowPrompt(LoadText(IDS_CANT_LOAD_LIBRARY) + " " + kLibraryName + ".", CString(), MB_OK | MB_ICONEXCLAMATION);
}

// Reads the library from its file; false, with nothing kept, when the file
// cannot be read whole.
bool ReadLibrary(CFile& file, CShapeLibrary& library) {
  AfxBeginWaitCursor();
  bool read = false;
  try {
    CArchiveStream ar(&file, CArchiveStream::load, kReadBufferSize);
    // An empty file counts as read but adds no items; LoadPresentationShapeLibrary refuses it by
    // its item count.
    if (file.GetLength() != 0) SerializeLibrary(library, ar);
    ar.Flush();
    read = true;
  } catch (CException& e) {
    e.Delete();
  } catch (...) {
  }
  AfxEndWaitCursor();
  return read;
}

}  // namespace

BOOL LoadPresentationShapeLibrary() {
  std::unique_ptr<CShapeLibrary>& library = LibraryPointer();
  if (library != nullptr) return TRUE;
  const CString folder = AfxGetModuleFolder() + "ZuduDaze";
  // The search moves the current folder; the user's stays where it was.
  const CString current = PptLibraryCurrentFolder();
  CString path = kLibraryName;
  const bool found = FindFileInTree(path, folder);
  if (!current.IsEmpty()) SetCurrentDirectory(current);
  if (!found) {
    TellLibraryMissing();
    return FALSE;
  }
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    ShowPrompt(error.GetErrorMessageText(), CString(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Read into a local object and handed to the shared pointer after the last check, so a failed
  // load leaves the pointer null and no half-read library can be found by the lookups.
  auto loaded = std::make_unique<CShapeLibrary>();
  loaded->Init();
  if (!ReadLibrary(file, *loaded) || loaded->GetItemCount() == 0) {
    TellLibraryMissing();
    return FALSE;
  }
  library = std::move(loaded);
  return TRUE;
}

// Example: type 20 lies in the run from 18 to 23 whose first item is 16, so it takes item 16 + 20
// - 18 = 18. Type 14 lies between two runs and takes item 0; type 204 gives -1.
int PptShapeTypeItem(int type) {
  // Types with a master of their own, in runs: first type, last type, the
  // first run's item; every other type shares item 0.
  struct Run {
    int first, last, item;
  };
  static const Run runs[] = {{1, 13, 1},    {15, 16, 14},   {18, 23, 16},   {41, 74, 22},  {76, 99, 56},
                             {101, 128, 80}, {130, 135, 108}, {176, 200, 114}, {202, 202, 139}};
  if (type < 0 || type >= kShapeTypes) return -1;
  for (const Run& run : runs)
    if (type >= run.first && type <= run.last) return run.item + type - run.first;
  return 0;
}

CMapObject* GetPptShapeMaster(int type) {
  const CShapeLibrary* library = LibraryPointer().get();
  const int item = PptShapeTypeItem(type);
  if (library == nullptr || item < 0 || item >= library->GetItemCount()) return nullptr;
  return library->GetItem(item)->GetObject();
}

CMapObject* FindPptShapeMaster(const char* name) {
  const CShapeLibrary* library = LibraryPointer().get();
  for (int i = 0; library != nullptr && i < library->GetItemCount(); ++i)
    if (library->GetItem(i)->m_Name == name) return library->GetItem(i)->GetObject();
  return nullptr;
}

const CFontMap* GetPptShapeLibrary() {
  const CShapeLibrary* library = LibraryPointer().get();
  return library != nullptr ? &library->m_FontTable : nullptr;
}

// The font table given out by GetPptShapeLibrary is part of the library and dies here, so no
// caller may keep it beyond this call.
void FreePresentationShapeLibrary() { LibraryPointer().reset(); }
