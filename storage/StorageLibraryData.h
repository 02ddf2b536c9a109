// Process-wide records of the storage library's object model: live objects, factories and the object layer.
#pragma once

#include "storage/CBlockList.h"
#include "storage/CClassId.h"
#include "storage/CRefCounted.h"

#include <cstdint>

class CClassFactory;
class CDataFormatList;
class SotObject;

struct CStorageLibraryData {
  std::int32_t liveObjectCount = 0;
  CBlockList* liveObjects = nullptr;
  CBlockList* factories = nullptr;
  CClassFactory* sotObjectFactory = nullptr;
  CClassFactory* sotStorageStreamFactory = nullptr;
  CClassFactory* sotStorageFactory = nullptr;
  CClassFactory* sotDataObjectFactory = nullptr;
  CDataFormatList* dataTypes = nullptr;
  CClassFactory* sotDataMemberObjectFactory = nullptr;
};

// The object layer's record, kept in module slot 18.
struct CObjectLayerData {
  CObjectLayerData();

  std::uint32_t value = 0;
  std::uint32_t pair[2] = {0, 0};
  std::uint32_t teardownWords[2] = {0, 0};
  CBlockList* pendingObjects = nullptr;
  CClassFactory* svObjectFactory = nullptr;
  CClassFactory* svStorageStreamFactory = nullptr;
  CClassFactory* svStorageFactory = nullptr;
  CClassFactory* svFactoryImplFactory = nullptr;
  std::uint32_t settings[2] = {0, 0};
  CClassId fixedIds[7];
  CBlockList* registeredObjects = nullptr;
};

constexpr std::uint16_t MODULE_SLOT_COUNT = 53;
constexpr std::uint16_t OBJECT_LAYER_SLOT = 18;

CStorageLibraryData& GetStorageLibraryData();
void RegisterObject(SotObject* object);
void UnregisterObject(SotObject* object);
std::int32_t GetLiveObjectCount();
CBlockList* GetFactoryList();
void TestAllObjects();
void AddFactoryToList(CClassFactory* factory);
// The formats a plain data object offers, made on first request.
CDataFormatList& GetDataTypeList();
void ReleaseStorageLibraryData();

// The address of slot n, or null above the last slot.
void** GetModuleSlot(std::uint16_t n);
// The object layer's record, made in slot 18 on first request.
CObjectLayerData& GetObjectLayerData();
void ReleaseObjectLayerData();
void ReleasePendingObjects();
void AddPendingObject(CRefCounted* object);
void AddRegisteredObject(void* object);
void RemoveRegisteredObject(void* object);

std::uint32_t GetObjectLayerSetting(int index);
void SetObjectLayerSetting(int index, std::uint32_t value);

CClassId ConvertToCurrentClassId(const CClassId& id);
CClassId ConvertClassIdToVersion(const CClassId& id, std::uint32_t version);
CClassId ConvertClassIdTo31(const CClassId& id);
CClassId FindClassIdByFormat(std::uint32_t key);

// Object creation through the object layer; every entry point answers an
// empty handle here.
CObjectRef CreateObjectByClassId(const CClassId& id);
