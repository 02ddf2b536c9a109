// Opens the program's help at a topic in the system browser, in place of the compiled-help viewer.
#pragma once

// The help ships as HTML pages beside the compiled help file: a topic
// "::/HelpHtml/Page.html#Anchor" of "<folder>\Help.chm" is the page
// "<folder>/HelpHtml/Page.html" or "<folder>/Help/HelpHtml/Page.html"
// (names found without regard to case), opened at its anchor; an empty
// topic opens "index.html" there. Without such a page the help file itself
// goes to the desktop's opener. Topics that climb out of the help folder are
// refused.
//
// helpFile is a stored or native path in the process ANSI code page.
// Returns the launcher's code: above 32 when the browser or opener started,
// kLaunchFileNotFound when neither page nor help file exists,
// kLaunchFailed for an unusable topic.
int OpenHelpTopic(const char* helpFile, const char* topic);
