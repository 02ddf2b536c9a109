// Exceptions: thrown by value, caught through base references with their
// members intact; errno mapping; error texts.
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

// Checks that exceptions thrown by the helpers keep their runtime class and members when caught by
// reference, either as CException or as their own type. Other tests build exceptions directly and
// check copying, the mapping from errno to a cause, the message texts and their truncation to a
// caller's buffer. The last one turns exceptions of several classes, and null, into a status code
// through COleException::Process.
TEST(Exceptions, ThrowHelpersAreCaughtAsCExceptionWithTheirClass) {
  struct Case {
    // std::function lets plain helper functions and lambdas that supply a cause share one table.
    std::function<void()> thrower;
    const CRuntimeClass* type;
  };
  const Case cases[] = {
      {AfxThrowMemoryException, RUNTIME_CLASS(CMemoryException)},
      {AfxThrowNotSupportedException, RUNTIME_CLASS(CNotSupportedException)},
      {AfxThrowUserException, RUNTIME_CLASS(CUserException)},
      {[] { AfxThrowFileException(CFileException::diskFull); }, RUNTIME_CLASS(CFileException)},
      {[] { AfxThrowArchiveException(CArchiveException::badSchema); }, RUNTIME_CLASS(CArchiveException)},
      {[] { AfxThrowOleException(E_FAIL); }, RUNTIME_CLASS(COleException)},
  };
  for (const Case& c : cases) {
    bool caught = false;
    try {
      c.thrower();
    } catch (CException& e) {
      // Without this flag a helper that returned normally would skip the handler, and the case
      // would pass unnoticed.
      caught = true;
      EXPECT_EQ(e.GetRuntimeClass(), c.type);
      EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
      // e refers to a thrown object that the language runtime destroys after the handler, so
      // Delete must not free its storage.
      e.Delete();
    }
    EXPECT_TRUE(caught) << c.type->m_lpszClassName;
  }
}

TEST(Exceptions, FileExceptionKeepsItsMembersThroughABaseCatch) {
  try {
    AfxThrowFileException(CFileException::accessDenied, EACCES, "/tmp/a b.mmp");
  } catch (CException& e) {
    // Guards the static_cast below, which would be undefined for an object of another class.
    ASSERT_TRUE(e.IsKindOf(RUNTIME_CLASS(CFileException)));
    auto& file = static_cast<CFileException&>(e);
    EXPECT_EQ(file.m_cause, CFileException::accessDenied);
    EXPECT_EQ(file.m_lOsError, EACCES);
    EXPECT_EQ(file.m_strFileName, "/tmp/a b.mmp");
    // Leaves before the FAIL at the end, which is reached only if nothing was thrown.
    return;
  }
  FAIL() << "nothing thrown";
}

TEST(Exceptions, ArchiveExceptionIsCaughtByItsOwnType) {
  try {
    // Handlers are tried in order, so the CFileException one comes first to prove that an archive
    // exception does not match it.
    AfxThrowArchiveException(CArchiveException::endOfFile, "map.mmp");
  } catch (CFileException&) {
    FAIL() << "caught as a file exception";
  } catch (CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    EXPECT_EQ(e.m_strFileName, "map.mmp");
  }
}

TEST(Exceptions, CopiesKeepMembersAndClass) {
  const CFileException original(CFileException::hardIO, EIO, "disk.bin");
  // A thrown object may be copied on its way to the handler, so a copy must keep its members and
  // still report its class.
  const CFileException copy(original);
  EXPECT_EQ(copy.m_cause, CFileException::hardIO);
  EXPECT_EQ(copy.m_lOsError, EIO);
  EXPECT_EQ(copy.m_strFileName, "disk.bin");
  EXPECT_EQ(copy.GetRuntimeClass(), RUNTIME_CLASS(CFileException));
}

TEST(Exceptions, ErrnoMapsToFileCauses) {
  struct Case {
    int error;
    int cause;
  };
  // Several errors may share a cause: ENOSPC and EDQUOT both give diskFull. EINVAL and the
  // negative -5 have no cause of their own and give generic.
  const Case cases[] = {
      {0, CFileException::none},
      {ENOENT, CFileException::fileNotFound},
      {ENOTDIR, CFileException::badPath},
      {ENAMETOOLONG, CFileException::badPath},
      {EMFILE, CFileException::tooManyOpenFiles},
      {EACCES, CFileException::accessDenied},
      {EROFS, CFileException::accessDenied},
      {EBADF, CFileException::invalidFile},
      {ESPIPE, CFileException::badSeek},
      {EIO, CFileException::hardIO},
      {ETXTBSY, CFileException::sharingViolation},
      {ENOLCK, CFileException::lockViolation},
      {ENOSPC, CFileException::diskFull},
      {EDQUOT, CFileException::diskFull},
      {EINVAL, CFileException::generic},
      {-5, CFileException::generic},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFileException::ErrnoToException(c.error), c.cause) << "errno " << c.error;
    EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << "errno " << c.error;
  }
}

