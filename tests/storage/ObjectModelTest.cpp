// Tests of class factories, the factory registry and the SotObject and SvObject object model.
#include "storage/CClassFactory.h"
#include "storage/StorageLibraryData.h"
#include "storage/SvObject.h"

#include <gtest/gtest.h>

namespace {

// Exercises the factories that describe classes, the registry that holds them and the live
// objects, and the reference counts, locks, closing and aggregation of SotObject and SvObject.
// Tracked reports its destruction and its Close calls through two global counters, which tests set
// to zero before they rely on them. The registry is shared by the whole process, so a test must
// remove the factories it builds itself. Some tests also demand a live count of zero at their
// start, so objects left behind by one test would fail another.
int g_objectsDestroyed = 0;
int g_closes = 0;

class Tracked : public SvObject {
public:
  ~Tracked() override { ++g_objectsDestroyed; }
  bool Close() override {
    ++g_closes;
    // Calls back into the close that is already running, to see whether the nested call is
    // refused.
    if (reenterClose) nestedCloseAnswer = CloseObject();
    return true;
  }
  void CheckInvariant(bool) override { ++checks; }
  bool reenterClose = false;
  // Starts true, so that only a refused nested call can make it false.
  bool nestedCloseAnswer = true;
  int checks = 0;
};

// Serves factories whose relations or lookup are tested and which never need to make an object.
void* CreateNothing(SotObject** out) {
  if (out) *out = nullptr;
  return nullptr;
}

CClassId Id(std::uint32_t n) { return CClassId(n, 0x1234, 0x5678, 1, 2, 3, 4, 5, 6, 7, 8); }

bool IsLive(SotObject* object) {
  // The list exists only while objects are alive, so null means that nothing is registered.
  CBlockList* live = GetStorageLibraryData().liveObjects;
  return live && live->GetPos(object) != CBlockList::NPOS;
}

}  // namespace

TEST(ClassFactory, SuperClassesGrowInCallOrderAndDeriveTransitively) {
  CClassFactory base(Id(1), "Base", CreateNothing), middle(Id(2), "Middle", CreateNothing),
      other(Id(3), "Other", CreateNothing), leaf(Id(4), "Leaf", CreateNothing);
  middle.AddSuperClass(&base);
  leaf.AddSuperClass(&other);
  leaf.AddSuperClass(&middle);
  // A superclass added twice is listed twice, hence the count of 3.
  leaf.AddSuperClass(&other);
  ASSERT_EQ(leaf.GetSuperClassCount(), 3);
  EXPECT_EQ(leaf.GetSuperClass(0), &other);
  EXPECT_EQ(leaf.GetSuperClass(1), &middle);
  EXPECT_EQ(leaf.GetSuperClass(2), &other);
  // An index past the last superclass answers null.
  EXPECT_EQ(leaf.GetSuperClass(3), nullptr);
  // Found through middle, since leaf does not name base directly.
  EXPECT_TRUE(leaf.IsDerivedFrom(&base));
  // A class counts as derived from itself.
  EXPECT_TRUE(leaf.IsDerivedFrom(&leaf));
  EXPECT_FALSE(base.IsDerivedFrom(&leaf));
  // These live on the stack; take them out of the registry's list again.
  for (CClassFactory* f : {&base, &middle, &other, &leaf}) GetFactoryList()->Remove(GetFactoryList()->GetPos(f));
}

