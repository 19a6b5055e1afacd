#pragma once
// The frame both transient screens carry, online (TranRil) and offline: the tab control
// Cartelle with its six tabs and the controls the display routine fills (VisualizzoTranRil.h):
//   0 transients (classic)   grids Transit and PortataT with their edit boxes, Soglia 0..4 and
//                            10, AbilTR(0), the arrow FrecciaTrans;
//   1 releases (classic)     grids Rilas and PortataR, Soglia 5..9, AbilTR(1), FrecciaRil;
//   2 changeover to petrol   frames BoxRM (rows 0..2), BOXMC (3, 4), BoxSmag (5..11) of
//                            DatoRComm with LabComm, DuePunti(i + 17) and the units MisComm;
//   3 cold start             frames Parametri (DatoFreddo 0..2) and DatoSmagrimento;
//   4 film model             the sliders, DatoTR 0..6, TipoTrans, AVANZATE and its panel
//                            TransAltro;
//   5 open loop              online only: ParamOL with ParametroOL, DatoOL(0), AbilStrOL,
//                            FrecciaOL, the chart GraficoLambda with its lines Multi 0..14,
//                            CancellaGraf and the probe-scale options Sonda15;
// and the buttons SalvaConf (MEMORIZZA), Ripristina (RIPRISTINA), the lambda notice
// SegnaLambda inside the small lambda chart Grafico (placed and shown by the online screen). The screen adds its own live labels on the tabs (their pages are Cartelle's).
// The editors of the values plug into these controls; the frame only builds, captions and
// places them.
#include "platform/forms/Forms.h"

#include <QString>

namespace screens {

struct TabClassica;

class TelaioTranRil
{
public:
    // The tabs of Cartelle.
    enum Cartella { SchedaTransitori = 0, SchedaRilasci = 1, SchedaRitorno = 2, SchedaFreddo = 3, SchedaFilm = 4,
                    SchedaAnelloAperto = 5 };
    static constexpr int NumeroCartelle = 6;
    static constexpr int Colonne = 16;
    static constexpr int SegmentiOL = 15;
    // The design size of a grid's edit box (twips), which every cell of the grids takes: the
    // cell editor lays the box over a cell and so changes its own size while it edits.
    static constexpr int LarghezzaCella = 660;
    static constexpr int AltezzaCella = 285;

    // The controls made on the form (the open-loop group only online); their captions come
    // from the section given.
    TelaioTranRil(platform::Form &form, QString sezione, bool online);
    virtual ~TelaioTranRil() = default;

    const QString &Sezione() const { return sezione_; }
    bool ConStrategiaOL() const { return online_; }
    // The online screen: its checks hold the online limits and tell a refusal at once.
    bool Online() const { return online_; }

    // Captions of the section's keys, with the KPW rows shown or hidden as the edition has
    // them: TipoTrans, the RPMFH row, rows 8..11 of BoxSmag and their units.
    void ImpostoTestiTelaio();
    // Tabs 0 and 1 or 4 and 5 shown and enabled by the family (V93M: the film-model tabs).
    void ImpostoCartelle(bool filmModel);
    // The first tab that is shown and enabled made the current one (the screen opens on it).
    void PrimaCartella();
    // The tab shown kept, unless it is hidden or disabled: then the first one that is not.
    void CartellaMostrabile();
    // The back colour of the frame's containers and option buttons.
    void ColoroTelaio(platform::Colour sfondo);

    // Every row and column of the four grids (and the rows of the open-loop grid) as large as
    // their edit boxes are designed, the values right-aligned, the fixed cells centred.
    void GeometriaGriglie();

    // The AVANZATE panel of tab 4: shown (AVANZATE hidden) or hidden (AVANZATE shown, with
    // the focus).
    void MostroAvanzate();
    void NascondoAvanzate();

    // A value a check refused, in the installer's words: online told at once in the
    // information box, offline kept for the message of the refused save.
    void DicoRifiuto(const QString &testo);
    const QString &UltimoRifiuto() const { return rifiuto_; }
    void DimenticoRifiuto() { rifiuto_.clear(); }
    // A field named with the tab that holds it ([SEGNALAZIONI] "CAMPO_SCHEDA").
    QString CampoInCartella(int cartella, const QString &campo) const;
    // A grid column named by the engine speed over it ([SEGNALAZIONI] "CAMPO_COLONNA"): the
    // caption alone when the grid has a single column or no speed over it.
    QString CampoInColonna(const QString &campo, const platform::Grid &intestazione, int colonna) const;
    // The unit shown after a changeover box, "" when it has none.
    QString UnitaRitorno(int i) const;

