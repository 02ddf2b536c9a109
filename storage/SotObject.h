// Base class of the storage library's object model: registration, locks, closing and aggregation.
#pragma once

#include "storage/CBlockList.h"
#include "storage/CRefCounted.h"

#include <cstdint>

class CClassFactory;
class SotObject;

// One entry of an aggregation list. Entry 0 names the main object this one is
// part of; entries from 1 on are parts, or factories that make a part on demand.
struct CAggregationRecord {
  SotObject* object = nullptr;
  CClassFactory* factory = nullptr;
  std::uint32_t isFactory = 0;
  std::uint32_t isMainObject = 0;
};

class SotObject : public virtual CRefCounted {
public:
  static constexpr std::uint32_t FLAG_OWNER = 0x1;
  static constexpr std::uint32_t FLAG_OBJECT_LAYER = 0x2;
  static constexpr std::uint32_t FLAG_CLOSING = 0x4;

  SotObject();
  SotObject(const SotObject&) = delete;
  SotObject& operator=(const SotObject&) = delete;
  ~SotObject() override;

  static CClassFactory* MakeFactory();

  virtual bool Close();
  virtual CClassFactory* GetFactoryRecord() const;
  virtual void* Cast(const CClassFactory* factory);
  virtual void CheckMemberReferences(bool verbose);
  virtual void CheckInvariant(bool verbose);
  virtual void* GetInterface(std::uint32_t key);
  virtual CObjectRef CreateAggregateObject(CClassFactory* factory);
  virtual std::uint16_t Lock(bool lock, bool internal, bool closeOnLastUnlock);

  void PrepareDeletion() override;
  bool ShouldDelete();

  void LockAsOwner(bool lock);
  bool CloseObject();
  bool IsObjectLayerObject() const { return (m_flags & (FLAG_OWNER | FLAG_OBJECT_LAYER)) != 0; }

  CBlockList* GetAggregateList();
  bool HasAggregateList() const { return m_aggregates != nullptr; }
  void AddInterface(SotObject* object);
  void AddInterface(CClassFactory* factory);
  void RemoveInterface(std::uint32_t index);
  std::uint32_t RemoveInterface(SotObject* object);
  void* DownAggregate(const CClassFactory* factory);
  void* CastWithAggregation(const CClassFactory* factory);
  void* CastAndAddRef(const CClassFactory* factory);
  SotObject* GetMainObject();

  std::uint16_t GetStrongLockCount() const { return m_strongLocks; }
  std::uint16_t GetOwnerLockCount() const { return m_ownerLocks; }
  std::uint32_t GetFlags() const { return m_flags; }

protected:
  std::uint16_t m_strongLocks = 0;
  std::uint16_t m_ownerLocks = 0;
  std::uint32_t m_flags = FLAG_OWNER;

private:
  CAggregationRecord* Record(std::uint32_t index) const;
  void SetMainRecord(SotObject* main, std::uint32_t isMain);
  void FreeAggregateList();

  CBlockList* m_aggregates = nullptr;
};

// A handle typed for callers that know the object's class.
template <class T>
class CRef : public CObjectRef {
public:
  CRef() = default;
  explicit CRef(T* object) : CObjectRef(object) {}
  T* Get() const { return dynamic_cast<T*>(m_object); }
  T* operator->() const { return Get(); }
};