TEST(ClassFactory, MarkersFollowTheFactoryKinds) {
  struct Case {
    RuntimeMarker marker;
    bool classFactory, objectFactory, listFactory, singleFactory;
  };
  // Each row offers one marker to the four kinds. The list and single-instance factories also
  // answer to the object factory's marker, but none of these three answers to the plain class
  // factory's.
  const Case cases[] = {
      {CClassFactory::RuntimeType(), true, false, false, false},
      {CObjectFactory::RuntimeType(), false, true, true, true},
      {CClassIdListFactory::RuntimeType(), false, false, true, false},
      {CSingleInstanceFactory::RuntimeType(), false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CClassFactory::IsOfType(c.marker), c.classFactory);
    EXPECT_EQ(CObjectFactory::IsOfType(c.marker), c.objectFactory);
    EXPECT_EQ(CClassIdListFactory::IsOfType(c.marker), c.listFactory);
    EXPECT_EQ(CSingleInstanceFactory::IsOfType(c.marker), c.singleFactory);
  }
  CClassFactory* sv = SvObject::MakeFactory();
  EXPECT_EQ(sv->GetRuntimeType(), CClassIdListFactory::RuntimeType());
  // SvObject's factory is a list factory and therefore an object factory too, while the one of
  // SotObject is not.
  EXPECT_TRUE(sv->IsKindOfType(CObjectFactory::RuntimeType()));
  EXPECT_FALSE(SotObject::MakeFactory()->IsKindOfType(CObjectFactory::RuntimeType()));
}

TEST(FactoryRegistry, MakeFactoryIsIdempotentAndRegistersSuperClasses) {
  CClassFactory* impl = SvFactory_Impl::MakeFactory();
  EXPECT_EQ(SvFactory_Impl::MakeFactory(), impl);
  EXPECT_EQ(GetObjectLayerData().svObjectFactory, SvObject::MakeFactory());
  EXPECT_EQ(GetStorageLibraryData().sotObjectFactory, SotObject::MakeFactory());
  // Making the SvFactory_Impl factory linked it to its superclasses, so the derivation can be
  // followed up to SotObject but not back down.
  EXPECT_TRUE(impl->IsDerivedFrom(SotObject::MakeFactory()));
  EXPECT_FALSE(SotObject::MakeFactory()->IsDerivedFrom(impl));
  EXPECT_STREQ(impl->GetClassName(), "SvFactory_Impl");
  EXPECT_EQ(CClassFactory::Find(impl->GetClassId()), impl);
  EXPECT_EQ(CClassFactory::Find(Id(999)), nullptr);
}

TEST(FactoryRegistry, FindIgnoresTheEmptyIdentifier) {
  CClassFactory empty(CClassId(), "Empty", CreateNothing);
  // The factory above is in the list under the empty identifier, yet Find does not return it.
  EXPECT_EQ(CClassFactory::Find(CClassId()), nullptr);
  GetFactoryList()->Remove(GetFactoryList()->GetPos(&empty));
}

TEST(FactoryRegistry, CreateInstanceMakesFreshRegisteredObjects) {
  const std::int32_t before = GetLiveObjectCount();
  SotObject* made = nullptr;
  void* result = SvObject::MakeFactory()->CreateInstance(&made);
  ASSERT_NE(made, nullptr);
  // No handle has taken the object yet, so its count still has the initial marker value.
  EXPECT_EQ(made->RefCount(), CRefCounted::FRESH);
  // The untyped result is the address of the SvObject, which can differ from that of its SotObject
  // base, so the base pointer is cast down before comparing.
  EXPECT_EQ(result, static_cast<void*>(dynamic_cast<SvObject*>(made)));
  EXPECT_EQ(GetLiveObjectCount(), before + 1);
  EXPECT_TRUE(IsLive(made));
  CRef<SotObject> handle(made);
  // The handle held the only reference, so this deletes the object and takes it off the live list.
  handle.ReleaseRef();
  EXPECT_EQ(GetLiveObjectCount(), before);
}

