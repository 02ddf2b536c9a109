// The working tables of a walk that runs thousands of times in a row (once
// per branch of a large map), kept per thread from one walk to the next so
// that a walk allocates nothing once its size has been met.
#pragma once

template <class Tables>
class CKeptWalkTables {
 public:
  // A walk that starts while another holds the kept tables (a walk that
  // calls one that walks again) gets tables of its own.
  CKeptWalkTables() : m_kept(!Held()), m_tables(m_kept ? Kept() : m_own) {
    if (m_kept) Held() = true;
  }
  // The kept tables are emptied for the next walk; Tables::Release keeps
  // whatever room they took.
  ~CKeptWalkTables() {
    if (!m_kept) return;
    m_tables.Release();
    Held() = false;
  }
  CKeptWalkTables(const CKeptWalkTables&) = delete;
  CKeptWalkTables& operator=(const CKeptWalkTables&) = delete;

  Tables& operator*() { return m_tables; }
  Tables* operator->() { return &m_tables; }

 private:
  static Tables& Kept() {
    static thread_local Tables kept;
    return kept;
  }
  static bool& Held() {
    static thread_local bool held = false;
    return held;
  }

  Tables m_own;
  bool m_kept;
  Tables& m_tables;
};
