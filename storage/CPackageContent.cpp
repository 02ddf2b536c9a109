// CPackageContent: a package folder's working copy, its elements and their revert.
#include "storage/CPackageContent.h"

#include "storage/CFileStream.h"
#include "storage/CPackageStreamData.h"
#include "storage/CTemporaryFile.h"

namespace {
// Holds the state of a package folder that outlives the storages opened on it: its element list,
// class data and, for a root made from a stream, a working copy in a temporary file. Removals and
// renames are only marked on the elements, so Revert can undo them by walking the list.
constexpr StorageMode kWorkingMode = STG_SHARE_EXCLUSIVE | STG_READWRITE;
}  // namespace

const char kPackageRootUrl[] = "vnd.kiv.omra.pkg://";

CPackageContent::CPackageContent(CBinaryStream* stream, CPackageStorage* owner, bool direct)
    : m_owner(owner),
      m_url(kPackageRootUrl),
      m_tempFile(std::make_unique<CTemporaryFile>()),
      m_direct(direct),
      m_isRoot(true) {
  // Each early return leaves m_working null and the reason in m_loadError, which the storage that
  // builds this root then takes as its own error.
  if (stream == nullptr) {
    m_loadError = STG_E_GENERAL;
    return;
  }
  m_mode = stream->IsWritable() ? STG_READWRITE : STG_READ;
  if (!m_tempFile->IsValid()) {
    m_loadError = STG_E_CANT_CREATE;
    return;
  }
  CBinaryStream* working = m_tempFile->GetStream(kWorkingMode);
  if (working->GetError() != STG_OK) {
    m_loadError = STG_E_CANT_CREATE;
    return;
  }
  m_working = working;
  stream->CopyTo(*m_working);
  m_working->Flush();
  m_working->Seek(0);
  stream->Seek(0);
}

CPackageContent::CPackageContent(const CString& url, StorageMode mode, CPackageStorage* owner, bool direct,
                                 bool isRoot)
    : m_owner(owner), m_url(isRoot ? CString(kPackageRootUrl) : url), m_mode(mode), m_direct(direct), m_isRoot(isRoot) {
  if (url.IsEmpty()) m_tempFile = std::make_unique<CTemporaryFile>();
}

CPackageContent::~CPackageContent() {
  // Elements let go of their data before the file beneath the folder goes.
  m_elements.clear();
  // The working stream comes from m_tempFile, so the pointer is cleared before the file is
  // destroyed.
  m_working = nullptr;
  m_tempFile.reset();
}

CPackageElement* CPackageContent::Find(const CString& name) const {
  for (const auto& element : m_elements)
    if (!element->removed && element->name == name) return element.get();
  return nullptr;
}

CPackageElement* CPackageContent::Append(const CString& name) {
  auto element = std::make_unique<CPackageElement>();
  element->name = element->creationName = name;
  element->inserted = true;
  // The list holds pointers, so an element's address stays valid when the vector grows; only
  // Revert and the destructor end it.
  m_elements.push_back(std::move(element));
  return m_elements.back().get();
}

void CPackageContent::SetClassInfo(const CClassId& id, std::uint32_t format, const CString& userType) {
  m_classId = id;
  m_format = format;
  m_userType = userType;
}

void CPackageContent::Revert() {
  for (std::size_t i = 0; i < m_elements.size();) {
    CPackageElement& element = *m_elements[i];
    element.removed = false;
    if (element.inserted) {
      // The next element slides into slot i, so i stays put: with new elements at 0 and 1, both
      // are erased at i = 0. Pointers to an erased element are dead afterwards.
      m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (element.data)
      element.data->Revert();
    else if (element.folder)
      element.folder->Revert();
    element.name = element.creationName;
    element.thirdText = element.fourthText;
    ++i;
  }
}

bool CPackageContent::Commit() {
  m_committed = true;
  return !m_isRoot;
}