TEST(FactoryRegistry, SingleInstanceFactoryHandsOutOneInstance) {
  auto* factory = new CSingleInstanceFactory(Id(50), "Single", [](SotObject** out) -> void* {
    auto* object = new SvObject;
    if (out) *out = object;
    return object;
  });
  SotObject *first = nullptr, *second = nullptr;
  factory->CreateInstance(&first);
  factory->CreateInstance(&second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // No handle ever counted this object, so the test deletes it directly.
  delete static_cast<CRefCounted*>(first);
  // The entry must go before the factory is deleted, or the list would keep a dangling pointer.
  GetFactoryList()->Remove(GetFactoryList()->GetPos(factory));
  delete factory;
}

TEST(FactoryRegistry, LiveListComesAndGoesWithObjects) {
  // Needs a process without live objects; otherwise the list would already exist.
  ASSERT_EQ(GetLiveObjectCount(), 0);
  EXPECT_EQ(GetStorageLibraryData().liveObjects, nullptr);
  {
    CRef<SvObject> a(new SvObject);
    EXPECT_NE(GetStorageLibraryData().liveObjects, nullptr);
    CBlockList* before = GetFactoryList();
    ReleaseStorageLibraryData();  // one live object: nothing happens
    EXPECT_EQ(GetFactoryList(), before);
    EXPECT_EQ(GetLiveObjectCount(), 1);
  }
  // The last object to go takes the list with it, and the next object below creates a new one.
  EXPECT_EQ(GetStorageLibraryData().liveObjects, nullptr);
  CRef<SotObject> b(new SotObject);
  EXPECT_TRUE(IsLive(b.Get()));
}

TEST(FactoryRegistry, TestAllObjectsChecksEveryLiveObject) {
  CRef<Tracked> a(new Tracked), b(new Tracked);
  TestAllObjects();
  // One pass visits each object exactly once.
  EXPECT_EQ(a->checks, 1);
  EXPECT_EQ(b->checks, 1);
}

TEST(FactoryRegistry, PendingObjectsAreReleasedOnce) {
  g_objectsDestroyed = 0;
  auto* kept = new Tracked;
  CRef<Tracked> handle(kept);
  auto* dropped = new Tracked;
  // The pending list takes over this reference and adds none of its own: releasing brings kept
  // from 2 to 1 and dropped to 0, which destroys it.
  dropped->AddRef();
  kept->AddRef();
  AddPendingObject(dropped);
  AddPendingObject(kept);
  ReleasePendingObjects();
  EXPECT_EQ(g_objectsDestroyed, 1);
  EXPECT_EQ(kept->RefCount(), 1u);
  EXPECT_EQ(GetObjectLayerData().pendingObjects, nullptr);
  ReleasePendingObjects();  // nothing left to release
  EXPECT_EQ(kept->RefCount(), 1u);
}

TEST(FactoryRegistry, TeardownFreesFactoriesAndLaterRequestsMakeNewOnes) {
  ASSERT_EQ(GetLiveObjectCount(), 0);
  SvObject::MakeFactory();
  // Factory pointers obtained before this call are freed, so MakeFactory has to be asked again
  // afterwards.
  ReleaseObjectLayerData();
  EXPECT_EQ(GetFactoryList(), nullptr);
  // The slot itself remains and only its content is reset to null.
  EXPECT_EQ(*GetModuleSlot(OBJECT_LAYER_SLOT), nullptr);
  CClassFactory* again = SvObject::MakeFactory();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CClassFactory::Find(again->GetClassId()), again);
  // The new factory is linked to its superclasses again, not merely listed.
  EXPECT_TRUE(again->IsDerivedFrom(SotObject::MakeFactory()));
}

TEST(FactoryRegistry, ModuleSlotsAndEmptyConversionTable) {
  // There are 53 slots, numbered 0 to 52, next to each other in one array.
  EXPECT_EQ(GetModuleSlot(53), nullptr);
  EXPECT_NE(GetModuleSlot(52), nullptr);
  EXPECT_EQ(GetModuleSlot(52), GetModuleSlot(0) + 52);
  const CClassId id = Id(77);
  // With no conversions in the table, each identifier comes back unchanged.
  EXPECT_TRUE(ConvertToCurrentClassId(id) == id);
  EXPECT_TRUE(ConvertClassIdToVersion(id, 3000) == id);
  EXPECT_TRUE(ConvertClassIdTo31(id) == id);
  EXPECT_TRUE(FindClassIdByFormat(5).IsEmpty());
  // The comparison is case-sensitive: letters are upper case in the first three groups and lower
  // case in the last two.
  EXPECT_STREQ(GetObjectLayerData().fixedIds[5].GetHyphenatedText(), "79EAC9E0-BAF9-11CE-8c82-00aa004ba90b");
  EXPECT_FALSE(CreateObjectByClassId(SvObject::MakeFactory()->GetClassId()));
}

