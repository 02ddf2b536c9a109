// Reading the built-in Branches library and finding its masters.
#include "libraries/CBuiltInLibraries.h"

#include <cstring>
#include <utility>

#include "core/CArchiveStream.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/Cursors.h"
#include "resources/resource.h"

namespace {

// The reader's own buffer size for library files.
constexpr int ReadBufferSize = 4096;

std::string DataFolderOfProgram() { return std::string(AfxGetModuleFolder().c_str()) + "ZuduDaze"; }

void ReportUnreadable(const char* fileName) {
  CString text;
  text.LoadString(IDS_CANT_LOAD_LIBRARY);
  text += " ";
  text += fileName;
  ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
}

// The library of the file, or null when it cannot be opened or read whole.
std::unique_ptr<CShapeLibrary> ReadLibrary(const std::string& path) {
  CFile file;
  if (!file.OpenNative(path, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  auto library = std::make_unique<CShapeLibrary>();
  AfxBeginWaitCursor();
  try {
    CArchiveStream ar(&file, CArchiveStream::load, ReadBufferSize);
    if (file.GetLength() != 0) SerializeLibrary(*library, ar);
  } catch (CException& e) {
    e.Delete();
    library.reset();
  } catch (...) {
    library.reset();
  }
  AfxEndWaitCursor();
  return library;
}

}  // namespace

CBuiltInLibraries::CBuiltInLibraries() : m_Folder(DataFolderOfProgram()) {}

CBuiltInLibraries::CBuiltInLibraries(std::string dataFolder) : m_Folder(std::move(dataFolder)) {
  while (m_Folder.size() > 1 && m_Folder.back() == '/') m_Folder.pop_back();
}

CBuiltInLibraries::~CBuiltInLibraries() = default;

CMapObject* CBuiltInLibraries::FindBranchTemplate(const char* name) {
  if (m_pBranches == nullptr || name == nullptr) return nullptr;
  for (int i = 0; i < m_pBranches->GetItemCount(); ++i) {
    CLibraryItem* item = m_pBranches->GetItem(i);
    if (std::strcmp(item->m_Name.c_str(), name) == 0) return item->GetObject();
  }
  return nullptr;
}

const CFontMap* CBuiltInLibraries::GetBranchesLibraryFonts() {
  return m_pBranches != nullptr ? &m_pBranches->m_FontTable : nullptr;
}

int CBuiltInLibraries::LoadBuiltInLibraries() {
  m_pBranches = ReadLibrary(m_Folder + "/" + BranchesFileName);
  if (m_pBranches == nullptr || m_pBranches->GetItemCount() == 0) {
    m_pBranches.reset();
    ReportUnreadable(BranchesFileName);
    return 0;
  }
  return 1;
}

void CBuiltInLibraries::FreeBuiltInLibraries() { m_pBranches.reset(); }
