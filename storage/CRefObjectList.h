// List of counted references to persistent objects, written and read through a persistent-object stream.
#pragma once

#include "storage/CBlockList.h"

#include <cstdint>

class CPersistObject;
class CPersistStream;

// Holds one reference per element; every way out of the list releases it.
class CRefObjectList : private CBlockList {
public:
  CRefObjectList();
  CRefObjectList(const CRefObjectList& other);
  CRefObjectList& operator=(const CRefObjectList& other);
  ~CRefObjectList() override;

  using CBlockList::Count;

  void Append(CPersistObject* object);
  void AppendAll(const CRefObjectList& other);
  void ReleaseAll();

  CPersistObject* GetObject(std::uint32_t pos) const { return static_cast<CPersistObject*>(CBlockList::GetObject(pos)); }
  CPersistObject* First() { return static_cast<CPersistObject*>(CBlockList::First()); }
  CPersistObject* Next() { return static_cast<CPersistObject*>(CBlockList::Next()); }
  CPersistObject* GetCursorObject() const { return static_cast<CPersistObject*>(CBlockList::GetCursorObject()); }
  std::uint32_t GetPos(const CPersistObject* object) const { return CBlockList::GetPos(object); }

  // Each returns the element taken out, which may already be destroyed.
  CPersistObject* RemoveAtCursor();
  CPersistObject* Remove(std::uint32_t pos);
  CPersistObject* RemoveObject(CPersistObject* object);
  void ReplaceAtCursor(CPersistObject* object);
  void Replace(CPersistObject* object, std::uint32_t pos);
  void ReplaceObject(CPersistObject* oldObject, CPersistObject* newObject);

  // With onlyIndexed set, only objects the stream already knows are written.
  void Write(CPersistStream& stream, bool onlyIndexed = false) const;
  void Read(CPersistStream& stream);
};
