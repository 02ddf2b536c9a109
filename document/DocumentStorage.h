// The template information block around a native body, and the test that
// tells a native document file by its first bytes.
#pragma once
#include "platform/base/WinTypes.h"

class CArchiveStream;
class CPlexarDoc;
class IDocumentApplication;

// The document's native body (CPlexarDoc::SerializeBody), then, when that
// succeeded, the template information block by the stream's mode: int32 0,
// the path option byte, the folder, an int32 count and the library names.
// Reading replaces the option and the folder and appends the names; an
// application without template values gets an empty block written and
// nothing kept from one read. FALSE when the body failed; the stream's
// exceptions pass to the caller.
BOOL SerializeTemplateInfo(IDocumentApplication* application, CArchiveStream& ar, CPlexarDoc& document);
// Whether the path is a flat file of at least 100 bytes that starts with a
// native header of version 31 or later carrying both signature words.
BOOL IsNativeDocumentFile(LPCTSTR pathName);
