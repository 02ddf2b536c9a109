// Process-wide records of the storage library's object model: live objects, factories and the object layer.
#include "storage/StorageLibraryData.h"

#include "storage/CClassFactory.h"
#include "storage/CDataFormatList.h"
#include "storage/SotObject.h"

namespace {

// Holds the process-wide state of the object model: the count and list of live objects, the
// factories, and the object layer's record in a module slot. Lists and records are made on first
// use and taken down by the release functions. The live object count controls teardown: while it
// is not zero, factories and the layer's record stay. ReleaseObjectLayerData covers the whole
// sequence and calls ReleaseStorageLibraryData itself. The class identifier conversions look up a
// table and give back their input when no row matches.
CStorageLibraryData g_library;
void* g_moduleSlots[MODULE_SLOT_COUNT] = {};

// One cell of the class-identifier conversion table: the class in one range
// of file-format versions, its object-layer identifier and clipboard key.
struct ConversionCell {
  CClassId id;
  CClassId objectLayerId;
  std::uint32_t formatKey;
};
// Cells 0 to 2 serve rising ranges of file-format versions; cell 3 holds the current class.
struct ConversionRow {
  ConversionCell cells[4];
};

// This library converts no classes; the rules below still walk the table.
const ConversionRow* ConversionTable(std::size_t& rows) {
  rows = 0;
  return nullptr;
}

// A match in any of the four cells finds the row, so an identifier from one version range leads to
// those of the others. With no rows the result is null.
const ConversionRow* FindRow(const CClassId& id) {
  std::size_t rows = 0;
  const ConversionRow* table = ConversionTable(rows);
  for (std::size_t r = 0; r < rows; ++r)
    for (const ConversionCell& cell : table[r].cells)
      if (cell.id == id) return &table[r];
  return nullptr;
}

// Null until GetObjectLayerData has made the record. Cleanup code asks here so that it does not
// create a record just to empty it.
CObjectLayerData* ObjectLayerRecord() {
  return static_cast<CObjectLayerData*>(g_moduleSlots[OBJECT_LAYER_SLOT]);
}

CBlockList* NewList() { return new CBlockList(1024, 16, 16); }

}  // namespace

CObjectLayerData::CObjectLayerData() {
  const char* texts[7] = {"00000303-0000-0000-c000-000000000046", "00000304-0000-0000-c000-000000000046",
                          "00000305-0000-0000-c000-000000000046", "00000308-0000-0000-c000-000000000046",
                          "00000309-0000-0000-c000-000000000046", "79EAC9E0-BAF9-11CE-8c82-00aa004ba90b",
                          "B34BB240-4BD8-101C-8d86-4a041294260d"};
  for (int i = 0; i < 7; ++i) fixedIds[i].ParseIdText(texts[i]);
}

CStorageLibraryData& GetStorageLibraryData() { return g_library; }

// The count rises even for a null object, which is not listed, so each call needs a matching
// UnregisterObject.
void RegisterObject(SotObject* object) {
  ++g_library.liveObjectCount;
  if (!g_library.liveObjects) g_library.liveObjects = NewList();
  if (object) g_library.liveObjects->InsertAtCursor(object);
}

void UnregisterObject(SotObject* object) {
  --g_library.liveObjectCount;
  if (object && g_library.liveObjects) {
    const std::uint32_t pos = g_library.liveObjects->GetPos(object);
    // An object that is not in the list still lowers the count, but removes no entry.
    if (pos != CBlockList::NPOS) g_library.liveObjects->Remove(pos);
  }
  // The list goes with the last object; the next RegisterObject makes a new one.
  if (g_library.liveObjectCount == 0) {
    delete g_library.liveObjects;
    g_library.liveObjects = nullptr;
  }
}

std::int32_t GetLiveObjectCount() { return g_library.liveObjectCount; }

CBlockList* GetFactoryList() { return g_library.factories; }

void TestAllObjects() {
  if (!g_library.liveObjects) return;
  // A copy, so that checks which create or destroy objects cannot disturb the walk.
  CBlockList objects(*g_library.liveObjects);
  for (void* p = objects.First(); p; p = objects.Next()) static_cast<SotObject*>(p)->CheckInvariant(false);
}

void AddFactoryToList(CClassFactory* factory) {
  if (!g_library.factories) g_library.factories = NewList();
  // Inserting at Count() appends, so the list keeps the order in which factories were added.
  g_library.factories->Insert(factory, g_library.factories->Count());
}

CDataFormatList& GetDataTypeList() {
  if (!g_library.dataTypes) g_library.dataTypes = new CDataFormatList;
  return *g_library.dataTypes;
}

void ReleaseStorageLibraryData() {
  // Live objects can still ask for their factories, so nothing is released before the last one is
  // gone.
  if (g_library.liveObjectCount != 0) return;
  if (CBlockList* list = g_library.factories) {
    // Deletes from the end, so factories go in the reverse of the order they were added. Each
    // leaves the list before it is deleted.
    while (list->Count() > 0) {
      list->Last();
      delete static_cast<CClassFactory*>(list->RemoveAtCursor());
    }
    delete list;
    g_library.factories = nullptr;
  }
  // The per-class slots are cleared too, so that a later MakeFactory makes a
  // new factory instead of handing out a deleted one.
  g_library.sotObjectFactory = g_library.sotStorageStreamFactory = g_library.sotStorageFactory = nullptr;
  g_library.sotDataObjectFactory = g_library.sotDataMemberObjectFactory = nullptr;
  // The layer's record itself survives this function; only its factory pointers are cleared, for
  // the same reason as those above.
  if (CObjectLayerData* layer = ObjectLayerRecord())
    layer->svObjectFactory = layer->svStorageStreamFactory = layer->svStorageFactory =
        layer->svFactoryImplFactory = nullptr;
  delete g_library.liveObjects;
  g_library.liveObjects = nullptr;
  delete g_library.dataTypes;
  g_library.dataTypes = nullptr;
}

