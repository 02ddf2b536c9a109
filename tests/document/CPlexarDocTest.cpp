/*
 * Checks that a new document owns its drawing and has m_bCompoundFile set.
 */
#include "tests/document/DocumentFixture.h"

TEST_F(DocumentTest, ADocumentOwnsItsDrawing) {
  CPlexarDoc* document = NewDocument();
  EXPECT_EQ(document->GetDrawing()->GetOwner(), static_cast<IDrawingOwner*>(document));
  EXPECT_TRUE(document->m_bCompoundFile);
}
