#pragma once
// What the two deformation screens (online and offline) share: the enable box AbilDef, the tab
// control Cartelle with its two pages (tab 0 VettGiriA, VettMAPA and MappaAnt; tab 1 VettGiriR,
// VettMAPR and MappaRit), the grid block centred in each page with 675-twip columns, the parts
// of ecu::VistaDeformazione those controls carry, and the keys that edit a map grid's block.
//
// A map grid's block runs from the current cell (Row, Col) to the far corner (RowSel, ColSel),
// in either direction; its rows are walked from Row towards RowSel.
#include "ecu/lambda/SetLambda.h"
#include "platform/forms/Forms.h"
#include "screens/EditoreCella.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace screens {

// The text every cell of the block gets for a key typed on a map grid whose current cell shows
// corrente: a digit appends itself, Backspace drops the last character (an empty text stays
// empty), Space empties; "-" appends itself only with conMeno and a current text that is
// blank; nothing for every other key.
std::optional<QString> TestoDopoTasto(const QString &corrente, int tasto, bool conMeno);

// The rows of the grid's block, from Row towards RowSel.
std::vector<int> RigheBlocco(const platform::Grid &griglia);

// Every cell of the block given the text; the current cell's text decides it (TestoDopoTasto),
// or an empty one with sostituisco (the key replaces what the cell showed). True when the key
// edited the block.
bool ModificoBlocco(platform::Grid &griglia, int tasto, bool conMeno, bool sostituisco = false);

// The value stored for a cell's text: the number it reads as, rounded and held to what one
// 16-bit word carries either way (-32768 to 65535), so that the record, the file and the ECU
// agree; nothing when the text is not a number.
std::optional<double> ValoreCella(const QString &testo);

class TelaioDeformazione : public ecu::VistaDeformazione
{
public:
    // Controls made on the form, captions from the given section of the language file.
    TelaioDeformazione(platform::Form &form, QString sezione);

    platform::Grid &Griglia(ecu::GrigliaDeformazione griglia);
    platform::Grid &Mappa(ecu::MappaSonda mappa);

    // AbilDef's caption ("ABILDEF.CAPTION") and the tabs' ("CARTELLE." + tab).
    void ImpostoTestiTelaio();
    // Cartelle at (sinistra, alto) with the size given; in each page the block of row headers and
    // map ((columns of the MAP header + columns of the speed header) x 675 + 45 twips) centred,
    // the speed headers at its left, the MAP headers and the map 45 twips right of them.
    void DispongoTelaio(int sinistra, int alto, int larghezza, int altezza);
    // The height Cartelle needs to show the block whole.
    int AltezzaCartelle() const;

    // A key typed on a map grid, into its block (ModificoBlocco; "-" on the delay map only):
    // the first key since the block was chosen (the grid's focus, a press, a move, an Enter)
    // replaces the text the cell showed, as in a box opened with its text selected; the keys
    // after it add to it. True when the key edited the block.
    bool ModificoMappa(ecu::MappaSonda mappa, int tasto);
    // The block taken as chosen afresh (after an Enter).
    void BloccoScelto(ecu::MappaSonda mappa);
    // The one rule of a value typed into the map's block (VerificoValore): the map's limits
    // (its cells' format; the delay map, which takes a minus sign, down to -32767), its sign,
    // and with tasti the keys left out since the block was chosen.
    RegolaValore RegolaMappa(ecu::MappaSonda mappa, bool tasti) const;
    // The keys left out forgotten (an entry taken, or put back).
    void AzzeroScartati(ecu::MappaSonda mappa);

    // ecu::VistaDeformazione, the parts on the shared controls.
    void ImpostoAbilDef(bool spuntato) override;
    void AbilitoAbilDef(bool abilitato) override;
    void AbilitoCartelle(bool abilitato) override;
    void MostroCartella(int scheda) override;
    void AbilitoCartella(int scheda, bool abilitata) override;
    void ImpostoCella(ecu::GrigliaDeformazione griglia, int riga, int colonna, const QString &testo) override;
    void SvuotoGriglia(ecu::GrigliaDeformazione griglia) override;
    void SelezionoRiga(ecu::GrigliaDeformazione griglia, int riga) override;
    void SelezionoColonna(ecu::GrigliaDeformazione griglia, int colonna) override;

    platform::CheckBox AbilDef;
    platform::TabStrip Cartelle;
    platform::Grid VettGiriA, VettMAPA, MappaAnt, VettGiriR, VettMAPR, MappaRit;

protected:
    QString TestoTelaio(const QString &chiave) const;

private:
    QString sezione_;
    // Per map: nothing typed into its block since it was chosen.
    std::array<bool, 2> bloccoNuovo_{true, true};
    // Per map: a key typed since the block was chosen was left out; that key was a minus sign.
    std::array<bool, 2> scartato_{false, false}, menoScartato_{false, false};
};

} // namespace screens
