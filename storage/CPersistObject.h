// Counted objects that save and load themselves through a persistent-object stream, and their class manager.
#pragma once

#include "storage/CRefCounted.h"

#include <cstdint>
#include <map>

class CPersistStream;

class CPersistObject : public CRefCounted {
public:
  virtual std::uint16_t GetClassId() const = 0;
  virtual void Save(CPersistStream& stream) = 0;
  virtual void Load(CPersistStream& stream) = 0;
};

// Stores a new object in *out; answers non-zero when it made one.
using PersistCreateFunction = std::uint32_t (*)(CPersistObject** out);

// Maps 16-bit class identifiers to creation functions.
class CPersistClassManager {
public:
  void Register(std::uint16_t classId, PersistCreateFunction create);
  // The function for the class, or the empty function.
  PersistCreateFunction Get(std::uint16_t classId) const;

  static PersistCreateFunction EmptyFunction();
  static bool IsEmptyFunction(PersistCreateFunction create) { return create == EmptyFunction(); }

private:
  std::map<std::uint16_t, PersistCreateFunction> m_functions;
};
