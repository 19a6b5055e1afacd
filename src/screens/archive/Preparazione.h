#pragma once
// The archive's screens registered by their form names before the main window's menu can open
// them, and the open/save dialog set as the one the offline editors' questions show.

namespace screens {

void PreparoVideateArchivio();

} // namespace screens
