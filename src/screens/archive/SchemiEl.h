#pragma once
// The wiring diagrams: the installer browses the edition's maps folder tree, picks a diagram
// (a PDF file of a leaf folder) and opens it. The diagram opens in the desktop's PDF viewer,
// its path handed over as a URL; when [ACROBAT] "Directory" of the settings names a folder
// holding the reader program as an executable file, that program starts instead, the path
// its one argument, without a shell. No disk is searched for a reader.
#include "platform/forms/Forms.h"

namespace screens {

class SchemiEl : public platform::Form
{
public:
    explicit SchemiEl(QWidget *parent = nullptr);

    // A node of the tree clicked (also Enter in the tree on its selected node).
    void ClickNodo(const QString &chiave);
    void VisualizzaClick();

    // The chosen leaf folder, the node's full path under the program folder; "" when the
    // node clicked last is a root or has folders of its own.
    const QString &CartellaSchemi() const { return cartellaSchemi_; }

    platform::TreeView LMappe;
    platform::FileListBox ListaSchemi;
    platform::Label NomeSchema, LabSchemi, DuePunti, Segnalazione1;
    platform::CommandButton Visualizza, Esci;

private:
    void Dispongo();

    QString cartellaSchemi_;
};

// Registers the screen under its form name, for the utilities group's option.
void RegistroSchemiEl();

} // namespace screens
