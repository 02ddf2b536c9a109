// Counted objects that save and load themselves through a persistent-object stream, and their class manager.
#include "storage/CPersistObject.h"

namespace {

std::uint32_t CreateNothing(CPersistObject** out) {
  if (out) *out = nullptr;
  return 0;
}

}  // namespace

PersistCreateFunction CPersistClassManager::EmptyFunction() {
  return CreateNothing;
}

void CPersistClassManager::Register(std::uint16_t classId, PersistCreateFunction create) {
  m_functions[classId] = create ? create : EmptyFunction();
}

PersistCreateFunction CPersistClassManager::Get(std::uint16_t classId) const {
  const auto it = m_functions.find(classId);
  return it == m_functions.end() ? EmptyFunction() : it->second;
}