    platform::CommandButton SalvaConf, Ripristina;
    platform::Panel BoxTR;
    platform::TabStrip Cartelle{&BoxTR};
    // The small lambda chart of the online screen with the lambda notice inside it (the chart
    // before the notice, so that it is destroyed after it).
    platform::PictureBox Grafico;
    platform::Label SegnaLambda{&Grafico};

    // Captions, separators and units of every tab (and of the screen, for the online one).
    platform::ControlArray<platform::Label> Labtr{QStringLiteral("Labtr")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> MisTr{QStringLiteral("MisTr")};
    platform::ControlArray<platform::Label> MisComm{QStringLiteral("MisComm")};

    // Tab 0 and 1.
    platform::Grid Transit, PortataT, Rilas, PortataR;
    platform::TextBox Transitori, PortataTrans, Rilasci, PortataRil;
    platform::ControlArray<platform::TextBox> Soglia{QStringLiteral("Soglia")};
    platform::ControlArray<platform::CheckBox> AbilTR{QStringLiteral("AbilTR")};
    platform::Label FrecciaTrans, FrecciaRil;

    // Tab 2.
    platform::Frame BoxRM, BOXMC, BoxSmag;
    platform::ControlArray<platform::TextBox> DatoRComm{QStringLiteral("DatoRComm")};
    platform::ControlArray<platform::Label> LabComm{QStringLiteral("LabComm")};

    // Tab 3.
    platform::Frame Parametri, DatoSmagrimento;
    platform::ControlArray<platform::TextBox> DatoFreddo{QStringLiteral("DatoFreddo")};
    platform::ControlArray<platform::Label> LabFreddo{QStringLiteral("LabFreddo")};
    platform::ControlArray<platform::Label> MisFreddo{QStringLiteral("MisFreddo")};
    platform::TextBox TempH2O, DatoSmagr;

    // Tab 4 (the frame before the controls it holds, so that it is destroyed after them).
    platform::Frame TransAltro;
    platform::Panel BoxTipoTrans;
    platform::Slider X_Film_MAP_Tra, X_Film_MAP_Ril, Tau_Film_MAP_Tra, Tau_Film_MAP_Ril, PercWinDP, DelayGasInj;
    platform::ControlArray<platform::TextBox> DatoTR{QStringLiteral("DatoTR")};
    platform::ControlArray<platform::Label> LabtrM{QStringLiteral("LabtrM")};
    platform::ControlArray<platform::Label> LabPerc{QStringLiteral("LabPerc")};
    platform::CommandButton AvanzateTra, AnnullaAltro;
    platform::ControlArray<platform::OptionButton> TipoTrans{QStringLiteral("TipoTrans")};

    // Tab 5 (online).
    platform::Grid ParamOL;
    platform::TextBox ParametroOL;
    platform::ControlArray<platform::TextBox> DatoOL{QStringLiteral("DatoOL")};
    platform::CheckBox AbilStrOL;
    platform::Label FrecciaOL;
    platform::PictureBox GraficoLambda;
    platform::ControlArray<platform::LineShape> Multi{QStringLiteral("Multi")};
    platform::CommandButton CancellaGraf;
    platform::Panel BoxSonda15;
    platform::ControlArray<platform::OptionButton> Sonda15{QStringLiteral("Sonda15")};
    platform::ControlArray<platform::Label> LabOL{QStringLiteral("LabOL")};

protected:
    platform::Panel &Pagina(int cartella) const { return Cartelle.Page(cartella); }
    // A caption of the section, "" when it has none.
    QString TestoSezione(const QString &chiave) const;

    platform::Form &form_;

private:
    void CreoCartelle();
    void CreoClassica(const TabClassica &t);
    void CreoTransitori();
    void CreoRilasci();
    void CreoRitorno();
    void CreoFreddo();
    void CreoFilm();
    void CreoAnelloAperto();

    QString sezione_;
    bool online_;
    QString rifiuto_;
};

// Places a caption, a box and its unit on one row: the caption from x, the box from xBox, the
// unit 60 twips after the box.
void RigaCasella(platform::Label &didascalia, QWidget &casella, platform::Label *unita, int x, int xBox, int y,
                 int larghezzaBox);

} // namespace screens
