// Search the Internet: the settings' search address in the settings'
// browser, as the map view and the outline both offer it.
#pragma once

// Asks for a browser when none is configured; a failure to start it is
// reported with the way to choose another.
void SearchTheInternet();
