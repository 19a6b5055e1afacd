#pragma once
// The data sheets of the archive without an ECU, opened by the main menu offline. The list
// holds every sheet; a sheet chosen from it is edited and stored. A sheet stored under a
// changed key becomes a new sheet with a copy of the chosen sheet's recording under the new
// identifier; the chosen sheet and its recording stay. The screen stays open after a store
// and gives the menu back when it is left.
#include "screens/acquisitions/SchedaDati.h"

namespace screens {

class MemorfOFF : public VideataScheda
{
public:
    explicit MemorfOFF(QWidget *parent = nullptr);

    // The key of the sheet last chosen from the list (brand 50, model 50, identifier 10
    // characters); empty texts when none is chosen.
    struct Chiave
    {
        QString marca;
        QString modello;
        QString file;
    };
    Chiave SchedaScelta;

    // Every sheet, in the order of brand and model.
    void ListaAcqDati();
    void Memorizzo();

protected:
    // Back to the main menu; nothing is stored.
    void Esco() override;

private:
    void ClickElenco();
    // Copies the chosen sheet's recording to the stored key's name; false after a message.
    bool CopioRegistrazione(const acquisitions::PercorsoDati &sorgente, const acquisitions::PercorsoDati &destinazione, bool sostituita);
};

} // namespace screens
