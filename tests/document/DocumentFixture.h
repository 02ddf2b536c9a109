// A document on its own, with the application, views and message boxes as
// fakes the tests set up.
#pragma once
#include <gtest/gtest.h>

#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"

class DocumentTest : public ::testing::Test {
 protected:
  CPlexarDoc* NewDocument() {
    m_Documents.push_back(std::make_unique<CPlexarDoc>());
    m_Documents.back()->m_bAutoDelete = FALSE;
    return m_Documents.back().get();
  }

  std::vector<std::unique_ptr<CPlexarDoc>> m_Documents;
};
