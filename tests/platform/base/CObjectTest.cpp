// Run-time classes: type tests across a hierarchy, creation by class name
// and serializability.
#include "platform/base/CObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Together these classes form the chain TestNote, TestBox, TestShape, CObject, with TestUnrelated
// beside it. Each uses a different level of support: DYNAMIC gives type information only,
// DYNCREATE adds creation by name, and SERIAL adds a schema number.
class TestShape : public CObject {
  DECLARE_DYNAMIC(TestShape)
};
IMPLEMENT_DYNAMIC(TestShape, CObject)

class TestBox : public TestShape {
  DECLARE_DYNCREATE(TestBox)

 public:
  // A value other than zero, so a test can tell that creation by name ran the constructor.
  int m_width = 7;
};
IMPLEMENT_DYNCREATE(TestBox, TestShape)

class TestNote : public TestBox {
  DECLARE_SERIAL(TestNote)
};
IMPLEMENT_SERIAL(TestNote, TestBox, VERSIONABLE_SCHEMA | 2)

class TestUnrelated : public CObject {
  DECLARE_DYNCREATE(TestUnrelated)
};
IMPLEMENT_DYNCREATE(TestUnrelated, CObject)

}  // namespace

// The test climbs from the object's own class towards CObject. A derived class is therefore a kind
// of its bases but not the reverse, a class on another branch does not match, and a null type
// gives false.
TEST(RuntimeClass, IsKindOfFollowsTheBaseChainOnly) {
  TestShape shape;
  TestBox box;
  TestNote note;
  TestUnrelated unrelated;
  struct Case {
    const CObject* object;
    const CRuntimeClass* type;
    bool expected;
  };
  const Case cases[] = {
      {&note, RUNTIME_CLASS(TestNote), true},      {&note, RUNTIME_CLASS(TestBox), true},
      {&note, RUNTIME_CLASS(TestShape), true},     {&note, RUNTIME_CLASS(CObject), true},
      {&box, RUNTIME_CLASS(TestNote), false},      {&box, RUNTIME_CLASS(TestShape), true},
      {&shape, RUNTIME_CLASS(TestBox), false},     {&unrelated, RUNTIME_CLASS(TestShape), false},
      {&note, RUNTIME_CLASS(TestUnrelated), false}, {&note, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.object->IsKindOf(c.type) != FALSE, c.expected)
        << c.object->GetRuntimeClass()->m_lpszClassName << " kind of "
        << (c.type ? c.type->m_lpszClassName : "null");
  }
}

TEST(RuntimeClass, GetRuntimeClassIsTheMostDerivedThroughABasePointer) {
  std::unique_ptr<CObject> object = std::make_unique<TestNote>();
  const CRuntimeClass* type = object->GetRuntimeClass();
  EXPECT_EQ(type, RUNTIME_CLASS(TestNote));
  EXPECT_STREQ(type->m_lpszClassName, "TestNote");
  // The recorded size must be that of the class itself, not of the base it is created through.
  EXPECT_EQ(type->m_nObjectSize, static_cast<int>(sizeof(TestNote)));
  EXPECT_EQ(type->m_pBaseClass, RUNTIME_CLASS(TestBox));
}

TEST(RuntimeClass, CreateObjectByName) {
  std::unique_ptr<CObject> box(CRuntimeClass::CreateObject("TestBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetRuntimeClass(), RUNTIME_CLASS(TestBox));
  // The cast relies on the check just above, which has shown the object to be a TestBox.
  EXPECT_EQ(static_cast<TestBox*>(box.get())->m_width, 7);

  // The member form creates from a known class record and needs no lookup by name.
  std::unique_ptr<CObject> note(RUNTIME_CLASS(TestNote)->CreateObject());
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsKindOf(RUNTIME_CLASS(TestNote)));
}

// The match is exact, including letter case and the trailing blank. TestShape and CObject are
// registered names, but they were declared without creation support, so they also give null rather
// than an object.
TEST(RuntimeClass, NamesThatCreateNothing) {
  const char* const names[] = {"NoSuchClass", "testbox", "TESTBOX", "TestBox ", "", "TestShape", "CObject"};
  for (const char* name : names) {
    std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(name));
    EXPECT_EQ(object, nullptr) << '"' << name << '"';
  }
  EXPECT_EQ(CRuntimeClass::CreateObject(nullptr), nullptr);
}

// Finding a class is separate from creating one: TestShape is found here although CreateObject
// returns null for the same name.
TEST(RuntimeClass, FromNameIsCaseSensitiveAndFindsNonCreatableClasses) {
  EXPECT_EQ(CRuntimeClass::FromName("TestShape"), RUNTIME_CLASS(TestShape));
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  EXPECT_EQ(CRuntimeClass::FromName("testshape"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

// The answer depends on the object's own class: TestBox stays unserializable although TestNote,
// which derives from it, is serializable.
TEST(RuntimeClass, OnlySerialClassesAreSerializable) {
  TestShape shape;
  TestBox box;
  TestNote note;
  EXPECT_FALSE(shape.IsSerializable());
  EXPECT_FALSE(box.IsSerializable());
  EXPECT_TRUE(note.IsSerializable());
  // The schema keeps the VERSIONABLE_SCHEMA flag along with the number, so code that wants the
  // bare version has to mask the flag out.
  EXPECT_EQ(note.GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 2);
}
