#pragma once
// What the archive's utility screens share: the edition's icon, the back colour and the place
// over the main window's client area; the exit button centred at the bottom with the screen's
// other button to its right and the message line above them; leaving with Esc, and the
// window's close refused while the exit button is disabled or the screen is busy.
#include "platform/Storage.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform {
class ComboBox;
class CommandButton;
class FolderTree;
class Form;
class Label;
class TreeView;
} // namespace platform

namespace screens {

// Layout measures of the utility screens, in twips.
constexpr int MargineUtilita = 120;
constexpr int AltezzaEtichettaUtilita = 285;

// A node's click on the archive tree, and Enter in the tree, which clicks its selected node.
void ImpostoClickAlbero(platform::TreeView &albero, std::function<void(const QString &chiave)> click);

// The main window's icon (the edition's), ColoreSfondo, and the whole client area
// (DimensionoFormIntero); a screen shown as a window of its own is placed over the area.
void PreparoVideataUtilita(platform::Form &videata);

// Exit centred at the screen height - 2 button heights - 250, the other button with its left
// 1.2 button widths right of the exit's, both shown and the exit enabled; the line above them by 0.2 button
// heights, as wide as the screen less three times its left. Returns the line's top, or -1
// when the screen is too small to hold them.
int DispongoTastiUtilita(platform::Form &videata, platform::CommandButton &esci, platform::CommandButton &altro,
                         platform::Label &segnalazione);

// Esc without Shift, Ctrl or Alt presses the exit button while it is enabled; the exit button
// closes the screen; the window's close goes through only while the exit button is enabled
// and the screen is not disabled by a running operation.
void ImpostoUscitaUtilita(platform::Form &videata, platform::CommandButton &esci);

// The periodic list holding the ECU status read 0x21 0xA7 alone, every 250 ms with the answer
// time-out given, and both request lists stopped: the archive screens that work on the
// connected ECU poll its state so.
void ImpostoLetturaStato(int timeOutMs);

// A folder picker over the mounted volumes, removable ones first, and with fileSystem the
// file system's root after them (media mounted read-only are reached there): the volume
// chosen in the list shows its folders in the tree; the first one is chosen at once.
void PreparoSceltaCartella(platform::ComboBox &volumi, platform::FolderTree &albero, bool fileSystem);

} // namespace screens
