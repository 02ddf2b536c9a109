// CCompoundIo: setting up the system streams of a file, committing in order, and the checked second reading.
#include "storage/CCompoundIo.h"

#include "storage/CBinaryStream.h"
#include "storage/CCompoundChecker.h"
#include "storage/CDataStream.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CFatStream.h"

namespace {

// Builds the system streams of one compound file from its header and writes them back. Load and
// InitialiseNew both end up in SetUpStreams, one with a header read from the file, the other with
// a fresh one. The streams depend on each other, so they are made in a fixed order: allocation
// table, directory, then the small-page streams. Validate runs the checker on this manager and on
// a second one that reads the same file again.
CErrorCallbackLink g_errorCallback;

// Page sizes the engine can address: 128 bytes to 32 KiB, with small pages
// of at least 4 bytes and no larger than a page.
bool ShiftsUsable(const CCompoundHeader& header) {
  // The upper limit also keeps page sizes within 16 bits: 1 << 15 is 32768, while 1 << 16 would be
  // cut to 0 by the casts below.
  const std::uint16_t page = header.GetPageShift();
  const std::uint16_t small = header.GetSmallPageShift();
  return page >= 7 && page <= 15 && small >= 2 && small <= page;
}

}  // namespace

CCompoundIo::CCompoundIo() = default;

CCompoundIo::~CCompoundIo() {
  DeleteStreams();
  Clear();
}

void CCompoundIo::DeleteStreams() {
  m_directory.reset();
  m_smallTable.reset();
  m_smallData.reset();
  m_fat.reset();
}

void CCompoundIo::SetErrorCallback(const CErrorCallbackLink& link) { g_errorCallback = link; }

void CCompoundIo::ClearErrorCallback() { g_errorCallback.report = nullptr; }

std::uint16_t CCompoundIo::GetSmallPageSize() const {
  return static_cast<std::uint16_t>(1u << m_header.GetSmallPageShift());
}

bool CCompoundIo::Load() {
  if (GetStream() == nullptr) return GetError() == STG_OK;
  if (!m_header.Load(*GetStream())) {
    TakeStreamError();
    // A stream that ends too early may report no error of its own, so the format error is set
    // here. A failed Check leaves the error code alone.
    if (GetError() == STG_OK) SetError(STG_E_FORMAT);
    return false;
  }
  if (!m_header.Check()) return false;
  SetUpStreams();
  return GetError() == STG_OK;
}

bool CCompoundIo::InitialiseNew() {
  m_header.Initialise();
  if (!SetUpStreams()) return false;
  return CommitAll();
}

bool CCompoundIo::SetUpStreams() {
  DeleteStreams();
  Clear();
  ResetError();
  if (!ShiftsUsable(m_header)) {
    SetError(STG_E_FORMAT);
    return false;
  }
  SetPageSize(static_cast<std::uint16_t>(1u << m_header.GetPageShift()));
  m_fat = std::make_unique<CFatStream>(this);
  if (GetError() != STG_OK) return false;
  m_directory = std::make_unique<CDirectoryStream>(this);
  CDirEntry* root = m_directory->GetRoot();
  if (GetError() != STG_OK) return false;
  if (root == nullptr) {
    SetError(STG_E_FORMAT);
    return false;
  }
  // The header holds a start page but no byte size for this table, so the length comes from the
  // chain.
  m_smallTable = std::make_unique<CDataStream>(this, m_header.GetSmallTableStart(), CDataStream::kSizeFromChain);
  m_smallTable->SetSizeIncrement(GetPageSize());
  m_smallData = std::make_unique<CDataStream>(this, root);
  m_smallData->SetSizeIncrement(GetSmallPageSize());
  if (GetError() == STG_OK && !m_smallData->CheckChain()) SetError(STG_E_FORMAT);
  m_smallData->SetEntry(root);
  return GetError() == STG_OK;
}

// The header goes last: storing the directory can change the start pages and counts it records,
// and it should not point to pages that are still unwritten.
bool CCompoundIo::CommitAll() {
  bool ok = m_directory != nullptr && m_directory->Store() && Commit();
  if (ok) {
    m_header.SetSmallTableStart(m_smallTable->GetStart());
    m_header.SetSmallTablePageCount(static_cast<std::int32_t>(m_smallTable->PageCount()));
    m_header.SetDirectoryStart(m_directory->GetStart());
    ok = m_header.Store(*this);
    if (ok && GetStream() != nullptr) {
      GetStream()->Flush();
      TakeStreamError();
      ok = GetError() == STG_OK;
    }
  }
  if (!ok) SetError(STG_E_CANT_WRITE);
  return ok;
}

int CCompoundIo::Validate() {
  if (!IsOwnFile()) return COMPOUND_VALID;
  const bool memoryGood = CCompoundChecker(*this).Run() == 0;
  bool diskGood = true;
  {
    CCompoundIo second;
    if (second.Open(GetFileName(), STG_READ | STG_SHARE_DENYNONE) && second.Load())
      diskGood = CCompoundChecker(second).Run() == 0;
  }
  const int code = memoryGood && diskGood ? COMPOUND_VALID
                   : !memoryGood && !diskGood ? COMPOUND_BOTH_BAD
                   : memoryGood                ? COMPOUND_DISK_BAD
                                               : COMPOUND_MEMORY_BAD;
  // m_reported limits the callback to the first failure, but the code is still returned each time.
  if (code != COMPOUND_VALID && !m_reported) {
    if (g_errorCallback.report != nullptr) {
      CCompoundCheckReport report;
      report.fileName = GetFileName();
      report.code = code;
      g_errorCallback.report(g_errorCallback.user, report);
    }
    m_reported = true;
  }
  return code;
}