void** GetModuleSlot(std::uint16_t n) {
  // Slot 52 is the last valid one; 53 already gives null.
  return n < MODULE_SLOT_COUNT ? &g_moduleSlots[n] : nullptr;
}

CObjectLayerData& GetObjectLayerData() {
  if (!ObjectLayerRecord()) g_moduleSlots[OBJECT_LAYER_SLOT] = new CObjectLayerData;
  return *ObjectLayerRecord();
}

void ReleasePendingObjects() {
  CObjectLayerData* layer = ObjectLayerRecord();
  if (!layer || !layer->pendingObjects) return;
  CBlockList copy(*layer->pendingObjects);
  // The list is detached before any reference is dropped. A drop may destroy an object, and if
  // that adds pending objects they go into a new list instead of the one being walked.
  delete layer->pendingObjects;
  layer->pendingObjects = nullptr;
  for (void* p = copy.First(); p; p = copy.Next()) static_cast<CRefCounted*>(p)->DropReference();
}

// Takes no reference of its own, yet ReleasePendingObjects drops one for each entry, so the caller
// must hand over a reference it holds.
void AddPendingObject(CRefCounted* object) {
  CObjectLayerData& layer = GetObjectLayerData();
  if (!layer.pendingObjects) layer.pendingObjects = NewList();
  layer.pendingObjects->Insert(object, layer.pendingObjects->Count());
}

void AddRegisteredObject(void* object) {
  CObjectLayerData& layer = GetObjectLayerData();
  if (!layer.registeredObjects) layer.registeredObjects = NewList();
  layer.registeredObjects->Insert(object, layer.registeredObjects->Count());
}

void RemoveRegisteredObject(void* object) {
  CObjectLayerData* layer = ObjectLayerRecord();
  if (!layer || !layer->registeredObjects) return;
  const std::uint32_t pos = layer->registeredObjects->GetPos(object);
  if (pos != CBlockList::NPOS) layer->registeredObjects->Remove(pos);
}

// Only indexes 0 and 1 exist. Others read as 0 and are ignored when set, without creating the
// layer's record.
std::uint32_t GetObjectLayerSetting(int index) {
  return index == 0 || index == 1 ? GetObjectLayerData().settings[index] : 0;
}

void SetObjectLayerSetting(int index, std::uint32_t value) {
  if (index == 0 || index == 1) GetObjectLayerData().settings[index] = value;
}

void ReleaseObjectLayerData() {
  // Comes first because pending references keep objects alive, and a live object would stop the
  // release further down.
  ReleasePendingObjects();
  if (CBlockList* list = g_library.factories) {
    for (void* p = list->First(); p; p = list->Next()) {
      auto* factory = static_cast<CClassFactory*>(p);
      // Object factories are revoked while they still exist; the release that follows may delete
      // them.
      if (factory->IsKindOfType(CObjectFactory::RuntimeType())) static_cast<CObjectFactory*>(factory)->Revoke();
    }
  }
  ReleaseStorageLibraryData();
  // With objects still alive the layer's record stays in its slot, and a later call can finish the
  // job.
  if (g_library.liveObjectCount != 0) return;
  CObjectLayerData* layer = ObjectLayerRecord();
  if (!layer) return;
  layer->teardownWords[0] = layer->teardownWords[1] = 0;
  delete layer->registeredObjects;
  delete layer->pendingObjects;
  delete layer;
  // An empty slot makes the next GetObjectLayerData build a new record.
  g_moduleSlots[OBJECT_LAYER_SLOT] = nullptr;
}

CClassId ConvertToCurrentClassId(const CClassId& id) {
  const ConversionRow* row = FindRow(id);
  return row ? row->cells[3].id : id;
}

// Gives the object-layer identifier for a version: 3450 uses cell 0, 3451 to 3580 cell 1, and 3581
// to 99990 cell 2. A version of 99991 or an unknown class returns the identifier unchanged.
CClassId ConvertClassIdToVersion(const CClassId& id, std::uint32_t version) {
  const ConversionRow* row = FindRow(id);
  if (!row || version > 99990) return id;
  if (version <= 3450) return row->cells[0].objectLayerId;
  if (version <= 3580) return row->cells[1].objectLayerId;
  return row->cells[2].objectLayerId;
}

CClassId ConvertClassIdTo31(const CClassId& id) {
  return ConvertClassIdToVersion(id, 3450);
}

// The first cell with the key wins, in row order; without a match the result is a
// default-constructed identifier.
CClassId FindClassIdByFormat(std::uint32_t key) {
  std::size_t rows = 0;
  const ConversionRow* table = ConversionTable(rows);
  for (std::size_t r = 0; r < rows; ++r)
    for (const ConversionCell& cell : table[r].cells)
      if (cell.formatKey == key) return cell.id;
  return CClassId();
}

CObjectRef CreateObjectByClassId(const CClassId& id) {
  CClassFactory* factory = CClassFactory::Find(id);
  if (factory && factory->IsKindOfType(CObjectFactory::RuntimeType()) && GetObjectLayerData().svObjectFactory)
    GetObjectLayerData().svObjectFactory->CastAndAddRef(nullptr);
  return CObjectRef();
}
