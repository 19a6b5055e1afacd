#pragma once
// The export folder dialog of the archive screen: a path box, the drives and the folders of
// the drive browsed. Esporta (or Enter in the path box) keeps the typed or opened folder in
// CartellaEsportazione, AnnullaNF empties it.
#include "platform/forms/FileControls.h"
#include "platform/forms/Forms.h"

namespace screens {

// The export destination chosen last: kept while the program runs, never saved.
QString &CartellaEsportazione();

class EsportaFile : public platform::Form
{
public:
    explicit EsportaFile(QWidget *parent = nullptr);

    platform::ControlArray<platform::Label> LabSF{QStringLiteral("LabSF")};
    platform::TextBox DirEsporta;
    platform::ComboBox DiscoOrigine;
    platform::FolderTree DirectoryOrigine;
    platform::CommandButton Esporta;
    platform::CommandButton AnnullaNF;
    // What Esporta still needs, said under the buttons.
    platform::Label Segnalazione;

    // The dialog's centre on the centre of the window it opens over.
    void CentroSopra(const QWidget &sopra);

private:
    void ScelgoDisco(int indice);
    void Dispongo();
    QString rootPrecedente_;
};

} // namespace screens
