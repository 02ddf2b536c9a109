// Which framework windows still exist as objects: a view or frame whose
// creation fails may already have deleted itself on the way out.
#pragma once

void AfxNoteWindowObjectAlive(const void* object);
void AfxNoteWindowObjectGone(const void* object);
bool AfxIsWindowObjectAlive(const void* object);
