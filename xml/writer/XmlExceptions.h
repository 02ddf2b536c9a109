// The exceptions that end an XML export or import: a short text and a
// number, thrown by value and caught by reference.
#pragma once

#include <cstring>

class base_excp {
 public:
  explicit base_excp(const char* text = "", int code = 0) : m_Code(code) {
    std::strncpy(m_Text, text != nullptr ? text : "", sizeof m_Text - 1);
    m_Text[sizeof m_Text - 1] = '\0';
  }
  virtual ~base_excp() = default;

  // At most 255 characters; longer texts are cut.
  const char* GetText() const { return m_Text; }
  int GetCode() const { return m_Code; }

 private:
  char m_Text[256];
  int m_Code;
};

class ErrLoadDLL : public base_excp {
 public:
  using base_excp::base_excp;
};
class ErrCorrupt : public base_excp {
 public:
  using base_excp::base_excp;
};
class ErrFatalError : public base_excp {
 public:
  using base_excp::base_excp;
};
class ErrMemAlloc : public base_excp {
 public:
  using base_excp::base_excp;
};
class ErrInternalError : public base_excp {
 public:
  using base_excp::base_excp;
};
class ErrOpenFile : public base_excp {
 public:
  using base_excp::base_excp;
};
