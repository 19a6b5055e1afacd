#pragma once
// The form toolkit: the controls the screens are built of, with the behaviour the screens
// rely on, named as the screens name them. Properties read as on the forms (Left, Caption,
// ListIndex, Value: Caption() reads, setCaption() writes), events are members set to a
// handler (Esci.Click = [this] { ... };) and raised by calling them (Esci.Click()).
//
//   Units.h          twips, 24-bit colours (red in the low byte), key codes and Shift masks
//   Control.h        what every control shares: geometry, own Enabled/Visible, focus and keys
//   Form.h           forms: caption, key preview, Resize, Unload, modal answer
//   Controls.h       buttons, labels, text boxes, check and option boxes, frames, panels,
//                    combo and list boxes, scroll bars, sliders, progress bars
//   ControlArray.h   controls by name and index
//   TabStrip.h, Grid.h, TreeView.h, PictureBox.h, LineShape.h
//   FileControls.h   file list box, drive list, folder tree
//   Toolbar.h, Menu.h the toolbar with keyed buttons, the menu bar of item arrays
//   Timer.h          timers with Interval and Enabled
//   Pointer.h        the hourglass pointer and the beep
//   NumberFormat.h   "#0", "#0.0", "#0.00", "#0.000"
#include "ControlArray.h"
#include "Controls.h"
#include "FileControls.h"
#include "Form.h"
#include "Grid.h"
#include "LineShape.h"
#include "Menu.h"
#include "NumberFormat.h"
#include "PictureBox.h"
#include "Pointer.h"
#include "TabStrip.h"
#include "Timer.h"
#include "Toolbar.h"
#include "TreeView.h"
#include "Units.h"
