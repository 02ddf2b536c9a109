// The control a tool bar puts in one of its slots: a combo box, edit,
// button or static by the runtime class's name, or any window class that
// can be created by name.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"

class CWnd;
struct CRuntimeClass;

// Created as a child of parent; null when the class is none of these or
// the window cannot be created.
std::unique_ptr<CWnd> CreateSlotControl(const CRuntimeClass* runtimeClass, LPCTSTR title, DWORD style,
                                        const RECT& rect, CWnd* parent, UINT id);
