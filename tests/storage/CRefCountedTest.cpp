// Tests of reference counting: the fresh start, release to zero, parking during destruction and handles.
#include "storage/CRefCounted.h"

#include <gtest/gtest.h>

namespace {

// Follows an object's count from its fresh mark through handles and explicit releases to its
// destruction. A test class reports each destruction in this counter and the counts seen inside
// its destructor in static fields, which can still be read once the object is gone. Tests that
// check the counter reset it first, as it is shared.
int g_destroyed = 0;

class Counted : public CRefCounted {
public:
  ~Counted() override {
    ++g_destroyed;
    countInDestructor = RefCount();
    if (takeHandleInDestructor) {
      // From a count of zero this handle would go to 1 and back to 0, deleting the object again;
      // from PARKED it returns to PARKED.
      CObjectRef again(this);  // must not start a second destruction
      countWithHandle = RefCount();
    }
  }
  bool takeHandleInDestructor = false;
  static inline std::uint32_t countInDestructor = 0;
  static inline std::uint32_t countWithHandle = 0;
};

}  // namespace

TEST(RefCounted, FreshObjectGoesToOneAndIsDeletedByItsLastRelease) {
  g_destroyed = 0;
  auto* object = new Counted;
  EXPECT_EQ(object->RefCount(), CRefCounted::FRESH);
  {
    CObjectRef handle(object);
    EXPECT_EQ(object->RefCount(), 1u);
    CObjectRef copy(handle);
    EXPECT_EQ(object->RefCount(), 2u);
  }
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(Counted::countInDestructor, CRefCounted::PARKED);
}

TEST(RefCounted, ReleasingAFreshObjectDoesNotDeleteIt) {
  g_destroyed = 0;
  auto* object = new Counted;
  object->DropReference();
  EXPECT_EQ(object->RefCount(), 0x7FFFFFFFu);
  EXPECT_EQ(g_destroyed, 0);
  // The release from the fresh mark deleted nothing, so the object is still owned here.
  delete object;
}

TEST(RefCounted, HandleTakenInsideDestructorDoesNotDestroyTwice) {
  g_destroyed = 0;
  auto* object = new Counted;
  object->takeHandleInDestructor = true;
  object->AddRef();
  object->DropReference();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(Counted::countWithHandle, CRefCounted::PARKED + 1);
}

TEST(RefCounted, AddRefOnParkedCountJustAddsOne) {
  // This object is on the stack, so its count must not be released to zero, which would delete it.
  Counted object;
  object.AddRef();
  object.AddPlainRef();
  EXPECT_EQ(object.RefCount(), 2u);
  object.MarkFresh();
  EXPECT_EQ(object.AddRef(), 1u);
}

TEST(ObjectRef, AssignmentReleasesOldAndSurvivesSelfAssignment) {
  g_destroyed = 0;
  auto* a = new Counted;
  auto* b = new Counted;
  CObjectRef ha(a), hb(b);
  const CObjectRef& same = ha;
  // The handle holds the only reference, so releasing it before taking the new one would destroy
  // the object.
  ha = same;  // self-assignment
  EXPECT_EQ(a->RefCount(), 1u);
  EXPECT_EQ(g_destroyed, 0);
  ha = hb;  // a loses its only reference
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(b->RefCount(), 2u);
  EXPECT_EQ(ha.Get(), b);
}

TEST(ObjectRef, ExplicitReleaseIsNotRepeatedByTheDestructor) {
  g_destroyed = 0;
  auto* object = new Counted;
  CObjectRef keep(object);
  {
    CObjectRef second(object);
    // Takes the count from 2 to 1 and empties the handle; a second drop at the end of the scope
    // would destroy the object under keep.
    second.ReleaseRef();
    EXPECT_EQ(object->RefCount(), 1u);
    EXPECT_FALSE(second);
  }
  EXPECT_EQ(object->RefCount(), 1u);
  EXPECT_EQ(g_destroyed, 0);
}
