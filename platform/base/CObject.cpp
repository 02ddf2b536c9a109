// CObject, the run-time class records and the table of classes by name.
#include "platform/base/CObject.h"

#include <map>
#include <string_view>

namespace {

// Filled during static initialisation from many translation units, so it is
// created on first use rather than relying on initialisation order.
std::map<std::string_view, const CRuntimeClass*>& ClassTable() {
  static std::map<std::string_view, const CRuntimeClass*> table;
  return table;
}

}  // namespace

// The null base ends the walk in IsDerivedFrom, and the null creator makes CreateObject return
// nullptr. Schema 0xFFFF is the value IsSerializable treats as not serializable.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr,
                                             nullptr};
static const RuntimeClassRegistration tessivoRegistration_CObject(&CObject::classCObject);

RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* runtimeClass) {
  // The key is a view of the class name, not a copy, so the name must outlive the table. A second
  // class registered under the same name replaces the first.
  ClassTable()[runtimeClass->m_lpszClassName] = runtimeClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Compares records by address, starting with this one, so a class counts as derived from itself. A
// null base yields FALSE, because the loop stops before comparing it.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
  if (className == nullptr) return nullptr;
  const auto& table = ClassTable();
  auto found = table.find(className);
  return found == table.end() ? nullptr : found->second;
}

CObject* CRuntimeClass::CreateObject(const char* className) {
  const CRuntimeClass* runtimeClass = FromName(className);
  // An unknown name and a known class without a creator both give nullptr, so callers cannot tell
  // them apart here.
  return runtimeClass ? runtimeClass->CreateObject() : nullptr;
}

CObject::~CObject() = default;

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFFu; }

void CObject::Serialize(CArchive&) {}
