// Loading the built-in libraries, finding their masters and the table from
// symbol numbers to Codes items.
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

// Loads three library files from one data folder and answers lookups of template objects by name
// or by number. LoadBuiltInLibraries frees what is held, then runs LoadOne per file in a fixed
// order and stops at the first failure; lookups in a library that is not loaded answer null or 0.
// A symbol number goes through g_SymbolIndex, the inverse of SymbolTableValues, to an item
// position in the Codes library, so the order of the values here must match the order of the items
// in that file.
const int SymbolTableValues[SymbolTableSize] = {
    0,  16, 40, 39, 1,  22, 9,  8,  3,  5,  4,  18, 6,  7,  15, 2,  14, -1, -2, 13, 12, 30, 28,
    -3, 32, -4, 20, 23, 36, 10, 34, 17, 11, 29, 33, 35, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14,
};

namespace {

// Built before start-up: entry (value - base) holds the item of that value.
struct SymbolIndexTable {
  int entries[SymbolIndexSize];
  SymbolIndexTable() {
    int base = 0;
    // Ends at the lowest value, here -14. It must equal SymbolIndexBase, which GetSymbolTemplate
    // subtracts in its lookup; a lower value added to the table alone would shift the entries away
    // from their numbers.
    for (int value : SymbolTableValues) base = value < base ? value : base;
    for (int& entry : entries) entry = -1;
    // Value 16 at position 1 puts 1 in entry 16 + 14 = 30; the last value, -14 at position 45,
    // fills entry 0. Entries no value reaches keep -1.
    for (int i = 0; i < SymbolTableSize; ++i) entries[SymbolTableValues[i] - base] = i;
  }
};
const SymbolIndexTable g_SymbolIndex;

// The reader's own buffer size for library files.
constexpr int BuiltInReadBufferSize = 4096;

std::string DataFolderOfProgram() { return std::string(AfxGetModuleFolder().c_str()) + "ZuduDaze"; }

void ReportBuiltInUnreadable(const char* fileName) {
  CString text;
  text.LoadString(IDS_CANT_LOAD_LIBRARY);
  text += " ";
  text += fileName;
  ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
}

}  // namespace

int SymbolIndexEntry(int entry) {
  return entry >= 0 && entry < SymbolIndexSize ? g_SymbolIndex.entries[entry] : -1;
}

CBuiltInLibraries::CBuiltInLibraries() : m_Folder(DataFolderOfProgram()) {}

// Trailing slashes are dropped because LoadOne adds its own; a lone "/" is kept.
CBuiltInLibraries::CBuiltInLibraries(std::string dataFolder) : m_Folder(std::move(dataFolder)) {
  while (m_Folder.size() > 1 && m_Folder.back() == '/') m_Folder.pop_back();
}

CBuiltInLibraries::~CBuiltInLibraries() = default;

CMapObject* CBuiltInLibraries::FindBranchTemplate(const char* name) {
  if (m_pBranches == nullptr || name == nullptr) return nullptr;
  return m_pBranches->FindItemTemplate(name);
}

const CFontMap* CBuiltInLibraries::GetBranchesLibraryFonts() {
  return m_pBranches != nullptr ? &m_pBranches->m_FontTable : nullptr;
}

const CFontMap* CBuiltInLibraries::GetCodesLibraryFonts() { return GetCodesFontTable(); }

const CFontMap* CBuiltInLibraries::GetCodesFontTable() const {
  return m_pCodes != nullptr ? &m_pCodes->m_FontTable : nullptr;
}

int CBuiltInLibraries::GetCodesItemCount() const { return m_pCodes != nullptr ? m_pCodes->GetItemCount() : 0; }

CMapObject* CBuiltInLibraries::GetSymbolTemplate(int number) {
  if (number == 22) {
    CLibraryItem* item = m_pSpecial != nullptr ? m_pSpecial->GetItem(0) : nullptr;
    return item != nullptr ? item->GetObject() : nullptr;
  }
  if (number < 50 + SymbolIndexBase || number >= 50 + SymbolIndexBase + SymbolIndexSize) return nullptr;
  // Number 66 gives entry 66 - 50 + 14 = 30 and so item 1.
  const int index = SymbolIndexEntry(number - 50 - SymbolIndexBase);
  // The count is 0 without a Codes library, so this test also guards the use of m_pCodes below.
  if (index < 0 || index >= GetCodesItemCount()) return nullptr;
  return m_pCodes->GetItem(index)->GetObject();
}

int CBuiltInLibraries::LoadOne(const char* fileName, std::unique_ptr<CShapeLibrary>& slot) {
  slot.reset();
  const std::string path = m_Folder + "/" + fileName;
  CFile file;
  CFileException error;
  if (!file.OpenNative(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    ShowPrompt(error.GetErrorMessageText(), CString(), MB_ICONEXCLAMATION);
    return 0;
  }
  slot = std::make_unique<CShapeLibrary>();
  slot->SetFileName(CString(path.c_str()));
  bool read = false;
  AfxBeginWaitCursor();
  try {
    CArchiveStream ar(&file, CArchiveStream::load, BuiltInReadBufferSize);
    // An empty file skips the reading, which would fail at its end. It counts as read and is
    // reported further down as a library without items.
    if (file.GetLength() != 0) SerializeLibrary(*slot, ar);
    // Reached only when nothing was thrown, so either catch leaves read false and the half-filled
    // library is discarded.
    read = true;
  } catch (CException& e) {
    e.Delete();
  } catch (...) {
  }
  // Placed after the catch blocks so that the wait cursor ends on failure too, before a prompt is
  // shown.
  AfxEndWaitCursor();
  if (!read) {
    slot.reset();
    ReportBuiltInUnreadable(fileName);
    return 0;
  }
  if (slot->GetItemCount() == 0) {
    ReportBuiltInUnreadable(fileName);
    return 0;
  }
  slot->SetModified(FALSE);
  return 1;
}

int CBuiltInLibraries::LoadBuiltInLibraries() {
  // Loading again starts from nothing, so no library of an earlier load
  // is mixed with this one's.
  FreeBuiltInLibraries();
  if (!LoadOne(BranchesFileName, m_pBranches)) return 0;
  // A failure here leaves Branches loaded and usable, and Special is not tried.
  if (!LoadOne(CodesFileName, m_pCodes)) return 0;
  if (!LoadOne(SpecialFileName, m_pSpecial)) return 0;
  return 1;
}

void CBuiltInLibraries::FreeBuiltInLibraries() {
  m_pBranches.reset();
  m_pCodes.reset();
  m_pSpecial.reset();
}

CShapeLibrary* GetSpecialLibrary() {
  auto* libraries = dynamic_cast<CBuiltInLibraries*>(GetBuiltInLibraries());
  return libraries != nullptr ? libraries->GetSpecialLibrary() : nullptr;
}

int GetCodesItemCount() {
  CShapeLibrary* codes = GetCodesLibrary();
  return codes != nullptr ? codes->GetItemCount() : 0;
}
