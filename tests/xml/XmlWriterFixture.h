// A document of hand-made pages and objects for the XML writer's tests,
// with the writer's output as text.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/ExternalTools.h"

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "xml/writer/CXMLArch.h"

class XmlWriterTest : public ::testing::Test {
 protected:
  XmlWriterTest() : m_Document(std::make_unique<CPlexarDoc>()) { m_Document->m_bAutoDelete = FALSE; }

  CDrawing& Drawing() { return m_Document->m_Drawing; }

  CMapPage* AddPage(const char* name) {
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetName(name);
    page->SetPageId(Drawing().TakeNextPageId());
    Drawing().AddPage(page);
    return page;
  }

  template <class T>
  T* Add(CMapPage* page, int id, T* object = nullptr) {
    if (object == nullptr) object = new T;
    object->m_ObjectId = id;
    auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
    object->SetGroup(root);
    root->m_Members.Add(object);
    return object;
  }

  // A text run of the shape's block up to end, in font index font.
  static void AddRun(CShapeObject* shape, int end, int font) {
    auto* run = new CCharRun;
    run->m_EndPosition = end;
    run->Font.SetValue(font);
    run->Size.SetValue(10);
    shape->m_TextBlock->m_Character.Add(run);
  }

  // The whole file as the writer makes it, line ends as LF; checked as
  // well-formed XML by xmllint where it is installed.
  std::string Export() {
    CXMLArch scope;
    scope.BeginStringOutput(m_Document.get());
    scope.WriteXmlDocument(m_Document.get());
    const std::string text = scope.TakeStringOutput();
    ExpectWellFormed(text);
    return Lf(text);
  }

  static void ExpectWellFormed(const std::string& text) {
    static const bool have = externaltools::Have("xmllint");
    if (!have) return;
    char path[] = "/tmp/xmlwriter-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    int status = -1;
    const std::string errors = externaltools::Run("xmllint --noout " + std::string(path) + " 2>&1", &status);
    unlink(path);
    EXPECT_EQ(status, 0) << errors;
  }

  static std::string Lf(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.erase(at, 1);
    return text;
  }

  // The first element named by open (with its attributes' start) through
  // its closing tag, "" when absent.
  static std::string Element(const std::string& xml, const std::string& open, const std::string& close) {
    const std::size_t start = xml.find(open);
    if (start == std::string::npos) return std::string();
    const std::size_t lineStart = xml.rfind('\n', start) + 1;
    const std::size_t end = xml.find(close, start);
    if (end == std::string::npos) return std::string();
    return xml.substr(lineStart, end + close.size() - lineStart);
  }

  std::unique_ptr<CPlexarDoc> m_Document;
};