TEST(Exceptions, ThrowOsErrorThrowsOnlyForAnError) {
  // Zero means no error, so both helpers must return normally, with or without a file name.
  EXPECT_NO_THROW(CFileException::ThrowOsError(0, "x"));
  EXPECT_NO_THROW(CFileException::ThrowErrno(0));
  try {
    CFileException::ThrowErrno(ENOENT, "missing.mmp");
    // FAIL records the failure and returns from the test, so the handler below is not entered.
    FAIL() << "nothing thrown";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_lOsError, ENOENT);
    EXPECT_EQ(e.m_strFileName, "missing.mmp");
  }
  try {
    CFileException::ThrowOsError(ENOSPC);
    FAIL() << "nothing thrown";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    // The file name was left out of the call, and the member must then be empty.
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }
}

TEST(Exceptions, GetErrorMessageTruncatesAndTerminates) {
  const CFileException e(CFileException::fileNotFound);
  char buffer[8];
  // The filler makes a missing terminator visible: a length of 7 needs text in the first seven
  // bytes and a zero in the eighth.
  std::memset(buffer, 'x', sizeof buffer);
  // Starts at 99 so that the 0 expected later must have been written by the call.
  UINT help = 99;
  EXPECT_TRUE(e.GetErrorMessage(buffer, 8, &help));
  EXPECT_EQ(std::strlen(buffer), 7u);
  EXPECT_EQ(help, 0u);
  EXPECT_EQ(std::strncmp(buffer, e.GetErrorMessageText().c_str(), 7), 0);

  buffer[0] = 'x';
  // With size 0 there is no room even for a terminator, so the call fails and leaves the 'x'. Size
  // 1 holds just the terminator, and the call still succeeds.
  EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_TRUE(e.GetErrorMessage(buffer, 1));
  EXPECT_EQ(buffer[0], '\0');
}

TEST(Exceptions, EveryCauseHasItsOwnText) {
  // Indexed by cause, so endOfFile must stay the highest value. Each new text is compared with
  // those of all lower causes.
  CString seen[CFileException::endOfFile + 1];
  for (int cause = CFileException::none; cause <= CFileException::endOfFile; ++cause) {
    seen[cause] = CFileException(cause).GetErrorMessageText();
    EXPECT_FALSE(seen[cause].IsEmpty()) << cause;
    for (int earlier = 0; earlier < cause; ++earlier) EXPECT_NE(seen[earlier], seen[cause]) << cause;
  }
  // A cause outside the known range, 1234 here or -1 for an archive, falls back to the generic
  // text.
  EXPECT_EQ(CFileException(1234).GetErrorMessageText(), seen[CFileException::generic]);
  EXPECT_EQ(CArchiveException(-1).GetErrorMessageText(),
            CArchiveException(CArchiveException::generic).GetErrorMessageText());
  EXPECT_NE(CArchiveException(CArchiveException::badClass).GetErrorMessageText(),
            CArchiveException(CArchiveException::badSchema).GetErrorMessageText());
}

TEST(Exceptions, UserExceptionHasNoText) {
  char buffer[16] = "junk";
  // The call reports that there is no text but still empties the buffer, so a caller who ignores
  // the result does not show "junk".
  EXPECT_FALSE(CUserException().GetErrorMessage(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_TRUE(CUserException().GetErrorMessageText().IsEmpty());
  EXPECT_FALSE(CMemoryException().GetErrorMessageText().IsEmpty());
}

TEST(Exceptions, OleProcessGivesAStatusForAnyException) {
  const COleException ole(static_cast<SCODE>(0x80030002u));
  const CMemoryException memory;
  const CNotSupportedException notSupported;
  const CFileException file(CFileException::generic);
  // An OLE exception hands back its own code, while memory and unsupported-operation exceptions
  // have fixed ones. A file exception and null both end as E_UNEXPECTED.
  EXPECT_EQ(COleException::Process(&ole), static_cast<SCODE>(0x80030002u));
  EXPECT_EQ(COleException::Process(&memory), E_OUTOFMEMORY);
  EXPECT_EQ(COleException::Process(&notSupported), E_NOTIMPL);
  EXPECT_EQ(COleException::Process(&file), E_UNEXPECTED);
  EXPECT_EQ(COleException::Process(nullptr), E_UNEXPECTED);
}