TEST(SotObject, CastAnswersForOwnClassAndBasesOnly) {
  CRef<SotObject> sot(new SotObject);
  CClassFactory* sotF = SotObject::MakeFactory();
  CClassFactory* svF = SvObject::MakeFactory();
  CClassFactory* implF = SvFactory_Impl::MakeFactory();
  // A null factory asks for the object itself.
  EXPECT_EQ(sot->Cast(nullptr), sot.Get());
  EXPECT_EQ(sot->Cast(sotF), sot.Get());
  EXPECT_EQ(sot->Cast(svF), nullptr);
  auto* raw = new SvFactory_Impl(3);  // never released to zero: deleted below
  EXPECT_EQ(raw->Cast(nullptr), static_cast<void*>(raw));
  EXPECT_EQ(raw->Cast(implF), static_cast<void*>(raw));
  // A cast to a base class answers with the address of that base part, which need not be the
  // address of the whole object.
  EXPECT_EQ(raw->Cast(svF), static_cast<void*>(static_cast<SvObject*>(raw)));
  EXPECT_EQ(raw->Cast(sotF), static_cast<void*>(static_cast<SotObject*>(raw)));
  CClassFactory unrelated(Id(60), "Unrelated", CreateNothing);
  EXPECT_EQ(raw->Cast(&unrelated), nullptr);
  // A failed cast takes no reference, so the count stays 1.
  EXPECT_EQ(svF->CastAndAddRef(sot.Get()), nullptr);
  EXPECT_EQ(sot->RefCount(), 1u);
  EXPECT_NE(sotF->CastAndAddRef(sot.Get()), nullptr);
  EXPECT_EQ(sot->RefCount(), 2u);
  // Gives back the reference that the successful cast added.
  sot->DropReference();
  GetFactoryList()->Remove(GetFactoryList()->GetPos(&unrelated));
  delete static_cast<CRefCounted*>(raw);
}

TEST(SotObject, FactoryImplStaysOutOfRegistryAndCannotBeReleasedToZero) {
  const std::int32_t before = GetLiveObjectCount();
  auto* impl = new SvFactory_Impl(9);
  EXPECT_EQ(GetLiveObjectCount(), before);
  EXPECT_FALSE(IsLive(impl));
  {
    CRef<SvFactory_Impl> handle(impl);
    // The object starts with a reference of its own, so one handle makes 2 and dropping it leaves
    // 1. It can never reach zero through handles and has to be deleted directly.
    EXPECT_EQ(impl->RefCount(), 2u);
  }
  EXPECT_EQ(impl->RefCount(), 1u);
  delete static_cast<CRefCounted*>(impl);
  EXPECT_EQ(GetLiveObjectCount(), before);
}

TEST(SvObject, ExternalLocksCloseOnceOnLastUnlock) {
  g_closes = 0;
  CRef<Tracked> object(new Tracked);
  EXPECT_EQ(object->Lock(true, false, true), 1);
  EXPECT_EQ(object->Lock(true, false, true), 2);
  EXPECT_EQ(object->GetExternalRefCount(), 2);
  // Each external lock is also an ordinary reference: one for the handle and two for the locks.
  EXPECT_EQ(object->RefCount(), 3u);
  EXPECT_EQ(object->Lock(false, false, true), 1);
  EXPECT_EQ(g_closes, 0);
  // Close runs when the external count falls to 0, not at each unlock.
  EXPECT_EQ(object->Lock(false, false, true), 0);
  EXPECT_EQ(g_closes, 1);
  EXPECT_EQ(object->GetExternalRefCount(), 0);
  EXPECT_EQ(object->RefCount(), 1u);
}

TEST(SvObject, ReleaseExternalRefWithoutExternalRefsChangesNothing) {
  CRef<SvObject> object(new SvObject);
  object->AddRef();
  // Without an external reference nothing is released, and the answer is the unchanged total of 2:
  // one from the handle and one from AddRef. These calls return the total count, not the external
  // one.
  EXPECT_EQ(object->ReleaseExternalRef(), 2u);
  EXPECT_EQ(object->RefCount(), 2u);
  EXPECT_EQ(object->AddExternalRef(), 3u);
  EXPECT_EQ(object->ReleaseExternalRef(), 2u);
  // Balances the AddRef above and leaves the handle as the last holder.
  object->DropReference();
}

