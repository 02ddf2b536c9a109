/*
 * Constructs the hyperlink dialog, which just keeps its parent window's pointer.
 */
#include "dialogs/ViewDialogs.h"

CHyperlinkDialog::CHyperlinkDialog(CWnd* parent) : m_pParent(parent) {}