TEST(SvObject, CloseObjectInsideCloseAnswersFalse) {
  g_closes = 0;
  CRef<Tracked> object(new Tracked);
  object->reenterClose = true;
  // The outer call succeeds and the nested one is refused, so Close runs only once.
  EXPECT_TRUE(object->CloseObject());
  EXPECT_EQ(g_closes, 1);
  EXPECT_FALSE(object->nestedCloseAnswer);
  // The closing mark is cleared again afterwards; left set, it would have later closes refused as
  // nested.
  EXPECT_EQ(object->GetFlags() & SotObject::FLAG_CLOSING, 0u);
}

TEST(SvObject, LastOwnerUnlockCloses) {
  g_closes = 0;
  CRef<Tracked> object(new Tracked);
  object->LockAsOwner(true);
  object->LockAsOwner(true);
  object->Lock(true, true, true);
  object->Lock(false, true, true);  // an owner lock is still held
  EXPECT_EQ(g_closes, 0);
  // One of the two owner locks remains, so the object stays open.
  object->LockAsOwner(false);
  EXPECT_EQ(g_closes, 0);
  object->LockAsOwner(false);
  EXPECT_EQ(g_closes, 1);
  // The owner and external locks have given back their references, leaving only the handle's.
  EXPECT_EQ(object->RefCount(), 1u);
}

TEST(SotObject, ReleasingLastHandleDeletesAndUnregisters) {
  g_objectsDestroyed = 0;
  auto* object = new Tracked;
  // Construction alone registers the object, before any handle exists.
  EXPECT_TRUE(IsLive(object));
  {
    CRef<Tracked> handle(object);
  }
  EXPECT_EQ(g_objectsDestroyed, 1);
  EXPECT_EQ(GetLiveObjectCount(), 0);
}

TEST(SotObject, AggregatedPartDefersToItsMainObject) {
  g_objectsDestroyed = 0;
  auto* main = new Tracked;
  auto* part = new Tracked;
  CRef<Tracked> mainHandle(main), partHandle(part);
  main->AddInterface(part);
  // Aggregation adds the main object's reference to that of the part's handle.
  EXPECT_EQ(part->RefCount(), 2u);
  EXPECT_EQ(part->GetMainObject(), main);
  EXPECT_EQ(main->GetMainObject(), main);

  // The main object's last handle goes while someone still holds the part.
  mainHandle.ReleaseRef();
  EXPECT_EQ(g_objectsDestroyed, 0);
  // The main object gave up its reference to the part, 2 down to 1, but stays alive because the
  // part now keeps it.
  EXPECT_EQ(part->RefCount(), 1u);
  EXPECT_EQ(GetLiveObjectCount(), 2);

  // The part's count falls to zero: it releases the main object, which then
  // takes both down.
  partHandle.ReleaseRef();
  EXPECT_EQ(g_objectsDestroyed, 2);
  EXPECT_EQ(GetLiveObjectCount(), 0);
}

TEST(SotObject, RemoveInterfaceReleasesThePart) {
  g_objectsDestroyed = 0;
  CRef<Tracked> main(new Tracked);
  auto* part = new Tracked;
  // No handle takes this part, so the reference held by the aggregate is its only one and removing
  // it destroys the part.
  main->AddInterface(part);
  main->AddInterface(SvObject::MakeFactory());
  EXPECT_EQ(main->RemoveInterface(static_cast<SotObject*>(part)), 2u);  // the factory entry stays
  EXPECT_EQ(g_objectsDestroyed, 1);
  main->RemoveInterface(1u);  // factory entries are never removed
  // The call by index changed nothing: the count is the same 2 that the earlier removal returned.
  EXPECT_EQ(main->GetAggregateList()->Count(), 2u);
}
